#include "analyses/analysis_guard.h"

#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {

namespace {
AnalysisActivity the_activity;
}

AnalysisActivity& analysis_activity() { return the_activity; }

void reset_analysis_activity() { the_activity.running.store(static_cast<int>(AnalysisKind::NONE)); }

bool claim_analysis(AnalysisKind kind) {
  int expected = static_cast<int>(AnalysisKind::NONE);
  if (the_activity.running.compare_exchange_strong(expected, static_cast<int>(kind))) return true;
  set_message(message(865));
  return false;
}

void release_analysis(AnalysisKind kind) {
  int expected = static_cast<int>(kind);
  the_activity.running.compare_exchange_strong(expected, static_cast<int>(AnalysisKind::NONE));
}

AnalysisKind running_analysis() { return static_cast<AnalysisKind>(the_activity.running.load()); }

}  // namespace kolm
