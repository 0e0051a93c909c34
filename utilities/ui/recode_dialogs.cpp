// The recoding a merge asks for: classes of the QUANTITATIVE and COUNT targets first, then groups
// of the CATEGORIAL ones, each kind in one dialog that steps through its targets.

#include "utilities/ui/recode_dialogs.h"

#include "core/shell_state.h"
#include "utilities/ui/recode_dialog_parts.h"

namespace kolm {

// target.data_set is a position among the merge's named data sets, so it goes through named_slots
// to reach the open data set. *set is written only on success; a caller that gets null still has
// its old pointer. The result points into the data set's own vars, so it must not be kept across a
// change to that vector.
Variable* recode_source(const std::vector<int>& named_slots, const RecodeTarget& target, DataSet** set) {
  if (target.data_set < 0 || target.data_set >= static_cast<int>(named_slots.size())) return nullptr;
  DataSet* found = data_set_at(named_slots[static_cast<size_t>(target.data_set)]);
  if (found == nullptr || target.variable < 0 || target.variable >= static_cast<int>(found->vars.size())) return nullptr;
  if (set != nullptr) *set = found;
  return &found->vars[static_cast<size_t>(target.variable)];
}

// A new definition reuses the first nameless entry, so numbers already shown in the merge's list
// stay put. With entry 0 named and entry 1 free, a new class recode called Age lands in entry 1
// and its line reads R2 "Age".
void store_recode_definition(const RecodeTarget& target, RecodeDefinition definition,
                             std::vector<RecodeDefinition>& definitions, std::vector<RecodeLineChange>& lines) {
  definition.data_set = target.data_set;
  definition.variable = target.variable;
  size_t entry = 0;
  // An index past the end of the list counts as new, just like -1.
  const bool is_new = target.definition < 0 || target.definition >= static_cast<int>(definitions.size());
  if (!is_new) {
    entry = static_cast<size_t>(target.definition);
  } else {
    while (entry < definitions.size() && !recode_definition_free(definitions[entry])) ++entry;
    if (entry == definitions.size()) definitions.emplace_back();
  }
  const int number = static_cast<int>(entry) + 1;
  // The line has to be built before definition is moved into the list below, since the move may
  // leave its name empty.
  const std::string line = definition.groups ? format_text("R%d %s", number, definition.name.c_str())
                                             : format_text("R%d \"%s\"", number, definition.name.c_str());
  definitions[entry] = std::move(definition);
  lines.push_back(RecodeLineChange{static_cast<int>(entry), line, is_new});
}

void select_edit_line(Dialog& dialog, int id, const std::string& text, int line) {
  // The edit counts characters, not bytes.
  int start = -1, end = -1, l = 1, chars = 0;
  if (line == 1) start = 0;
  for (size_t i = 0; i <= text.size() && end < 0; ++i) {
    if (i == text.size() || text[i] == '\n') {
      if (l == line) end = chars;
      if (i == text.size()) break;
      ++l;
      ++chars;
      if (l == line) start = chars;
      continue;
    }
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts each character once,
    // at its first byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++chars;
  }
  if (start < 0 || end < 0) return;
  dialog.set_focus(id);
  dialog.set_selected_range(id, start, end);
}

std::vector<RecodeLineChange> run_recode_dialogs(const std::vector<int>& named_slots,
                                                 const std::vector<RecodeTarget>& targets,
                                                 std::vector<RecodeDefinition>& definitions) {
  std::vector<RecodeTarget> classes, groups;
  for (const RecodeTarget& target : targets) {
    const Variable* source = recode_source(named_slots, target);
    // A target whose data set or variable is gone is dropped here, which the dialogs rely on when
    // they look up its source.
    if (source == nullptr) continue;
    if (source->is_numeric()) classes.push_back(target);
    if (source->kind == CATEGORIAL) groups.push_back(target);
  }
  std::vector<RecodeLineChange> lines;
  // Both runs work on the same definitions and lines, so the grouping dialog finds the entries the
  // class dialog has just filled and takes later free ones.
  if (!classes.empty()) run_recode_q_box(named_slots, classes, definitions, lines);
  if (!groups.empty()) run_recode_c_box(named_slots, groups, definitions, lines);
  return lines;
}

}  // namespace kolm
