// Reading the merge script and turning it into the merge request of the loaded data sets.

#include "merge_script.h"

#include <cstdlib>
#include <new>

#include "core/diagnostics.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm::batch {
namespace {

// The text of a quoted token lacks its quotes, but begin and end span them. The places let a
// statement cut raw text out of the line, with its own spacing, between two tokens.
struct Token {
  std::string text;
  bool quoted = false;
  size_t begin = 0;  // place in the line
  size_t end = 0;
};

// The carriage return counts as blank because lines are cut at the line feed only, so a script
// with CR LF endings reads the same.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Words between blanks; a double-quoted text (blanks included) is one token without its quotes.
bool tokenize(const std::string& line, std::vector<Token>& tokens) {
  tokens.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    Token token;
    token.begin = i;
    // A quote opens a text only at the start of a token. In a"b c" the quotes are plain characters
    // and the words are a"b and c". There is no way to escape a quote inside a quoted text.
    if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      token.text = line.substr(i + 1, close - i - 1);
      token.quoted = true;
      i = close + 1;
    } else {
      while (i < line.size() && !blank(line[i])) ++i;
      token.text = line.substr(token.begin, i - token.begin);
    }
    token.end = i;
    tokens.push_back(std::move(token));
  }
  return true;
}

// Changes ASCII letters only and leaves other bytes alone, so the result does not depend on the
// locale.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Accepts digits only, so a sign or a blank is refused, and leaves value untouched on failure.
bool whole_number(const std::string& text, int low, int high, int& value) {
  // Nine digits at most keep the sum below in range: 999999999 fits a 32-bit int, while ten digits
  // might not.
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

bool real_number(const std::string& text, double& value) {
  if (text.empty()) return false;
  return read_whole_real(text, value);
}

// Keeps empty parts, so the callers can refuse them: "A2,,A5" gives three parts with an empty one
// in the middle, and an empty text gives one empty part. The result therefore has at least one
// element.
std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t begin = 0;
  for (;;) {
    const size_t end = text.find(at, begin);
    parts.push_back(trimmed(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin)));
    if (end == std::string::npos) return parts;
    begin = end + 1;
  }
}

// Turns the script text into statements without looking at any data set: variable references and
// category codes stay text until Builder resolves them. The current line and its tokens are
// members shared by the statement methods, each of which reads the tokens that read() has just
// made. The script and the error text belong to the caller.
class Reader {
 public:
  Reader(const std::string& text, MergeScript& script, std::string& error) : script_(script), error_(error) {
    for (size_t begin = 0; begin < text.size();) {
      size_t end = text.find('\n', begin);
      if (end == std::string::npos) end = text.size();
      lines_.push_back(text.substr(begin, end - begin));
      // A line feed at the very end adds no further line, and empty lines in between are kept so
      // that line numbers match the file.
      begin = end + 1;
    }
  }

  bool read() {
    // The counter is a member because if_val moves it on to its END line, after which this loop
    // goes on with the line behind it.
    for (line_ = 0; line_ < lines_.size(); ++line_) {
      const std::string& line = lines_[line_];
      const std::string shown = trimmed(line);
      if (shown.empty() || shown[0] == '#') continue;
      if (!tokenize(line, tokens_)) return fail("a double quote is not closed");
      // The line is not blank here, so there is at least one token.
      const std::string word = upper(tokens_[0].text);
      bool ok = false;
      if (word == "DATASET") {
        auto& files = script_.data_sets.emplace_back();
        // A data file alone describes itself (a statistical file, a delimited file with a heading line).
        if (tokens_.size() == 2) files.second = tokens_[1].text;
        else ok = pair(files.first, files.second);
        ok = ok || tokens_.size() == 2;
      } else if (word == "NAME") {
        // fail stores the reason and returns false, so the expression both tests and reports.
        ok = tokens_.size() == 2 || fail("NAME takes one name");
        if (ok) script_.name = tokens_[1].text;
      } else if (word == "COPY") {
        ok = copy();
      } else if (word == "FORMULA") {
        ok = formula();
      } else if (word == "IFVAL") {
        ok = if_val();
      } else if (word == "RECODE") {
        ok = recode();
      } else if (word == "SAVE") {
        // A second SAVE or NAME replaces what the first one set.
        ok = pair(script_.save_param, script_.save_data);
      } else {
        ok = fail("unknown statement " + tokens_[0].text);
      }
      if (!ok) return false;
    }
    return true;
  }

