// The class dialog: for each QUANTITATIVE or COUNT variable in turn the classes are tried on the
// source itself (so the preview report shows them), defined into a recode, or skipped. Whatever
// happens, the source gets its own class settings back when the dialog leaves it.

#include "utilities/ui/recode_q_box.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/fields.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/documentation.h"
#include "datasets/ui/data_set_lists.h"
#include "platform/dialog.h"
#include "platform/ui_port.h"
#include "shell/text_editor.h"
#include "utilities/new_variable.h"
#include "utilities/recode.h"
#include "utilities/ui/recode_dialog_parts.h"
#include "utilities/variable_settings.h"

namespace kolm {
namespace {

using namespace recode_q_box;

constexpr int WARNING_STATUS = 3;

struct QState {
  QState(const std::vector<int>& named, const std::vector<RecodeTarget>& chosen, std::vector<RecodeDefinition>& list,
         std::vector<RecodeLineChange>& made)
      : slots(named), targets(chosen), definitions(list), lines(made) {}
  const std::vector<int>& slots;
  const std::vector<RecodeTarget>& targets;
  std::vector<RecodeDefinition>& definitions;
  std::vector<RecodeLineChange>& lines;
  size_t at = 0;
  DataSet* set = nullptr;
  SavedClassSettings saved;
  bool holding = false;          // the source holds tried settings until the dialog leaves it
  std::vector<int> weights;      // the variable of each weight line after the first
  std::string default_name;      // the name 590 was last given by the dialog
  bool weight_changed = false;  // a weight chosen in 586 waits to be stored in the source
};

const RecodeTarget& target(const QState& s) { return s.targets[s.at]; }
Variable& source(QState& s) { return s.set->vars[static_cast<size_t>(target(s).variable)]; }
const RecodeDefinition* edited(const QState& s) {
  const int d = target(s).definition;
  return d >= 0 && d < static_cast<int>(s.definitions.size()) ? &s.definitions[static_cast<size_t>(d)] : nullptr;
}

// The decimals a value format prints ("%8.2f " prints 2).
int format_decimals(const std::string& format) {
  const size_t dot = format.find('.');
  return dot == std::string::npos ? 0 : std::atoi(format.c_str() + dot + 1);
}

// Bounds as the dialog shows them, each followed by a blank.
std::string bounds_text(const Variable& v, const std::string& format) {
  const int decimals = format_decimals(format);
  std::string text;
  for (int c = 0; c < v.n_classes && c < static_cast<int>(v.thresholds.size()); ++c) {
    text += format_text("%.*f ", decimals, v.thresholds[static_cast<size_t>(c)]);
  }
  return text;
}

std::string default_name(const Variable& v, int type, int classes) {
  if (type == THRESHOLD_FREQUENCY) return format_message(message(369), v.long_name.c_str(), classes);
  return format_text("%s (%d categ)", v.long_name.c_str(), classes);
}

void leave_variable(QState& s) {
  if (!s.holding) return;
  restore_class_settings(*s.set, s.saved);
  s.holding = false;
}

void enter_variable(Dialog& d, QState& s) {
  recode_source(s.slots, target(s), &s.set);
  Variable& v = source(s);
  s.saved = save_class_settings(*s.set, target(s).variable);
  s.holding = true;
  const RecodeDefinition* definition = edited(s);
  if (definition != nullptr) put_definition_classes(v, *definition);
  d.set_text(CAPTION, format_message(message(361), v.long_name.c_str(), v.kind == QUANTITATIVE ? "QUANTITATIVE" : "COUNT"));
  d.set_text(CLASSES, format_text("%d", v.n_classes));
  d.set_selection(TYPE_LIST, v.threshold_type);
  VariableListOptions weights;
  weights.kind_mask = QUANTITATIVE | COUNT;
  weights.add_second = true;
  weights.long_names = true;
  list_variables(d, WEIGHT, *s.set, s.weights, weights);
  int line = 0;
  if (v.kind == QUANTITATIVE && v.weight >= 0) {
    for (size_t k = 0; k < s.weights.size(); ++k)
      if (s.weights[k] == v.weight) line = static_cast<int>(k) + 1;
  }
  d.set_selection(WEIGHT, line);
  d.enable(WEIGHT, v.kind == QUANTITATIVE);
  d.set_text(THRESHOLDS, bounds_text(v, v.value_format));
  d.enable(THRESHOLDS, v.threshold_type == THRESHOLD_EXPLICIT);
  s.default_name = default_name(v, v.threshold_type, v.n_classes);
  d.set_text(NAME, definition != nullptr ? definition->name : s.default_name);
  s.weight_changed = false;
  d.set_focus(CLASSES);
}

// Leaves the variable and goes to the next one; after the last the dialog closes.
void next_variable(Dialog& d, QState& s) {
  leave_variable(s);
  if (++s.at >= s.targets.size()) {
    d.end(DIALOG_OK);
    return;
  }
  enter_variable(d, s);
}

// The settings typed, tried on the source: true when the source holds the classes.
bool apply_settings(Dialog& d, QState& s) {
  Variable& v = source(s);
  set_message("");
  if (s.weight_changed && v.kind == QUANTITATIVE) {
    const int weight_line = d.selection(WEIGHT);
    v.weight = weight_line > 0 ? s.weights[static_cast<size_t>(weight_line - 1)] : -1;
  }
  s.weight_changed = false;
  ClassRequest request;
  request.weight = v.weight;
  request.threshold_type = d.selection(TYPE_LIST);
  if (request.threshold_type < 0) {
    set_message(message(127));
    report_error(STATUS_FAIL);
    return false;
  }
  if (!read_class_count(d.text(CLASSES), request.n_classes)) {
    d.set_text(CLASSES, "");
    report_error(STATUS_FAIL);
    return false;
  }
  if (request.threshold_type == THRESHOLD_EXPLICIT) {
    if (d.text(THRESHOLDS).find_first_not_of(" \t") == std::string::npos) {
      set_message(message(217));
      report_error(STATUS_FAIL);
      return false;
    }
    if (!read_free_thresholds(v, d.text(THRESHOLDS), request.free)) {
      report_error(STATUS_FAIL);
      return false;
    }
  }
  const ClassOutcome outcome = form_source_classes(*s.set, target(s).variable, request);
  if (outcome == ClassOutcome::Refused) report_error(STATUS_FAIL);
  if (outcome != ClassOutcome::Formed) return false;
  if (request.threshold_type == THRESHOLD_EXPLICIT) d.set_text(CLASSES, format_text("%d", v.n_classes));
  d.set_text(THRESHOLDS, bounds_text(v, v.value_format_fine.empty() ? v.value_format : v.value_format_fine));
  // A name the dialog proposed follows the classes formed; a name the user typed stays.
  if (d.text(NAME) == s.default_name) {
    s.default_name = default_name(v, request.threshold_type, v.n_classes);
    d.set_text(NAME, s.default_name);
  }
  if (std::atoi(d.text(CLASSES).c_str()) != v.n_classes || d.text(CLASSES).empty()) {
    d.set_text(CLASSES, format_text("%d", v.n_classes));
    set_message(message(331));
    report_error(WARNING_STATUS);  // beeps, then the box
  }
  return true;
}

void preview(Dialog& d, QState& s) {
  if (!apply_settings(d, s)) return;
  for (Variable& v : s.set->vars) v.needs_classes = false;
  source(s).needs_classes = true;
  const std::string cache = cache_path(*s.set);
  const std::string report = cache + ".stat";
  set_message("");
  if (distribution_report(*s.set, cache, report) == 1) open_text_file(report, 1, EDITOR_NO_WAIT, 0);
}

// The bounds as shown in 588, read back at the precision shown there.
std::vector<double> shown_bounds(const Dialog& d, int count) {
  std::vector<std::string> fields;
  int status = 0;
  const int n = split_fields(d.text(THRESHOLDS), MAX_RECODE_CLASSES + 1, ' ', status, fields);
  std::vector<double> bounds;
  for (int i = 0; i < n && static_cast<int>(bounds.size()) < count; ++i) {
    if (!fields[static_cast<size_t>(i)].empty()) bounds.push_back(read_real(fields[static_cast<size_t>(i)]));
  }
  return bounds;
}

void define(Dialog& d, QState& s) {
  if (!apply_settings(d, s)) return;
  const std::string name = clean_variable_name(d.text(NAME));
  if (name.empty()) {
    set_message(message(368));
    report_error(STATUS_FAIL);
    d.set_focus(NAME);
    return;
  }
  const Variable& v = source(s);
  const RecodeDefinition* old = edited(s);
  RecodeDefinition definition = old != nullptr ? *old : RecodeDefinition{};
  definition.groups = false;
  definition.category_map.clear();
  definition.name = name;
  definition.weight = v.kind == QUANTITATIVE ? v.weight : -1;
  definition.threshold_type = d.selection(TYPE_LIST);
  definition.thresholds = shown_bounds(d, v.n_classes);
  const bool fresh = old == nullptr || old->thresholds != definition.thresholds ||
                     old->n_categories() != static_cast<int>(definition.thresholds.size());
  if (!run_category_names_box(v, definition, fresh)) return;  // cancelled: stay on this variable
  store_recode_definition(target(s), std::move(definition), s.definitions, s.lines);
  next_variable(d, s);
}

void type_chosen(Dialog& d, QState& s) {
  const int type = d.selection(TYPE_LIST);
  d.enable(THRESHOLDS, type == THRESHOLD_EXPLICIT);
  // A name the user typed, or the definition's own, is kept.
  if (d.text(NAME) == s.default_name) {
    s.default_name = default_name(source(s), type, std::atoi(d.text(CLASSES).c_str()));
    d.set_text(NAME, s.default_name);
  }
}

bool command(Dialog& d, QState& s, const DialogEvent& e) {
  switch (e.id) {
    case TYPE_LIST:
      if (e.notify == Notify::SelChange) type_chosen(d, s);
      return true;
    case WEIGHT:
      if (e.notify == Notify::SelChange) s.weight_changed = true;
      return true;
    case PREVIEW: preview(d, s); return true;
    case DEFINE: define(d, s); return true;
    case SKIP: next_variable(d, s); return true;
    case CANCEL_BUTTON:
      leave_variable(s);
      d.end(DIALOG_CANCEL);
      return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

}  // namespace

void run_recode_q_box(const std::vector<int>& named_slots, const std::vector<RecodeTarget>& targets,
                      std::vector<RecodeDefinition>& definitions, std::vector<RecodeLineChange>& lines) {
  QState state(named_slots, targets, definitions, lines);
  const void* owner = dialog_owner();
  run_modal_dialog("RecodeQBox", [&state](Dialog& d, const DialogEvent& e) {
    switch (e.kind) {
      case DialogEventKind::Init:
        set_dialog_owner(&d);
        d.set_help_topic(HELP_TOPIC);
        for (int m : {196, 197, 198}) d.add_item(TYPE_LIST, message(m));
        enter_variable(d, state);
        return true;
      case DialogEventKind::Command: return command(d, state, e);
      case DialogEventKind::Close:
        leave_variable(state);
        return false;
    }
    return false;
  });
  leave_variable(state);  // also when the dialog could not be shown
  set_dialog_owner(owner);
}

}  // namespace kolm
