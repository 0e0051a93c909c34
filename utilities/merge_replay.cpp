// The kolmbatch merge script of a merge made in the main program.

#include "utilities/merge_replay.h"

#include <algorithm>

#include "analyses/batch_command.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

bool has_any(const std::string& text, const char* characters) {
  return text.find_first_of(characters) != std::string::npos;
}

// A word of a script line: quoted when it holds a blank. A double quote cannot be written.
bool script_word(const std::string& text, std::string& out) {
  // An empty text is refused because nothing would be written for it, and the next word of the
  // line would take its place.
  if (text.empty() || has_any(text, "\"\r\n")) return false;
  out += has_any(text, " \t") ? "\"" + text + "\"" : text;
  return true;
}

// Unlike script_word, this quotes every text, so an empty one is accepted and written as a pair of
// quotes. A refused text leaves out unchanged.
bool quoted(const std::string& text, std::string& out) {
  if (has_any(text, "\"\r\n")) return false;
  out += "\"" + text + "\"";
  return true;
}

// Both numbers come in 0-based, but only the variable is written from 1: data set 0, variable 2
// gives A3.
std::string reference(int data_set, int variable) {
  return format_text("%c%d", static_cast<char>('A' + data_set), variable + 1);
}

// Each line break or tab becomes one blank, because a formula has to fit on the single line of its
// statement.
std::string one_line(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return line;
}

std::string upper_first_word(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  const size_t end = line.find_first_of(" \t\r", start);
  std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (char& c : word) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return word;
}

// The script gives a recode's categories the codes 1..n; other codes cannot be replayed.
bool numbered_codes(const RecodeDefinition& d) {
  // The comparison is on text, so a code "01" in first place fails although its number is 1.
  for (size_t i = 0; i < d.codes.size(); ++i) {
    if (d.codes[i] != std::to_string(i + 1)) return false;
  }
  // The script carries labels but no codes, so there must be exactly one label per code, and at
  // least one code.
  return !d.codes.empty() && d.labels.size() == d.codes.size();
}

// On failure the labels already appended stay in out. That does no harm because merge_batch_script
// then drops the whole text.
bool names_clause(const std::vector<std::string>& labels, std::string& out) {
  out += " NAMES";
  for (const std::string& label : labels) {
    out += ' ';
    if (!quoted(label, out)) return false;
  }
  return true;
}

// Formulas and conditions are written with their short names as references (A3), which read the
// same whatever the short names become.
bool formula_statement(const FormulaDefinition& d, const ExprContext& context, std::string& out) {
  out += d.kind == COUNT ? "FORMULA COUNT " : "FORMULA QUANTITATIVE ";
  // A count is written with 0 decimals whatever the definition holds; other formulas have theirs
  // limited to 0..MAX_FORMULA_DECIMALS.
  out += std::to_string(d.kind == COUNT ? 0 : std::clamp(d.decimals, 0, MAX_FORMULA_DECIMALS)) + " ";
  if (!quoted(d.name, out)) return false;
  out += " = " + one_line(expression_reference_form(context, d.formula)) + "\n";
  return true;
}

// line (line number of d.text, from 1) with its IF condition in the reference form.
std::string condition_in_reference_form(const IfValDefinition& d, int number, const ExprContext& context,
                                        const std::string& line) {
  for (const IfValLine& parsed : d.lines) {
    if (parsed.is_else || parsed.text_line != number || parsed.condition.empty()) continue;
    const size_t keyword = line.find_first_not_of(" \t");
    // The search starts two characters after the first non-blank, past the IF. Otherwise a
    // condition such as F would be found inside the keyword itself.
    const size_t at = keyword == std::string::npos ? std::string::npos : line.find(parsed.condition, keyword + 2);
    if (at == std::string::npos) return line;
    return line.substr(0, at) + expression_reference_form(context, parsed.condition) +
           line.substr(at + parsed.condition.size());
  }
  return line;
}

bool if_val_statement(const IfValDefinition& d, const ExprContext& context, std::string& out) {
  out += "IFVAL ";
  if (!quoted(d.name, out)) return false;
  out += "\n";
  // Every line of the text is counted, blank ones too, so that number agrees with the text_line of
  // the parsed lines.
  int number = 0;
  for (size_t begin = 0; begin < d.text.size();) {
    size_t end = d.text.find('\n', begin);
    if (end == std::string::npos) end = d.text.size();
    std::string line = d.text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = condition_in_reference_form(d, ++number, context, line);
    // Lines the script would read as its own statements or comments.
    const std::string word = upper_first_word(line);
    // The first word is compared in upper case, so "end" is refused as well as "END". One such
    // line makes the whole variable unwritable.
    if (word == "END" || word == "CATEGORY" || word.starts_with("#")) return false;
    out += line + "\n";
    begin = end + 1;
  }
  for (size_t k = 0; k < d.codes.size(); ++k) {
    // The script finds a category by its code without regard to letter case.
    for (size_t j = 0; j < k; ++j) {
      if (same_text_nocase(d.codes[j], d.codes[k])) return false;
    }
    out += "CATEGORY ";
    if (!quoted(d.codes[k], out)) return false;
    out += ' ';
    // A category without a label is written with its code as the label.
    if (!quoted(k < d.labels.size() ? d.labels[k] : d.codes[k], out)) return false;
    out += "\n";
  }
  out += "END\n";
  return true;
}