 private:
  bool fail(const std::string& text) {
    error_ = "line " + std::to_string(line_ + 1) + ": " + text;
    return false;
  }

  // The statement is stored before its details are checked, so a failed read can leave a
  // half-filled one at the end of the script. The reference holds only until the next statement is
  // added.
  ScriptStatement& add(StatementKind kind) {
    ScriptStatement& s = script_.statements.emplace_back();
    s.kind = kind;
    s.line = static_cast<int>(line_) + 1;
    return s;
  }

  bool pair(std::string& first, std::string& second) {
    if (tokens_.size() != 3) return fail(tokens_[0].text + " takes a parameter file and a data file");
    first = tokens_[1].text;
    second = tokens_[2].text;
    return true;
  }

  bool copy() {
    if (tokens_.size() < 2) return fail("COPY takes one or more variables such as A3");
    ScriptStatement& s = add(StatementKind::Copy);
    for (size_t i = 1; i < tokens_.size(); ++i) s.references.push_back(tokens_[i].text);
    return true;
  }

  // The tokens are FORMULA, the kind, the decimals, the quoted name, a separate = and then the
  // formula. An = glued to the formula is not recognised.
  bool formula() {
    const std::string& line = lines_[line_];
    if (tokens_.size() < 6 || !tokens_[3].quoted || tokens_[4].text != "=") {
      return fail("FORMULA takes QUANTITATIVE or COUNT, the decimals, \"name\", = and the formula");
    }
    ScriptStatement& s = add(StatementKind::Formula);
    const std::string kind = upper(tokens_[1].text);
    if (kind != "QUANTITATIVE" && kind != "COUNT") return fail("a formula variable is QUANTITATIVE or COUNT");
    s.var_kind = kind == "COUNT" ? COUNT : QUANTITATIVE;
    if (!whole_number(tokens_[2].text, 0, MAX_FORMULA_DECIMALS, s.decimals)) {
      return fail("the decimals are a whole number from 0 to 8");
    }
    s.name = tokens_[3].text;
    size_t formula_end = line.size();
    // Searches backwards, so the last unquoted FOR counts and an earlier one stays part of the
    // formula. A FOR that ends the line is not looked at, having no variables after it. In FORMULA
    // COUNT 0 "s?" = V? + 1 FOR A2,A5 the search starts at token 8, finds FOR, and leaves "V? + 1"
    // with the references A2 and A5.
    for (size_t i = tokens_.size() - 1; i > 5; --i) {
      if (!tokens_[i - 1].quoted && upper(tokens_[i - 1].text) == "FOR") {
        formula_end = tokens_[i - 1].begin;
        for (const std::string& target : split(line.substr(tokens_[i - 1].end), ',')) {
          if (target.empty()) return fail("FOR takes variables separated by commas, such as A2,A5");
          s.references.push_back(target);
        }
        break;
      }
    }
    // Cut from the raw line rather than joined from tokens, so quotes and spacing inside the
    // formula survive.
    s.formula = trimmed(line.substr(tokens_[4].end, formula_end - tokens_[4].end));
    // Both sides must agree: a wildcard without variables has nothing to expand to, and variables
    // without a wildcard would repeat the same formula.
    if (has_wildcard(s.formula) != !s.references.empty()) {
      return fail("a formula with the ? wildcard ends with FOR and its variables, and only such a formula");
    }
    return true;
  }

