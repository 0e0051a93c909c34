// The grouping dialog: for each CATEGORIAL variable in turn its categories are put into groups
// (a new group is made from the new-group entry), taken out again (an emptied group goes and the
// later ones move up), and the grouping is defined into a recode with the groups' names.

#include "utilities/ui/recode_c_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/dialog.h"
#include "platform/ui_port.h"
#include "utilities/new_variable.h"
#include "utilities/recode.h"
#include "utilities/ui/recode_dialog_parts.h"

namespace kolm {
namespace {

using namespace recode_c_box;

struct CState {
  CState(const std::vector<int>& named, const std::vector<RecodeTarget>& chosen, std::vector<RecodeDefinition>& list,
         std::vector<RecodeLineChange>& made)
      : slots(named), targets(chosen), definitions(list), lines(made) {}
  const std::vector<int>& slots;
  const std::vector<RecodeTarget>& targets;
  std::vector<RecodeDefinition>& definitions;
  std::vector<RecodeLineChange>& lines;
  size_t at = 0;
  const Variable* source = nullptr;
  std::vector<int> map;        // the group of each source category, UNGROUPED when in none
  int groups = 0;
  RecodeDefinition names;      // the edited definition's codes and names, for its own grouping
  std::vector<int> left;       // the category of each line of LEFT
  std::vector<int> members;    // the category of each line of MEMBERS
};

const RecodeTarget& target(const CState& s) { return s.targets[s.at]; }

bool any_left(const CState& s) { return std::find(s.map.begin(), s.map.end(), UNGROUPED) != s.map.end(); }
// The GROUPS line of group g, and the group of a GROUPS line (-1: the new-group entry or none).
int group_line(const CState& s, int g) { return g + (any_left(s) ? 1 : 0); }
int line_group(const CState& s, int line) {
  const int g = line - (any_left(s) ? 1 : 0);
  return line >= 0 && g >= 0 && g < s.groups ? g : -1;
}

std::string category_line(const Variable& v, int c) {
  return format_text("%s  %s", v.category_codes[static_cast<size_t>(c)].c_str(),
                     v.category_labels[static_cast<size_t>(c)].c_str());
}

std::string group_entry(const CState& s, int g) {
  std::string entry = format_message(message(383), g + 1);
  // An edited definition shows the names its groups had, while its grouping is untouched.
  if (s.map == s.names.category_map && g < s.names.n_categories()) {
    entry = format_text("%s - \"%s\" \"%s\"", entry.c_str(), s.names.codes[static_cast<size_t>(g)].c_str(),
                        s.names.labels[static_cast<size_t>(g)].c_str());
  }
  return entry;
}

void fill_members(Dialog& d, CState& s, int g) {
  d.clear_items(MEMBERS);
  s.members.clear();
  if (g < 0) return;
  for (size_t c = 0; c < s.map.size(); ++c) {
    if (s.map[c] != g) continue;
    s.members.push_back(static_cast<int>(c));
    d.add_item(MEMBERS, category_line(*s.source, static_cast<int>(c)));
  }
}

// Fills the three lists again with group g chosen (-1: none).
void show_grouping(Dialog& d, CState& s, int g) {
  d.clear_items(LEFT);
  s.left.clear();
  for (size_t c = 0; c < s.map.size(); ++c) {
    if (s.map[c] != UNGROUPED) continue;
    s.left.push_back(static_cast<int>(c));
    d.add_item(LEFT, category_line(*s.source, static_cast<int>(c)));
  }
  d.clear_items(GROUPS);
  if (any_left(s)) d.add_item(GROUPS, message(382));
  for (int k = 0; k < s.groups; ++k) d.add_item(GROUPS, group_entry(s, k));
  if (g >= 0 && g < s.groups) {
    d.set_selection(GROUPS, group_line(s, g));
  } else if (any_left(s)) {
    d.set_selection(GROUPS, 0);
  }
  fill_members(d, s, g >= 0 && g < s.groups ? g : -1);
}

void enter_variable(Dialog& d, CState& s) {
  s.source = recode_source(s.slots, target(s));
  const Variable& v = *s.source;
  const int edited = target(s).definition;
  s.names = RecodeDefinition{};
  s.map.assign(static_cast<size_t>(std::max(v.n_classes, 0)), UNGROUPED);
  s.groups = 0;
  std::string name = v.long_name;
  if (edited >= 0 && edited < static_cast<int>(s.definitions.size())) {
    s.names = s.definitions[static_cast<size_t>(edited)];
    if (s.names.category_map.size() == s.map.size()) s.map = s.names.category_map;
    s.groups = s.names.n_categories();
    name = s.names.name;
  }
  d.set_text(CAPTION, format_message(message(376), v.long_name.c_str()));
  d.set_text(NAME, name);
  show_grouping(d, s, edited >= 0 ? 0 : -1);
  d.set_focus(LEFT);
}

void next_variable(Dialog& d, CState& s) {
  if (++s.at >= s.targets.size()) {
    d.end(DIALOG_OK);
    return;
  }
  enter_variable(d, s);
}

void put(Dialog& d, CState& s) {
  std::vector<int> chosen;
  for (int line : d.selected_items(LEFT)) {
    if (line >= 0 && line < static_cast<int>(s.left.size())) chosen.push_back(s.left[static_cast<size_t>(line)]);
  }
  if (chosen.empty()) return;
  const int line = d.selection(GROUPS);
  int g = line_group(s, line);
  if (g < 0 && line > 0) return;  // no group chosen
  if (g < 0) g = s.groups++;      // the new-group entry (or nothing chosen): a new group
  for (int c : chosen) s.map[static_cast<size_t>(c)] = g;
  show_grouping(d, s, g);
}

void take_out(Dialog& d, CState& s) {
  const int g = line_group(s, d.selection(GROUPS));
  std::vector<int> chosen;
  for (int line : d.selected_items(MEMBERS)) {
    if (line >= 0 && line < static_cast<int>(s.members.size())) chosen.push_back(s.members[static_cast<size_t>(line)]);
  }
  if (g < 0 || chosen.empty()) return;
  for (int c : chosen) s.map[static_cast<size_t>(c)] = UNGROUPED;
  if (std::find(s.map.begin(), s.map.end(), g) == s.map.end()) {
    // The emptied group goes; the later ones move up by one.
    for (int& m : s.map)
      if (m != UNGROUPED && m > g) --m;
    --s.groups;
    show_grouping(d, s, -1);
    return;
  }
  show_grouping(d, s, g);
}

void define(Dialog& d, CState& s) {
  set_message("");
  if (any_left(s) || s.groups == 0) {
    set_message(message(388));
    report_error(STATUS_FAIL);
    return;
  }
  const std::string name = clean_variable_name(d.text(NAME));
  if (name.empty()) {
    set_message(message(368));
    report_error(STATUS_FAIL);
    d.set_focus(NAME);
    return;
  }
  RecodeDefinition definition;
  if (!make_group_recode(*s.source, s.map, definition)) {
    report_error(STATUS_FAIL);
    return;
  }
  definition.name = name;
  const bool fresh = s.names.category_map != s.map || s.names.n_categories() != s.groups;
  if (!fresh) {
    definition.codes = s.names.codes;
    definition.labels = s.names.labels;
  }
  if (run_category_names_c_box(*s.source, definition, fresh) == GroupNamesAnswer::Back) return;
  store_recode_definition(target(s), std::move(definition), s.definitions, s.lines);
  next_variable(d, s);
}

bool command(Dialog& d, CState& s, const DialogEvent& e) {
  switch (e.id) {
    case PUT: put(d, s); return true;
    case LEFT:
      if (e.notify == Notify::DoubleClick) put(d, s);
      return true;
    case GROUPS:
      if (e.notify == Notify::SelChange) fill_members(d, s, line_group(s, d.selection(GROUPS)));
      return true;
    case TAKE_OUT: take_out(d, s); return true;
    case MEMBERS:
      if (e.notify == Notify::DoubleClick) take_out(d, s);
      return true;
    case DEFINE: define(d, s); return true;
    case CANCEL_BUTTON:
      // The grouping begun for this variable is dropped (only Define stores it); an edited
      // definition keeps what it had.
      next_variable(d, s);
      return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

}  // namespace

void run_recode_c_box(const std::vector<int>& named_slots, const std::vector<RecodeTarget>& targets,
                      std::vector<RecodeDefinition>& definitions, std::vector<RecodeLineChange>& lines) {
  CState state(named_slots, targets, definitions, lines);
  const void* owner = dialog_owner();
  run_modal_dialog("RecodeCBox", [&state](Dialog& d, const DialogEvent& e) {
    switch (e.kind) {
      case DialogEventKind::Init:
        set_dialog_owner(&d);
        d.set_help_topic(HELP_TOPIC);
        enter_variable(d, state);
        return true;
      case DialogEventKind::Command: return command(d, state, e);
      case DialogEventKind::Close: return false;
    }
    return false;
  });
  set_dialog_owner(owner);
}

}  // namespace kolm
