// The modeless result dialog "AfattResultDlgBox": starts the plane viewer on the analysis's plane
// file or shows its report. It refers to both by path only, so it outlives nothing it points to.

#include <string>

#include "analyses/ui/afatt_dlg_box.h"
#include "platform/paths.h"
#include "platform/program_state.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "shell/text_editor.h"

namespace kolm {
namespace {

using namespace afatt_result_dlg_box;

FactorialUiState& ui_state() {
  return program_state().part<FactorialUiState>([](void*) { reset_factorial_ui(); });
}

// The viewer's argument vector: its path, the plane file and the language number.
void start_viewer(const std::string& plane_path) {
  const ShellState& sh = shell();
  const std::string viewer = program_file_name(sh.program_dir + "ventrik.exe");
  std::string viewer_path;
  if (!short_path(viewer, viewer_path)) {
    ui().message_box(format_message(message(841), viewer.c_str()), "Error", BOX_OK);
    return;
  }
  std::string plane;
  if (!short_path(plane_path, plane)) plane = plane_path;  // the viewer says itself what it misses
  ProgramLaunch launch;
  launch.argv = {viewer_path, plane, std::to_string(sh.settings.language)};
  launch.title = message(45);
  launch.wait = false;
  ui().start_program(launch);
}

}  // namespace

FactorialUiState& factorial_ui() { return ui_state(); }

void reset_factorial_ui() {
  if (ui_state().results_dialog) ui_state().results_dialog->end(0);
  ui_state() = FactorialUiState{};
}

std::shared_ptr<Dialog> afatt_result_dialog() { return find_modeless_dialog("AfattResultDlgBox"); }

void open_afatt_result_dlg_box(bool is_pca, const std::string& report_path, const std::string& plane_path) {
  FactorialUiState& state = ui_state();
  if (state.results_dialog) state.results_dialog->end(0);  // one at a time: the new analysis replaces it
  state.results_dialog.reset();
  state.results_dialog = open_modeless_dialog(
      "AfattResultDlgBox", [is_pca, report_path, plane_path](Dialog& dialog, const DialogEvent& event) {
        if (event.kind == DialogEventKind::Init) {
          dialog.set_title(format_message(message(801), is_pca ? "ACOMP" : "ACORR"));
          dialog.set_text(TEXT, message(797));
          dialog.enable(VIEWER, !plane_path.empty());
          return true;
        }
        if (event.kind != DialogEventKind::Command || event.notify != Notify::Clicked) return false;
        switch (event.id) {
          case VIEWER: start_viewer(plane_path); return true;
          case REPORT: open_text_file(report_path, 1, 0, 1); return true;
          case CLOSE: dialog.end(0); return true;
          default: return false;
        }
      });
}

}  // namespace kolm