  // Gathers lines up to END: first the IF ... VAL lines, kept as one text for a later parser, then
  // the optional CATEGORY lines.
  bool if_val() {
    if (tokens_.size() != 2 || !tokens_[1].quoted) return fail("IFVAL takes the \"name\" of the new variable");
    ScriptStatement& s = add(StatementKind::IfVal);
    // Copied now because the loop below overwrites tokens_.
    s.name = tokens_[1].text;
    const size_t opened = line_;
    for (++line_; line_ < lines_.size(); ++line_) {
      std::string line = lines_[line_];
      if (trimmed(line).starts_with("#")) line.clear();  // kept empty so the lines keep their numbers
      if (!tokenize(line, tokens_)) {
        // An IF ... VAL line may hold an odd quote; the parser of the lines judges it.
        if (!s.category_codes.empty()) return fail("a double quote is not closed");
        tokens_.clear();
        // The whole line becomes one token. It holds a quote, so it cannot be mistaken for END or
        // CATEGORY, and it goes into the text unchanged.
        tokens_.push_back(Token{line, false, 0, line.size()});
      }
      const std::string word = tokens_.empty() ? std::string() : upper(tokens_[0].text);
      if (word == "END" && tokens_.size() == 1) return true;
      if (word == "CATEGORY") {
        if (tokens_.size() != 3 || !tokens_[2].quoted) return fail("CATEGORY takes a code and a \"name\"");
        s.category_codes.push_back(tokens_[1].text);
        s.category_names.push_back(tokens_[2].text);
        continue;
      }
      // Blank and comment lines have an empty word and are allowed among the CATEGORY lines.
      if (!s.category_codes.empty() && !word.empty()) return fail("CATEGORY lines come after the IF ... VAL lines");
      s.text += line + "\n";
    }
    // The counter has run past the last line, so it is set back to make the message name the IFVAL
    // line.
    line_ = opened;
    return fail("IFVAL without its END");
  }

  bool recode() {
    if (tokens_.size() < 4 || !tokens_[2].quoted) {
      return fail("RECODE takes a variable, the \"name\", then CLASSES, THRESHOLDS or GROUPS");
    }
    // Becomes the position of the last unquoted NAMES, or the token count when there is none. In
    // both cases the mode's own arguments are the tokens from 4 up to names, and the loop over the
    // names finds nothing when NAMES is absent.
    size_t names = tokens_.size();
    for (size_t i = 4; i < tokens_.size(); ++i) {
      if (!tokens_[i].quoted && upper(tokens_[i].text) == "NAMES") names = i;
    }
    const std::string mode = upper(tokens_[3].text);
    ScriptStatement& s = add(StatementKind::RecodeClasses);
    s.references.push_back(tokens_[1].text);
    s.name = tokens_[2].text;
    for (size_t i = names + 1; i < tokens_.size(); ++i) {
      if (!tokens_[i].quoted) return fail("NAMES takes names in double quotes");
      s.names.push_back(tokens_[i].text);
    }
    if (mode == "CLASSES") {
      // With RECODE A3 "age" CLASSES 4 EQUAL_WIDTH the arguments end at 6; WEIGHT and its variable
      // move the end to 8. Comparing names with 8 first also guarantees that token 6 exists.
      const bool weighted = names == 8 && upper(tokens_[6].text) == "WEIGHT";
      if (names != 6 && !weighted) return fail("CLASSES takes a number, a threshold type and WEIGHT and a variable");
      if (!whole_number(tokens_[4].text, 1, MAX_RECODE_CLASSES, s.n_classes)) return fail(message(128));
      const std::string type = upper(tokens_[5].text);
      if (type != "EQUAL_WIDTH" && type != "EQUAL_FREQUENCY") return fail("EQUAL_WIDTH or EQUAL_FREQUENCY expected");
      s.threshold_type = type == "EQUAL_WIDTH" ? THRESHOLD_WIDTH : THRESHOLD_FREQUENCY;
      if (weighted) s.weight = tokens_[7].text;
      return true;
    }
    if (mode == "THRESHOLDS") {
      s.kind = StatementKind::RecodeThresholds;
      s.threshold_type = THRESHOLD_EXPLICIT;
      // Kept as text because the message for a bad number quotes the variable's name, which is
      // known only once the data sets are at hand.
      for (size_t i = 4; i < names; ++i) s.thresholds.push_back(tokens_[i].text);
      return s.thresholds.empty() ? fail(message(217)) : true;
    }
    if (mode == "GROUPS") {
      s.kind = StatementKind::RecodeGroups;
      const std::string& line = lines_[line_];
      const size_t end = names < tokens_.size() ? tokens_[names].begin : line.size();
      // Works on the raw line, since blanks may stand around the separators: "1, 2 / 3" gives the
      // groups 1,2 and 3. An empty group shows up as one empty code and is refused.
      for (const std::string& group : split(line.substr(tokens_[3].end, end - tokens_[3].end), '/')) {
        s.groups.emplace_back();
        for (const std::string& code : split(group, ',')) {
          if (code.empty()) return fail("GROUPS takes category codes separated by commas, groups by /");
          s.groups.back().push_back(code);
        }
      }
      return true;
    }
    return fail("CLASSES, THRESHOLDS or GROUPS expected after the name");
  }

