// The factor-count dialog "MyAfattBox": how many factors the .PCS file, the two report tables and
// the plane file keep, with a preview of how well each column is represented.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "analyses/factorial_params.h"
#include "analyses/ui/afatt_dlg_box.h"
#include "platform/ui_port.h"
#include "shell/errors.h"
#include "shell/fields.h"
#include "shell/shell_state.h"
#include "shell/string_table.h"
#include "shell/text_editor.h"

namespace kolm {
namespace {

using namespace my_afatt_box;

constexpr int HELP_TOPIC = 2001;

void add_line(const std::string& text) {
  append_message(text);
  if (text.empty() || text.back() != '\n') append_message("\n");
}

// A count in 0..limit; an empty field is 0. False when the text is no such number.
bool read_factor_count(const std::string& typed, int limit, int& value) {
  std::string text = typed;
  value = 0;
  if (text.empty()) return true;
  const Status status = check_number(text, false, 0, 0);
  if (status == 0) return true;
  if (status != STATUS_OK) return false;
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  if (n < 0 || n > limit) return false;
  value = static_cast<int>(n);
  return true;
}

struct CountBox {
  int retained = 0;
  const QualityPreview* preview = nullptr;
  FactorCounts* counts = nullptr;
};

void confirm(Dialog& dialog, const CountBox& box) {
  set_message("");
  const int table_limit = std::min(MAX_FACTORS, box.retained);
  FactorCounts counts;
  bool ok = true;
  if (!read_factor_count(dialog.text(SAVED), box.retained, counts.saved)) {
    add_line(format_message(message(607), box.retained));
    ok = false;
  }
  const struct {
    int edit;
    int name;
    int* value;
  } tables[] = {{OBJECTS, 615, &counts.objects}, {VARIABLES, 616, &counts.variables}, {PLANE, 617, &counts.plane}};
  for (const auto& table : tables) {
    if (read_factor_count(dialog.text(table.edit), table_limit, *table.value)) continue;
    add_line(format_message(message(608), message(table.name), table_limit));
    ok = false;
  }
  if (!ok) {
    report_error(STATUS_FAIL);
    return;
  }
  *box.counts = counts;
  dialog.end(STATUS_OK);
}

void preview(Dialog& dialog, const CountBox& box) {
  std::string text = dialog.text(SAVED);
  if (text.empty() || check_number(text, false, 0, 0) == 0) return;
  int n = 0;
  if (!read_factor_count(text, box.retained, n)) {
    set_message("");
    add_line(format_message(message(607), box.retained));
    report_error(STATUS_FAIL);
    return;
  }
  if (*box.preview == nullptr) return;
  const std::string path = (*box.preview)(n);
  if (!path.empty()) open_text_file(path, 1, 0, 0);
}

void init(Dialog& dialog, const CountBox& box) {
  set_dialog_owner(&dialog);
  dialog.set_help_topic(HELP_TOPIC);
  dialog.set_title(message(600));
  dialog.set_text(TEXT, std::string(message(601)) + message(602));
  const std::string three = std::to_string(std::min(3, box.retained));
  dialog.set_text(SAVED, "");
  dialog.set_text(OBJECTS, "");
  dialog.set_text(VARIABLES, three);
  dialog.set_text(PLANE, three);
  dialog.set_focus(SAVED);
}

}  // namespace

int run_my_afatt_box(int retained, FactorCounts& counts, const QualityPreview& quality_preview) {
  const CountBox box{std::max(retained, 0), &quality_preview, &counts};
  const int result = run_modal_dialog("MyAfattBox", [&box](Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
      case DialogEventKind::Init: init(dialog, box); return true;
      case DialogEventKind::Close: dialog.end(CANCELLED); return true;
      case DialogEventKind::Command: break;
    }
    if (event.notify != Notify::Clicked) return false;
    switch (event.id) {
      case OK_BUTTON: confirm(dialog, box); return true;
      case CANCEL_BUTTON: dialog.end(CANCELLED); return true;
      case PREVIEW: preview(dialog, box); return true;
      case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
      default: return false;
    }
  });
  set_dialog_owner(nullptr);
  // A dialog that could not be built counts as cancelled.
  return result == STATUS_OK ? STATUS_OK : CANCELLED;
}

}  // namespace kolm
