#pragma once
// One analysis at a time: a clustering runs on its own thread while the main window stays live,
// so neither a second clustering nor a factorial analysis (which shares the factorial parameters
// and files with it) may start until it ends. The claim is taken on the thread that starts the
// analysis and given back by whoever ends it.

#include <atomic>

namespace kolm {

enum class AnalysisKind : int { NONE = 0, FACTORIAL = 1, CLUSTERING = 2 };

struct AnalysisActivity {
  std::atomic<int> running{static_cast<int>(AnalysisKind::NONE)};
};

AnalysisActivity& analysis_activity();
void reset_analysis_activity();

// False (with message 865 in the calling thread's diagnostics) while another analysis holds it.
bool claim_analysis(AnalysisKind kind);
void release_analysis(AnalysisKind kind);  // only when kind holds it
AnalysisKind running_analysis();

// Claims for a scope; held() tells whether it got it.
class AnalysisClaim {
 public:
  explicit AnalysisClaim(AnalysisKind kind) : kind_(kind), held_(claim_analysis(kind)) {}
  ~AnalysisClaim() {
    if (held_) release_analysis(kind_);
  }
  AnalysisClaim(const AnalysisClaim&) = delete;
  AnalysisClaim& operator=(const AnalysisClaim&) = delete;
  bool held() const { return held_; }

 private:
  AnalysisKind kind_;
  bool held_;
};

}  // namespace kolm