  MergeScript& script_;
  std::string& error_;
  std::vector<std::string> lines_;
  std::vector<Token> tokens_;
  size_t line_ = 0;
};

std::string line_text(int line, const std::string& text) {
  std::string shown = text;
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  return "line " + std::to_string(line) + ": " + shown;
}

bool reference(const std::string& text, const std::vector<const DataSet*>& named, int& set, int& variable) {
  return parse_variable_reference(text, named, set, variable);
}

// The script line of a place in an IF ... VAL text that starts on the line after `first`.
int line_of(const std::string& text, int first, int offset) {
  int line = first + 1;
  for (int i = 0; i < offset && i < static_cast<int>(text.size()); ++i) {
    if (text[static_cast<size_t>(i)] == '\n') ++line;
  }
  return line;
}

// Resolves each statement against the loaded data sets and appends its columns to the request. A
// column other than a copy holds the index of its definition in the list for its kind, so the two
// must be added in step. The data sets stay the caller's; they are kept both as const pointers for
// lookups and as writable ones for the class recode.
class Builder {
 public:
  Builder(const std::vector<DataSet*>& named, MergeRequest& request, std::string& error)
      : request_(request), error_(error) {
    for (DataSet* set : named) named_.push_back(set);
    writable_ = named;
  }

  bool build(const ScriptStatement& s) {
    // Cleared so that a message quoted by fail comes from this statement and not from an earlier
    // one.
    diagnostics().clear();
    line_ = s.line;
    switch (s.kind) {
      case StatementKind::Copy: return copy(s);
      case StatementKind::Formula: return formula(s);
      case StatementKind::IfVal: return if_val(s);
      default: return recode(s);
    }
  }

 private:
  bool fail(const std::string& text) {
    error_ = line_text(line_, text);
    return false;
  }
  bool fail_reference(const std::string& text) { return fail(text + " names no variable of the data sets"); }

  bool copy(const ScriptStatement& s) {
    for (const std::string& ref : s.references) {
      MergeColumn column;
      if (!reference(ref, named_, column.data_set, column.variable)) return fail_reference(ref);
      request_.columns.push_back(column);
    }
    return true;
  }

