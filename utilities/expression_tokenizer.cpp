// Reading an expression text into tokens: words, references, numbers, quoted texts, operators and
// parentheses (which only set the depth of the tokens between them).

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/diagnostics.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "utilities/expression_tokens.h"

namespace kolm {
namespace {

constexpr int TOO_MANY_TOKENS_MESSAGE = 876;
constexpr int NO_REFERENCE_MESSAGE = 264;
constexpr int NO_SUCH_NAME_MESSAGE = 1016;     // B.NAME naming no variable of B
constexpr int NAME_LIKE_REFERENCE_MESSAGE = 1018;  // Q1 is a short name but reads as a reference

enum class Keyword { None, Total, Mean, Stdev };

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Characters of a short name written in an expression: ASCII letters, digits, '_' and the bytes
// of UTF-8 characters (accented letters).
bool is_name_char(char c) {
  return is_letter(c) || is_digit(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool is_name_start(char c) { return is_letter(c) || static_cast<unsigned char>(c) >= 0x80; }

// A letter followed by digits or '?' only: always a reference, whatever the short names.
bool reference_shaped(const std::string& word) {
  if (word.size() < 2 || !is_letter(word[0])) return false;
  if (word.size() == 2 && word[1] == '?') return true;
  return std::all_of(word.begin() + 1, word.end(), is_digit);
}


std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool is_merge(ExprUse use) { return use == ExprUse::MergeFormula || use == ExprUse::MergeCondition; }

class Tokenizer {
 public:
  Tokenizer(const ExprContext& context, const std::string& text, TokenTable& table)
      : context_(context), text_(text), table_(table) {}

  ExprOutcome run();

 private:
  ExprOutcome fail(int offset, int length, const std::string& text) {
    set_message(text);
    return ExprOutcome{STATUS_FAIL, offset, length};
  }
  ExprOutcome append(ExprToken token);
  ExprOutcome read_word(size_t& at);
  bool read_name(size_t& at, ExprOutcome& outcome);
  bool is_keyword(const std::string& word) const;
  ExprOutcome read_reference(size_t start, size_t& at);
  ExprOutcome bind_reference(ExprToken& token);
  ExprOutcome set_range_fault(const ExprToken& token, int n_sets);
  ExprOutcome bind_variable(ExprToken& token, int set_index, int index);
  ExprOutcome read_number(size_t& at);
  ExprOutcome read_quoted(size_t& at);
  ExprOutcome read_operator(size_t& at);

  const ExprContext& context_;
  const std::string& text_;
  TokenTable& table_;
  int depth_ = 0;
  Keyword pending_ = Keyword::None;
};

ExprOutcome Tokenizer::append(ExprToken token) {
  if (static_cast<int>(table_.tokens.size()) >= TOKEN_CAPACITY) {
    return fail(token.offset, token.length, format_message(message(TOO_MANY_TOKENS_MESSAGE), TOKEN_CAPACITY));
  }
  token.depth = depth_;
  pending_ = Keyword::None;  // a keyword acts only on the token right after it
  // A number directly after a unary minus at its depth takes the sign into its own text.
  const bool is_number = token.kind == TOKEN_CONSTANT && !token.is_word;
  if (is_number && !table_.tokens.empty()) {
    const ExprToken& last = table_.tokens.back();
    if (last.kind == TOKEN_UNARY_MINUS && last.depth == token.depth) {
      std::string signed_text(1, '-');
      signed_text.append(token.text);  // (not insert(0, ...), which GCC 12 warns about wrongly)
      token.text = std::move(signed_text);
      token.number = -token.number;
      token.length += token.offset - last.offset;
      token.offset = last.offset;
      table_.tokens.pop_back();
    }
  }
  if (token.kind == TOKEN_COMPARISON) ++table_.n_comparisons;
  if (token.kind == TOKEN_LOGICAL) ++table_.n_logical;
  table_.tokens.push_back(std::move(token));
  return ExprOutcome{};
}

bool Tokenizer::is_keyword(const std::string& word) const {
  static const char* const words[] = {"AND", "OR", "XOR", "NOT", "FOR", "STDEV", "MISSING", "INVALID",
                                      "LN", "LOG", "EXP", "SQRT"};
  for (const char* w : words) {
    if (word == w) return true;
  }
  return word == upper(context_.total_word) || word == upper(context_.mean_word);
}

// A variable written by its short name: a bare name of data set A (AGE) or a name after a
// data-set letter and a dot (B.AGE). Keywords and reference-shaped words (A3, Q1) keep their
// reading. True when the word was taken as a name (or refused as one), with outcome set; false
// leaves at unchanged for the other readings.
bool Tokenizer::read_name(size_t& at, ExprOutcome& outcome) {
  if (context_.data_sets.empty()) return false;
  const size_t start = at;
  size_t end = start;
  while (end < text_.size() && is_name_char(text_[end])) ++end;
  ExprToken token;
  token.kind = TOKEN_VARIABLE;
  token.offset = static_cast<int>(start);
  int set_index = 0;
  std::string name;
  if (end == start + 1 && is_letter(text_[start]) && end + 1 < text_.size() && text_[end] == '.' &&
      is_name_start(text_[end + 1])) {
    size_t name_end = end + 1;
    while (name_end < text_.size() && is_name_char(text_[name_end])) ++name_end;
    name = text_.substr(end + 1, name_end - end - 1);
    token.text = text_.substr(start, name_end - start);
    token.length = static_cast<int>(name_end - start);
    set_index = std::toupper(static_cast<unsigned char>(text_[start])) - 'A';
    at = name_end;
    const int n_sets = static_cast<int>(context_.data_sets.size());
    if (set_index < 0 || set_index >= n_sets) {
      outcome = set_range_fault(token, n_sets);
      return true;
    }
    const DataSet& set = *context_.data_sets[static_cast<size_t>(set_index)];
    const int found = find_short_name(set, name);
    if (found < 0) {
      outcome = fail(token.offset, token.length,
                     format_message(message(NO_SUCH_NAME_MESSAGE), token.text.c_str(), set.name.c_str(), name.c_str()));
      return true;
    }
    outcome = bind_variable(token, set_index, found);
  } else {
    name = text_.substr(start, end - start);
    const std::string word = upper(name);
    if (is_keyword(word) || reference_shaped(word)) return false;
    const int found = find_short_name(*context_.data_sets[0], name);
    if (found < 0) return false;
    token.text = name;
    token.length = static_cast<int>(end - start);
    token.by_name = true;
    at = end;
    outcome = bind_variable(token, 0, found);
  }
  if (!outcome.ok()) return true;
  table_.names.push_back(NameSpan{token.offset, token.length, set_index, token.variable});
  outcome = append(std::move(token));
  return true;
}

ExprOutcome Tokenizer::read_word(size_t& at) {
  ExprOutcome named;
  if (read_name(at, named)) return named;
  const size_t start = at;
  ++at;  // the first letter, whatever it is
  while (at < text_.size() && is_letter(text_[at]) && text_[at] != 'j' && text_[at] != 'J') {
    ++at;
    if (at - start > static_cast<size_t>(MAX_WORD_LETTERS)) {
      const std::string word = text_.substr(start, at - start);
      return fail(static_cast<int>(start), static_cast<int>(word.size()),
                  format_message(message(264), word.c_str()));
    }
  }
  if (at < text_.size() && (is_digit(text_[at]) || text_[at] == 'j' || text_[at] == 'J' || text_[at] == '?')) {
    return read_reference(start, at);
  }
  ExprToken token;
  token.text = text_.substr(start, at - start);
  token.offset = static_cast<int>(start);
  token.length = static_cast<int>(at - start);
  const std::string word = upper(token.text);
  if (word == "AND" || word == "OR" || word == "XOR" || word == "NOT") {
    token.kind = TOKEN_LOGICAL;
    token.precedence = word == "NOT" ? 1 : 0;
    return append(std::move(token));
  }
  if (word == "FOR") {  // loops over variables are not part of the language
    return fail(token.offset, token.length, format_message(message(NO_REFERENCE_MESSAGE), token.text.c_str()));
  }
  if (word == upper(context_.total_word) || word == upper(context_.mean_word) || word == "STDEV") {
    pending_ = word == "STDEV" ? Keyword::Stdev : word == upper(context_.total_word) ? Keyword::Total : Keyword::Mean;
    return ExprOutcome{};
  }
  if (word == "MISSING" || word == "INVALID") {
    token.kind = TOKEN_CONSTANT;
    token.is_code = true;
    token.number = word == "MISSING" ? context_.codes.missing : context_.codes.invalid;
    token.text = format_text("%f", token.number);
    return append(std::move(token));
  }
  if (word == "LN" || word == "LOG" || word == "EXP" || word == "SQRT") {
    token.kind = TOKEN_FUNCTION;
    token.precedence = 5;
    return append(std::move(token));
  }
  token.kind = TOKEN_CONSTANT;
  token.is_word = true;
  return append(std::move(token));
}

ExprOutcome Tokenizer::read_reference(size_t start, size_t& at) {
  ++at;  // the digit, j, J or ? that made the word a reference
  while (at < text_.size() && is_digit(text_[at])) ++at;
  ExprToken token;
  token.kind = TOKEN_VARIABLE;
  token.text = text_.substr(start, at - start);
  token.offset = static_cast<int>(start);
  token.length = static_cast<int>(at - start);
  const ExprOutcome bound = bind_reference(token);
  if (!bound.ok()) return bound;
  return append(std::move(token));
}

// A letter naming the data set, then the variable's number.
ExprOutcome Tokenizer::bind_reference(ExprToken& token) {
  const std::string& ref = token.text;
  const auto refused = [&] {
    return fail(token.offset, token.length, format_message(message(NO_REFERENCE_MESSAGE), ref.c_str()));
  };
  // One letter, then '?' or digits only; several letters, "Aj" loops and long numbers are refused.
  if (ref.size() < 2 || ref.size() > static_cast<size_t>(MAX_TOKEN_TEXT) || !is_letter(ref[0])) return refused();
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(ref[0])));
  if (ref[1] == '?') {
    if (!is_merge(context_.use) || ref.size() != 2) return refused();  // no meaning in a condition
    token.wildcard = true;
    return ExprOutcome{};
  }
  for (size_t i = 1; i < ref.size(); ++i) {
    if (!is_digit(ref[i])) return refused();
  }
  const long number = ref.size() > 10 ? 99999999L : std::strtol(ref.c_str() + 1, nullptr, 10);
  // V0, V1, ... name auxiliary variables, which nothing defines: refused rather than read as 0.
  // (V is never a data-set letter: a merge names at most nine data sets.)
  if (letter == 'V' && is_merge(context_.use)) return fail(token.offset, token.length, message(343));
  const int n_sets = static_cast<int>(context_.data_sets.size());
  const int set_index = letter - 'A';
  if (set_index < 0 || set_index >= n_sets) return set_range_fault(token, n_sets);
  const DataSet& set = *context_.data_sets[static_cast<size_t>(set_index)];
  if (number < 1 || number > set.n_vars || number > static_cast<long>(set.vars.size())) {
    std::string text = format_message(message(267), ref.c_str());
    if (number >= 1) {
      text += format_message(message(268), set.name.c_str());
      text += format_message(message(269), set.n_vars);
    }
    return fail(token.offset, token.length, text);
  }
  return bind_variable(token, set_index, static_cast<int>(number) - 1);
}

// A letter that names no data set of the expression. A word of that shape that is also a short
// name (Q1) is told how to write the variable, as it can only be read as a reference.
ExprOutcome Tokenizer::set_range_fault(const ExprToken& token, int n_sets) {
  const int range = context_.use == ExprUse::Select ? 340 : 341;  // the condition's data sets, or the list's
  const char last[2] = {static_cast<char>('A' + (n_sets > 0 ? n_sets - 1 : 0)), '\0'};
  std::string text = format_message(message(264), token.text.c_str());
  text += format_message(message(265), message(range), n_sets);
  text += format_message(message(266), last);
  const int named = n_sets > 0 ? find_short_name(*context_.data_sets[0], token.text) : -1;
  if (named >= 0) {
    text += format_message(message(NAME_LIKE_REFERENCE_MESSAGE), token.text.c_str(), variable_reference(0, named).c_str());
  }
  return fail(token.offset, token.length, text);
}

// Variable index of data set set_index, written as token.text: its checks for the use, and a
// statistic keyword before it.
ExprOutcome Tokenizer::bind_variable(ExprToken& token, int set_index, int index) {
  const std::string& ref = token.text;
  const DataSet& set = *context_.data_sets[static_cast<size_t>(set_index)];
  const Variable& v = set.vars[static_cast<size_t>(index)];
  if (context_.use == ExprUse::MergeFormula && v.kind == CATEGORIAL) {
    return fail(token.offset, token.length, format_message(message(471), ref.c_str(), v.long_name.c_str()));
  }
  token.data_set = set_index;
  token.variable = index;
  token.var_kind = v.kind;
  if (pending_ == Keyword::None) return ExprOutcome{};
  // A statistic keyword turns the reference into the value of the last statistics pass.
  if (!v.is_numeric()) {
    return fail(token.offset, token.length, format_message(message(334), ref.c_str(), v.long_name.c_str()));
  }
  token.kind = TOKEN_CONSTANT;
  token.by_name = false;
  token.number = pending_ == Keyword::Total ? v.sum : pending_ == Keyword::Mean ? v.mean : v.stdev;
  token.text = format_text("%f", token.number);
  return ExprOutcome{};
}

ExprOutcome Tokenizer::read_number(size_t& at) {
  const size_t start = at;
  while (at < text_.size() && (is_digit(text_[at]) || text_[at] == '.')) ++at;
  ExprToken token;
  token.kind = TOKEN_CONSTANT;
  token.text = text_.substr(start, at - start);
  token.offset = static_cast<int>(start);
  token.length = static_cast<int>(at - start);
  if (token.text.size() > static_cast<size_t>(MAX_TOKEN_TEXT)) {
    return fail(token.offset, token.length, format_message(message(NO_REFERENCE_MESSAGE), token.text.c_str()));
  }
  token.number = read_real(token.text);  // "1.2.3" reads as 1.2
  return append(std::move(token));
}

ExprOutcome Tokenizer::read_quoted(size_t& at) {
  const size_t open = at++;
  const size_t start = at;
  while (at < text_.size() && text_[at] != '"' && text_[at] != '\'') {
    ++at;
    if (at - start > static_cast<size_t>(MAX_QUOTED_TEXT)) {
      const std::string read = text_.substr(start, at - start);
      return fail(static_cast<int>(open), MAX_QUOTED_TEXT + 1, format_message(message(264), read.c_str()));
    }
  }
  if (at >= text_.size()) {
    const std::string read = text_.substr(start);
    return fail(static_cast<int>(start), static_cast<int>(read.size()), format_message(message(295), read.c_str()));
  }
  ExprToken token;
  token.kind = TOKEN_TEXT;
  token.text = text_.substr(start, at - start);
  token.offset = static_cast<int>(open);
  token.length = static_cast<int>(at - open + 1);
  ++at;  // the closing quote
  return append(std::move(token));
}

ExprOutcome Tokenizer::read_operator(size_t& at) {
  const char c = text_[at];
  ExprToken token;
  token.offset = static_cast<int>(at);
  token.length = 1;
  token.text = std::string(1, c);
  ++at;
  switch (c) {
    case '+':
    case '-':
      if (table_.tokens.empty() || table_.tokens.back().is_operator()) {
        if (c == '+') return ExprOutcome{};  // a sign that changes nothing
        token.kind = TOKEN_UNARY_MINUS;
        token.precedence = 5;
      } else {
        token.kind = TOKEN_ARITHMETIC;
        token.precedence = 2;
      }
      return append(std::move(token));
    case '*':
    case '/':
      token.kind = TOKEN_ARITHMETIC;
      token.precedence = 3;
      return append(std::move(token));
    case '^':
      token.kind = TOKEN_ARITHMETIC;
      token.precedence = 4;
      return append(std::move(token));
    case '=':
      token.kind = TOKEN_COMPARISON;
      token.precedence = 1;
      return append(std::move(token));
    case '<':
    case '>':
      if (at < text_.size() && (text_[at] == '=' || text_[at] == '>')) {
        token.text += text_[at++];
        token.length = 2;
      }
      token.kind = TOKEN_COMPARISON;
      token.precedence = 1;
      return append(std::move(token));
    default:
      return fail(token.offset, 1, format_message(message(263), c));
  }
}

ExprOutcome Tokenizer::run() {
  table_ = TokenTable{};
  for (size_t at = 0; at < text_.size();) {
    const char c = text_[at];
    ExprOutcome step;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at;
    } else if (c == '(') {
      ++depth_;
      table_.max_depth = std::max(table_.max_depth, depth_);
      ++at;
    } else if (c == ')') {
      if (--depth_ < 0) return fail(static_cast<int>(at), 1, message(262));
      ++at;
    } else if (is_letter(c)) {
      step = read_word(at);
    } else if (static_cast<unsigned char>(c) >= 0x80 && read_name(at, step)) {
      // a short name starting with an accented letter
    } else if (is_digit(c) || c == '.') {
      step = read_number(at);
    } else if (c == '"' || c == '\'') {
      step = read_quoted(at);
    } else {
      step = read_operator(at);
    }
    if (!step.ok()) return step;
  }
  if (depth_ != 0) return fail(-1, 0, message(270));
  if (context_.use == ExprUse::MergeFormula && (table_.n_comparisons > 0 || table_.n_logical > 0)) {
    return fail(-1, 0, message(468));
  }
  if (table_.tokens.size() < 2) return fail(-1, 0, message(469));
  return ExprOutcome{};
}

}  // namespace

std::string variable_reference(int data_set, int variable) {
  return format_text("%c%d", static_cast<char>('A' + data_set), variable + 1);
}

int find_short_name(const DataSet& data_set, const std::string& word) {
  const size_t n = std::min(data_set.vars.size(), static_cast<size_t>(std::max(data_set.n_vars, 0)));
  for (size_t i = 0; i < n; ++i) {
    if (!data_set.vars[i].short_name.empty() && same_text_nocase(data_set.vars[i].short_name, word)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

ExprOutcome fail_at(const ExprToken& token, Status status) { return ExprOutcome{status, token.offset, token.length}; }

ExprOutcome tokenize_expression(const ExprContext& context, const std::string& text, TokenTable& table) {
  Tokenizer tokenizer(context, text, table);
  ExprOutcome outcome = tokenizer.run();
  if (outcome.status != STATUS_OK && outcome.offset < 0) outcome.status = -1;  // an error at the end
  return outcome;
}

}  // namespace kolm
