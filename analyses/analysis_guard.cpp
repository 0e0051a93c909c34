/*
 * Holds the kind of the running analysis in one shared atomic. A claim swaps NONE for its kind in
 * a single step, so two threads claiming together cannot both succeed.
 */
#include "analyses/analysis_guard.h"

#include "core/shell_state.h"
#include "platform/program_state.h"
#include "core/string_table.h"

namespace kolm {

AnalysisActivity& analysis_activity() {
  return program_state().part<AnalysisActivity>([](void*) { reset_analysis_activity(); });
}

void reset_analysis_activity() { analysis_activity().running.store(static_cast<int>(AnalysisKind::NONE)); }

bool claim_analysis(AnalysisKind kind) {
  int expected = static_cast<int>(AnalysisKind::NONE);
  if (analysis_activity().running.compare_exchange_strong(expected, static_cast<int>(kind))) return true;
  set_message(message(865));
  return false;
}

void release_analysis(AnalysisKind kind) {
  int expected = static_cast<int>(kind);
  // Swaps back just when kind holds the claim: releasing FACTORIAL during a CLUSTERING run changes
  // nothing.
  analysis_activity().running.compare_exchange_strong(expected, static_cast<int>(AnalysisKind::NONE));
}

AnalysisKind running_analysis() { return static_cast<AnalysisKind>(analysis_activity().running.load()); }

}  // namespace kolm