  bool formula(const ScriptStatement& s) {
    const ExprContext context = program_expr_context(ExprUse::MergeFormula, named_, false);
    // Without FOR there is one entry; with it, one for each variable listed, so one statement can
    // add several columns.
    std::vector<std::pair<std::string, std::string>> made;  // formula, name
    if (s.references.empty()) made.emplace_back(s.formula, s.name);
    for (const std::string& ref : s.references) {
      int set = 0;
      int variable = 0;
      if (!reference(ref, named_, set, variable)) return fail_reference(ref);
      const std::string& long_name = named_[static_cast<size_t>(set)]->vars[static_cast<size_t>(variable)].long_name;
      std::string name = s.name;
      const size_t mark = name.find('?');
      // Only the first ? is replaced. For A2 with the long name age, "log ?" becomes "log age",
      // and plain "log" becomes "log A2", which keeps the names of one statement apart.
      if (mark != std::string::npos) {
        name.replace(mark, 1, long_name);
      } else {
        name += " " + ref;
      }
      made.emplace_back(expand_wildcard(s.formula, variable + 1), name);
    }
    for (const auto& [text, name] : made) {
      CompiledExpr expr;
      // Compiled only to find faults now; the request stores the text, not the compiled form.
      if (!compile_expression(context, text, expr).ok()) return fail(text + ": " + diagnostics().text());
      // The index is the list's size before the definition is added, so the column has to be
      // pushed first. The other kinds follow the same order.
      request_.columns.push_back(MergeColumn{ColumnSource::Formula, 0, 0, static_cast<int>(request_.formulas.size())});
      request_.formulas.push_back(FormulaDefinition{text, clean_variable_name(name), s.var_kind, s.decimals});
    }
    return true;
  }

  bool if_val(const ScriptStatement& s) {
    IfValDefinition definition;
    if (trimmed(s.text).empty()) return fail(message(261));
    const ExprContext context = program_expr_context(ExprUse::MergeCondition, named_, false);
    const ExprOutcome outcome = parse_if_val_lines(context, s.text, definition);
    if (!outcome.ok()) {
      // Moves the reported line from IFVAL to the line where the parser stopped.
      line_ = line_of(s.text, s.line, outcome.offset);
      return fail(diagnostics().text());
    }
    definition.name = clean_variable_name(s.name);
    for (size_t i = 0; i < s.category_codes.size(); ++i) {
      size_t k = 0;
      // A label names its category too: its first characters are the code.
      const std::string code = label_code(s.category_codes[i]);
      while (k < definition.codes.size() && !same_text_nocase(definition.codes[k], code)) ++k;
      // A CATEGORY line can only name a code that the IF ... VAL lines produced; it cannot add
      // one.
      if (k == definition.codes.size()) return fail(s.category_codes[i] + ": " + message(488));
      definition.labels[k] = s.category_names[i];
    }
    request_.columns.push_back(MergeColumn{ColumnSource::IfVal, 0, 0, static_cast<int>(request_.if_vals.size())});
    request_.if_vals.push_back(std::move(definition));
    return true;
  }

