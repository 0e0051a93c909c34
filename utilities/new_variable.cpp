// IF ... VAL lines and the names and wildcards of formula variables.

#include "utilities/new_variable.h"

#include <algorithm>
#include <new>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "utilities/expression_tokens.h"

namespace kolm {
namespace {

// Turns typed text into the parts of new-variable definitions and refuses what cannot be used.
// parse_if_val_lines cuts each non-blank line into a condition and a label and hands IF conditions
// to check_condition. Once the whole text has passed, form_categories derives the codes through
// label_code and gives each line its category. Faults come back as an ExprOutcome whose offset
// counts from the start of the whole text, or is -1 when there is no place to show. The name and
// wildcard functions work on plain strings and share no state with the parser.
constexpr int EMPTY_LABEL_MESSAGE = 1022;
constexpr int CONTROL_LABEL_MESSAGE = 1023;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_blank(char c) { return is_blank(c) || c == '\r'; }

// Serves a missing IF, VAL or equals sign alike. Callers pass the whole line as the place, since
// an absent word has none of its own.
ExprOutcome missing_word(int line_number, const char* word, const std::string& after, int offset, int length) {
  set_message(format_message(message(481), line_number, word, after.c_str()));
  return ExprOutcome{STATUS_FAIL, offset, length};
}

// The tokenizer's faults point into the condition; the order and nesting faults name the line.
ExprOutcome check_condition(const ExprContext& context, const std::string& condition, int condition_at,
                            int line_number, int line_at, int line_length) {
  TokenTable table;
  table.tokens.reserve(TOKEN_CAPACITY);
  ExprOutcome outcome = tokenize_expression(context, condition, table);
  if (!outcome.ok()) {
    if (outcome.offset >= 0) {
      // The tokenizer counts from the start of the condition, the caller from the start of the
      // text. With a line at 20 and its condition 3 characters in, condition_at is 23, so a fault
      // at offset 2 is reported at 25.
      outcome.offset += condition_at;
    } else {  // a fault without a place of its own, such as an unclosed parenthesis: the line
      outcome.offset = line_at;
      outcome.length = line_length;
    }
    return outcome;
  }
  // The checks' messages are gathered apart so that the line number can be put in front of them.
  // The scope has to close before set_message below, which is meant for the caller's diagnostics.
  Diagnostics own;
  {
    DiagnosticsScope scope(own);
    outcome = check_expression_syntax(table);
    if (outcome.ok()) outcome = check_expression_nesting(table);
  }
  if (outcome.ok()) return outcome;
  set_message(format_message(message(482), line_number));
  append_message(own.text());
  return ExprOutcome{outcome.status, line_at, line_length};
}

// One category per distinct code: a label whose first MAX_CODE characters match a code already
// made, without regard to case as codes are compared everywhere, joins that category.
void form_categories(IfValDefinition& definition) {
  definition.codes.clear();
  definition.labels.clear();
  for (IfValLine& line : definition.lines) {
    const std::string code = label_code(line.label);
    size_t k = 0;
    while (k < definition.codes.size() && !same_text_nocase(definition.codes[k], code)) ++k;
    // k is now the matching category or, when none matched, the index the new code is about to
    // get, so it is right for the line either way. Labels Young, Old and YOUNG give categories 0,
    // 1 and 0, and category 0 keeps the name Young.
    if (k == definition.codes.size()) {
      definition.codes.push_back(code);
      definition.labels.push_back(line.label);
    }
    line.category = static_cast<int>(k);
  }
}

}  // namespace

ExprOutcome parse_if_val_lines(const ExprContext& context, const std::string& text, IfValDefinition& definition) {
  try {
    std::vector<IfValLine> lines;
    bool after_else = false;
    int line_number = 0;
    // The loop still runs when begin equals the size, so an empty text or one ending in a line end
    // yields a last blank line, which is skipped. Setting begin to end + 1 then passes the size
    // and ends the loop.
    for (size_t begin = 0; begin <= text.size();) {
      size_t end = text.find('\n', begin);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(begin, end - begin);
      const int line_at = static_cast<int>(begin);
      const int line_length = static_cast<int>(line.size());
      // Counted before the blank test, so messages and text_line give the line as the user sees
      // it, blank lines included.
      ++line_number;
      const size_t next = end + 1;
      size_t at = 0;
      while (at < line.size() && is_line_blank(line[at])) ++at;
      if (at == line.size()) {
        begin = next;
        continue;
      }
      IfValLine parsed;
      parsed.text_line = line_number;
      // Clearing bit 0x20 turns a lower-case ASCII letter into its capital, which lets the
      // keywords be typed in either case. Past the end it gives a zero character, so short lines
      // need no length test.
      const auto upper = [&](size_t i) { return i < line.size() ? static_cast<char>(line[i] & ~0x20) : '\0'; };
      if (!after_else && upper(at) == 'I' && upper(at + 1) == 'F') {
        at += 2;
      } else if (after_else ||
                 (upper(at) == 'E' && upper(at + 1) == 'L' && upper(at + 2) == 'S' && upper(at + 3) == 'E')) {
        parsed.is_else = true;
        after_else = true;
        at = std::min(at + 4, line.size());
      } else {
        return missing_word(line_number, "IF", "", line_at, line_length);
      }
      while (at < line.size() && is_blank(line[at])) ++at;
      size_t val = line.find("VAL", at);
      if (val == std::string::npos) val = line.find("val", at);
      if (val == std::string::npos) return missing_word(line_number, "VAL", "", line_at, line_length);
      const size_t equals = line.find('=', val + 3);
      if (equals == std::string::npos) return missing_word(line_number, "=", message(818), line_at, line_length);
      size_t label = equals + 1;
      while (label < line.size() && is_blank(line[label])) ++label;
      if (label < line.size() && line[label] == '"') ++label;
      // Blanks and quotes are stripped from the end in whatever order they come, down to the
      // label's start at most. A label typed as "Young" with its quotes and a blank after them
      // becomes Young; a lone pair of quotes becomes empty and is refused below.
      size_t last = line.size();
      while (last > label && (is_line_blank(line[last - 1]) || line[last - 1] == '"')) --last;
      parsed.label = line.substr(label, last - label);
      // The label becomes a category code and name of the parameter file, which holds neither an
      // empty text nor a control character (a tab or a lone carriage return).
      if (parsed.label.empty()) {
        set_message(format_message(message(EMPTY_LABEL_MESSAGE), line_number));
        return ExprOutcome{STATUS_FAIL, line_at, line_length};
      }
      // The cast matters where char is signed: bytes from 0x80 up, as in accented letters, would
      // otherwise be negative and count as control characters.
      if (std::any_of(parsed.label.begin(), parsed.label.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        set_message(format_message(message(CONTROL_LABEL_MESSAGE), line_number));
        return ExprOutcome{STATUS_FAIL, line_at, line_length};
      }
      if (!parsed.is_else) {
        parsed.condition = line.substr(at, val - at);
        const ExprOutcome checked = check_condition(context, parsed.condition, line_at + static_cast<int>(at),
                                                    line_number, line_at, line_length);
        if (!checked.ok()) return checked;
      }
      lines.push_back(std::move(parsed));
      begin = next;
    }
    // Reached with no lines only when the text is blank throughout, so there is no place to point
    // at.
    if (lines.empty()) {
      set_message(message(261));
      return ExprOutcome{STATUS_FAIL, -1, 0};
    }
    // The definition is first touched here, after every line has passed, so a refused line leaves
    // the earlier definition whole. form_categories reads the lines just moved in and must come
    // last.
    definition.text = text;
    definition.lines = std::move(lines);
    form_categories(definition);
    return ExprOutcome{};
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return ExprOutcome{STATUS_NO_MEMORY, -1, 0};
  }
}

// label[end] is the first byte left out. If it is a UTF-8 continuation byte (top bits 10), the cut
// falls inside a character, and end moves back until that character is dropped whole.
std::string label_code(const std::string& label) {
  size_t end = std::min(label.size(), static_cast<size_t>(MAX_CODE));
  // Not inside a character of several bytes: back to the byte that starts it.
  if (end < label.size()) {
    while (end > 0 && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) --end;
  }
  return label.substr(0, end);
}

// The trailing blanks go first, so that a closing quote followed by blanks is still found. A name
// that is just one double quote gives an empty text, because begin already stands at the end.
std::string clean_variable_name(const std::string& typed) {
  size_t begin = 0;
  if (!typed.empty() && typed[0] == '"') begin = 1;
  size_t end = typed.size();
  while (end > begin && (typed[end - 1] == ' ' || typed[end - 1] == '\t' || typed[end - 1] == '\r')) --end;
  if (end > begin && typed[end - 1] == '"') --end;
  return typed.substr(begin, end - begin);
}

// Any number would do for the trial: a replaced question mark becomes digits, so the text differs
// exactly when one stood outside quotes.
bool has_wildcard(const std::string& formula) { return expand_wildcard(formula, 0) != formula; }

// quote holds the character that opened the quoted part, so the other kind of quote inside it does
// not close it. An unclosed quote protects everything up to the end of the formula.
std::string expand_wildcard(const std::string& formula, int variable_number) {
  std::string out;
  out.reserve(formula.size() + 8);
  char quote = 0;
  for (char c : formula) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      out += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      out += c;
    } else if (c == '?') {
      out += std::to_string(variable_number);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kolm