bool recode_statement(const RecodeDefinition& d, const DataSet& source_set, std::string& out) {
  if (!numbered_codes(d) || d.variable < 0 || d.variable >= source_set.n_vars) return false;
  const Variable& source = source_set.vars[static_cast<size_t>(d.variable)];
  out += "RECODE " + reference(d.data_set, d.variable) + " ";
  if (!quoted(d.name, out)) return false;
  if (d.groups) {
    out += " GROUPS";
    for (int g = 0; g < d.n_categories(); ++g) {
      out += g == 0 ? " " : " / ";
      bool first = true;
      // category_map gives the new category of each source category. With codes 1, 2, 3 and the
      // map 0, 1, 0, group 0 collects 1 and 3, group 1 collects 2, and the text is GROUPS 1,3 / 2.
      for (size_t c = 0; c < d.category_map.size() && c < source.category_codes.size(); ++c) {
        if (d.category_map[c] != g) continue;
        const std::string& code = source.category_codes[c];
        // Codes are written without quotes, so one holding a blank, comma, slash or quote could
        // not be told from the separators around it.
        if (code.empty() || has_any(code, " \t,/\"")) return false;
        out += (first ? "" : ",") + code;
        first = false;
      }
      // first is still true when no source category maps to this group, and a group without codes
      // cannot be written.
      if (first) return false;
    }
  } else {
    // The bounds above the first (which is the source's minimum), exactly as they were formed.
    out += " THRESHOLDS";
    const std::vector<double>& t = d.thresholds;
    if (t.size() < 2) return false;
    for (size_t i = 1; i < t.size(); ++i) {
      // The bounds must rise strictly and stay below the source's maximum. Put as negated
      // comparisons, the test also refuses NaN.
      if (!(t[i] > t[i - 1]) || !(t[i] < source.max)) return false;
      // Seventeen significant digits are enough to read back the same double; fewer could shift a
      // bound and move cases to another category.
      out += format_text(" %.17g", t[i]);
    }
  }
  if (!names_clause(d.labels, out)) return false;
  out += "\n";
  return true;
}

}  // namespace

// Writes the DATASET lines, then NAME, then one statement per column in the order of the new
// variables. The order of the DATASET lines fixes the letters A, B, ... used in references.
// Anything that cannot be written gives an empty string instead of a partial script.
std::string merge_batch_script(const MergeRequest& request) {
  std::string out;
  std::vector<const DataSet*> named;
  for (int slot : request.named) {
    const DataSet* set = data_set_at(slot);
    if (set == nullptr || set->data_path.empty()) return "";
    out += "DATASET ";
    // A data file that describes itself stands alone.
    if (!set->param_path.empty() && !script_word(set->param_path, out)) return "";
    if (!set->param_path.empty()) out += ' ';
    if (!script_word(set->data_path, out)) return "";
    out += "\n";
    named.push_back(set);
  }
  // The contexts are built only after the loop, when named holds every data set that a formula or
  // condition may refer to.
  const ExprContext formulas = program_expr_context(ExprUse::MergeFormula, named, false);
  const ExprContext conditions = program_expr_context(ExprUse::MergeCondition, named, false);
  out += "NAME ";
  if (!script_word(request.name, out)) return "";
  out += "\n";
  for (const MergeColumn& column : request.columns) {
    bool written = false;
    // A negative definition turns into a huge index here, so the range checks below refuse it too.
    const size_t d = static_cast<size_t>(column.definition);
    switch (column.source) {
      case ColumnSource::Copy:
        out += "COPY " + reference(column.data_set, column.variable) + "\n";
        written = true;
        break;
      case ColumnSource::Formula:
        written = d < request.formulas.size() && formula_statement(request.formulas[d], formulas, out);
        break;
      case ColumnSource::IfVal:
        written = d < request.if_vals.size() && if_val_statement(request.if_vals[d], conditions, out);
        break;
      case ColumnSource::Recode: {
        const RecodeDefinition* r = d < request.recodes.size() ? &request.recodes[d] : nullptr;
        written = r != nullptr && r->data_set >= 0 && static_cast<size_t>(r->data_set) < named.size() &&
                  recode_statement(*r, *named[static_cast<size_t>(r->data_set)], out);
        break;
      }
    }
    // Leaving out just this column would make a different data set, so the whole script is given
    // up.
    if (!written) return "";
  }
  return out;
}

std::string merge_batch_command(const std::string& script_file) {
  return "kolmbatch merge --script " + shell_word(script_file);
}

}  // namespace kolm
