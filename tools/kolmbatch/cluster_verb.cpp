// kolmbatch cluster: builds the request the clustering set-up builds, runs the same engine without
// windows, answers the class choice from --choose, and prints the stored levels.

#include <charconv>
#include <cstdio>

#include "analyses/clustering.h"
#include "console_ui.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

int fail(const std::string& text) {
  std::fprintf(stderr, "kolmbatch: %s\n", console_text(text).c_str());
  return 1;
}

// "3,5" into numbers; false on anything else.
bool parse_choices(const std::string& text, std::vector<int>& out) {
  out.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    int value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + comma;
    auto [at, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || at != last || first == last) return false;
    out.push_back(value);
    start = comma + 1;
  }
  return !out.empty();
}

class BatchClusteringPort : public ClusteringPort {
 public:
  BatchClusteringPort(std::vector<int> choices, Progress* progress) : choices_(std::move(choices)), progress_(progress) {}
  void progress(ProgressLine line, const std::string& text) override {
    if (progress_ != nullptr && !text.empty())
      std::fprintf(stderr, "kolmbatch: clustering %d: %s\n", static_cast<int>(line) + 1, console_text(text).c_str());
  }
  bool cancelled() override { return false; }
  ClassChoiceAnswer choose_classes(const ClassChoiceState& state) override {
    ClassChoiceAnswer answer;
    if (asked_) {
      if (state.last_status != STATUS_OK) failure_ = state.last_message;
      answer.kind = ClassChoiceAnswer::FINISH;
      return answer;
    }
    asked_ = true;
    if (state.single_group) {
      failure_ = message(867);
      return answer;
    }
    // Every number is checked before any is written, so a refused list writes nothing.
    for (int n : choices_)
      if (n < 2 || n > state.largest) {
        failure_ = format_message(message(703), n);
        return answer;
      }
    answer.kind = ClassChoiceAnswer::CHOOSE;
    answer.classes = choices_;
    return answer;
  }
  const std::string& failure() const { return failure_; }

 private:
  std::vector<int> choices_;
  Progress* progress_;
  bool asked_ = false;
  std::string failure_;
};

}  // namespace

int run_cluster(const Arguments& arguments, Progress* progress) {
  std::vector<std::string> v;
  if (!parse_options(arguments, {"--pcs", "--runs", "--kept", "--classes", "--random-start", "--choose"}, v)) return 1;
  ClusteringSetup setup;
  setup.pcs_path = v[0];
  setup.runs = v[1];
  setup.kept = v[2];
  setup.classes = v[3];
  if (v[4] != "" && v[4] != "0" && v[4] != "1") return fail("--random-start " + v[4] + ": 0 or 1");
  setup.random_start = v[4] == "1" ? 1 : 0;
  std::vector<int> choices;
  if (!parse_choices(v[5], choices)) return fail("--choose " + v[5] + ": one or more numbers of classes, such as 3,5");
  ClusteringRequest request;
  if (build_clustering_request(setup, shell().scratch_dir, request) != STATUS_OK) return fail(diagnostics().text());
  BatchClusteringPort port(choices, progress);
  const ClusteringResult result = run_clustering(request, port);
  if (result.status != STATUS_OK && !result.message.empty()) return fail(result.message);
  if (!port.failure().empty()) return fail(port.failure());
  if (result.status != STATUS_OK) return fail(diagnostics().text());
  std::printf("classes\tshare\n");
  for (std::size_t i = 0; i < result.level_classes.size(); ++i)
    std::printf("%d\t%.10g\n", result.level_classes[i], result.level_shares[i]);
  return 0;
}

}  // namespace kolm::batch
