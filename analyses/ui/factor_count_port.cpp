// The run's factor-count question answered with the dialog "MyAfattBox": its preview button writes
// the run's quality preview, its OK sets the four counts of the analysis.

#include <cstdint>

#include "analyses/factorial_params.h"
#include "analyses/factorial_results.h"
#include "analyses/ui/afatt_dlg_box.h"
#include "shell/text_editor.h"

namespace kolm {

void DialogFactorCountPort::show_report(const std::string& path, int line) {
  open_text_file(path, line, EDITOR_NO_WAIT, 1);
}

Status DialogFactorCountPort::choose_factor_counts(FactorialRun& run) {
  FactorCounts counts;
  const QualityPreview preview = [&run](int n) { return write_quality_preview(run, n); };
  if (run_my_afatt_box(run.factors_available(), counts, preview) != STATUS_OK) return STATUS_CANCELLED;
  FactorialParams& p = run.params();
  p.n_factors_saved = static_cast<std::int16_t>(counts.saved);
  p.n_factors_objects = static_cast<std::int16_t>(counts.objects);
  p.n_factors_variables = static_cast<std::int16_t>(counts.variables);
  p.n_factors_plane = static_cast<std::int16_t>(counts.plane);
  return STATUS_OK;
}

}  // namespace kolm
