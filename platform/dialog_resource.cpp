/*
 * Turns the text form of a dialog into a DialogResource and stops at the first bad line.
 * parse_dialog_resource takes the lines in order: the first goes to parse_header, which sets the
 * grid, and each later one to parse_control, which checks its cells against that grid, so the
 * header must come first. The helpers write a bare message, and the caller puts the source and
 * line number in front. On failure the dialog keeps what was read up to then, so callers must go
 * by the return value.
 */
#include "platform/dialog_resource.h"

#include <set>

namespace kolm {

namespace {

// One table serves both directions, kind_from_name and control_kind_name; a new ControlKind needs
// a row here, or it can't be written in a resource and its name comes out as "?".
struct KindName {
  const char* name;
  ControlKind kind;
};
constexpr KindName kKinds[] = {
    {"label", ControlKind::Label},   {"edit", ControlKind::Edit},
    {"editbox", ControlKind::EditBox}, {"button", ControlKind::Button},
    {"default", ControlKind::DefaultButton}, {"check", ControlKind::Check},
    {"radio", ControlKind::Radio},   {"group", ControlKind::Group},
    {"list", ControlKind::List},     {"multilist", ControlKind::MultiList},
    {"combo", ControlKind::Combo},   {"combo-edit", ControlKind::ComboEdit},
    {"picture", ControlKind::Picture},
};

bool kind_from_name(const std::string& name, ControlKind& kind) {
  for (const KindName& k : kKinds) {
    if (name == k.name) {
      kind = k.kind;
      return true;
    }
  }
  return false;
}

// Flags only switch things on, so repeating one changes nothing.
bool set_flag(const std::string& flag, ControlDecl& c) {
  if (flag == "disabled") c.disabled = true;
  else if (flag == "hidden") c.hidden = true;
  else if (flag == "readonly") c.readonly = true;
  else if (flag == "mono") c.mono = true;
  else if (flag == "sorted") c.sorted = true;
  else if (flag == "centre") c.centre = true;
  else return false;
  return true;
}

bool parse_header(const std::vector<ResourceToken>& t, DialogResource& d, std::string& error) {
  if (t.size() < 5 || t.size() > 6 || t[0].quoted || t[0].text != "dialog") {
    error = "expected: dialog <name> <title> <columns> <rows> [white]";
    return false;
  }
  if (t[1].quoted || t[1].text.empty()) {
    error = "the dialog needs a name";
    return false;
  }
  d.name = t[1].text;
  if (!parse_resource_text(t[2], d.title, error)) return false;
  if (!parse_resource_int(t[3].text, 1, MAX_DIALOG_GRID, d.columns) ||
      !parse_resource_int(t[4].text, 1, MAX_DIALOG_GRID, d.rows)) {
    error = "columns and rows must be whole numbers from 1 to " + std::to_string(MAX_DIALOG_GRID);
    return false;
  }
  if (t.size() == 6) {
    if (t[5].text != "white") {
      error = "unknown dialog option '" + t[5].text + "'";
      return false;
    }
    d.white = true;
  }
  return true;
}

// Expects d to hold a parsed header, since the limits come from its rows and columns.
bool parse_control(const std::vector<ResourceToken>& t, const DialogResource& d, ControlDecl& c,
                   std::string& error) {
  if (t.size() < 7) {
    error = "expected: <id> <kind> <row> <column> <row-span> <column-span> <text> [flag ...]";
    return false;
  }
  if (!parse_resource_int(t[0].text, -1000000, 1000000, c.id)) {
    error = "bad control id '" + t[0].text + "'";
    return false;
  }
  if (!kind_from_name(t[1].text, c.kind)) {
    error = "unknown control kind '" + t[1].text + "'";
    return false;
  }
  // Position comes before span because each span's limit is what the position leaves: with 10
  // rows, a control at row 8 may span 1 or 2. The || chain stops at the first failure, so a span
  // is never measured from a rejected position. Overlapping controls are not detected.
  if (!parse_resource_int(t[2].text, 0, d.rows - 1, c.row) ||
      !parse_resource_int(t[3].text, 0, d.columns - 1, c.column) ||
      !parse_resource_int(t[4].text, 1, d.rows - c.row, c.row_span) ||
      !parse_resource_int(t[5].text, 1, d.columns - c.column, c.column_span)) {
    error = "control " + t[0].text + " does not fit in the dialog's grid";
    return false;
  }
  if (!parse_resource_text(t[6], c.text, error)) return false;
  for (size_t i = 7; i < t.size(); ++i) {
    if (t[i].quoted || !set_flag(t[i].text, c)) {
      error = "unknown flag '" + t[i].text + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

const char* control_kind_name(ControlKind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

bool parse_dialog_resource(std::string_view text, const std::string& source, DialogResource& dialog,
                           std::string& error) {
  dialog = DialogResource();
  bool have_header = false;
  std::set<int> ids;
  std::vector<ResourceToken> tokens;
  std::string problem;
  int bad_line = 0;
  bool ok = for_each_resource_line(text, [&](int number, std::string_view line) {
    bad_line = number;
    if (!tokenize_resource_line(line, tokens, problem)) return false;
    if (!have_header) {
      have_header = parse_header(tokens, dialog, problem);
      return have_header;
    }
    // Made anew for each line, so flags of one control don't carry over to the next.
    ControlDecl control;
    if (!parse_control(tokens, dialog, control, problem)) return false;
    // Negative ids skip the set and may repeat; 0 counts as a real id and must be unique.
    if (control.id >= 0 && !ids.insert(control.id).second) {
      problem = "control id " + std::to_string(control.id) + " appears twice";
      return false;
    }
    dialog.controls.push_back(std::move(control));
    return true;
  });
  // A first line that isn't a header has already failed above, so this means there was no line to
  // parse.
  if (ok && !have_header) {
    problem = "no dialog line";
    bad_line = 0;
    ok = false;
  }
  if (!ok) error = source + ":" + std::to_string(bad_line) + ": " + problem;
  return ok;
}

}  // namespace kolm