  bool recode(const ScriptStatement& s) {
    RecodeDefinition definition;
    int set = 0;
    int variable = 0;
    if (!reference(s.references[0], named_, set, variable)) return fail_reference(s.references[0]);
    DataSet& data_set = *writable_[static_cast<size_t>(set)];
    const Variable& source = data_set.vars[static_cast<size_t>(variable)];
    definition.data_set = set;
    definition.name = clean_variable_name(s.name);
    if (definition.name.empty()) return fail(message(368));
    if (source.kind == ID) return fail(message(362));
    if (s.kind == StatementKind::RecodeGroups) {
      if (source.kind != CATEGORIAL) return fail(s.references[0] + " is not CATEGORIAL: recode it into classes");
      // One entry per category of the source, holding its group. With codes 1, 2, 3, 4 and the
      // groups 1,2/4 the map is 0, 0, UNGROUPED, 1. An entry already set reveals a code listed
      // twice.
      std::vector<int> map(source.category_codes.size(), UNGROUPED);
      for (size_t g = 0; g < s.groups.size(); ++g) {
        for (const std::string& code : s.groups[g]) {
          size_t c = 0;
          while (c < map.size() && !same_text_nocase(source.category_codes[c], code)) ++c;
          if (c == map.size()) return fail(code + " is not a category code of " + s.references[0]);
          if (map[c] != UNGROUPED) return fail("the category " + code + " is in two groups");
          map[c] = static_cast<int>(g);
        }
      }
      definition.variable = variable;
      if (!make_group_recode(source, map, definition)) return fail(diagnostics().text());
    } else {
      if (!source.is_numeric()) return fail(s.references[0] + " is CATEGORIAL: recode it into GROUPS");
      ClassRequest classes;
      classes.n_classes = s.n_classes;
      classes.threshold_type = s.threshold_type;
      for (const std::string& text : s.thresholds) {  // a fault names the variable cut, as the dialog does
        double t = 0;
        if (!real_number(text, t)) return fail(format_message(message(287), source.long_name.c_str(), text.c_str()));
        classes.free.push_back(t);
      }
      if (!s.weight.empty()) {
        int weight_set = 0;
        if (!reference(s.weight, named_, weight_set, classes.weight)) return fail_reference(s.weight);
        // Only the variable's index is passed on, without its data set, so a weight from another
        // set would be read as a different variable.
        if (weight_set != set || !data_set.vars[static_cast<size_t>(classes.weight)].is_numeric()) {
          return fail("the weight is a QUANTITATIVE or COUNT variable of the recoded variable's data set");
        }
      }
      if (!make_class_recode(data_set, variable, classes, true, definition)) return fail(diagnostics().text());
    }
    if (!s.names.empty()) {
      // Names are matched to categories by position, so the counts have to be equal.
      if (s.names.size() != definition.codes.size()) {
        return fail(format_text("NAMES gives %d names for %d categories", static_cast<int>(s.names.size()),
                                definition.n_categories()));
      }
      if (!set_category_names(definition.codes, s.names, definition)) return fail(diagnostics().text());
    }
    request_.columns.push_back(MergeColumn{ColumnSource::Recode, 0, 0, static_cast<int>(request_.recodes.size())});
    request_.recodes.push_back(std::move(definition));
    return true;
  }

  MergeRequest& request_;
  std::string& error_;
  std::vector<const DataSet*> named_;
  std::vector<DataSet*> writable_;
  int line_ = 0;
};

}  // namespace

bool read_merge_script(const std::string& text, MergeScript& script, std::string& error) {
  // Running out of memory is reported like any other script error, though script may already hold
  // some statements.
  try {
    Reader reader(text, script, error);
    return reader.read();
  } catch (const std::bad_alloc&) {
    error = message(88);
    return false;
  }
}

bool build_merge_request(const MergeScript& script, const std::vector<DataSet*>& named, MergeRequest& request,
                         std::string& error, std::vector<int>* column_lines) {
  Builder builder(named, request, error);
  request.name = script.name;
  for (const ScriptStatement& s : script.statements) {
    if (!builder.build(s)) return false;
    if (column_lines != nullptr) column_lines->resize(request.columns.size(), s.line);
  }
  return true;
}

// Translates the failed column back to a script line, or returns 0 when the result names no column
// that can be traced.
int merge_fault_line(const MergeRequest& request, const MergeResult& result, const std::vector<int>& column_lines) {
  const auto column = static_cast<size_t>(result.failed_column);
  if (result.failed_column < 0 || column >= column_lines.size() || column >= request.columns.size()) return 0;
  int line = column_lines[column];
  const MergeColumn& c = request.columns[column];
  const auto definition = static_cast<size_t>(c.definition);
  if (c.source == ColumnSource::IfVal && definition < request.if_vals.size() && result.failed_line >= 0) {
    const std::vector<IfValLine>& lines = request.if_vals[definition].lines;
    // The lines of IFVAL start on the script line after it.
    if (static_cast<size_t>(result.failed_line) < lines.size()) line += lines[static_cast<size_t>(result.failed_line)].text_line;
  }
  return line;
}

}  // namespace kolm::batch
