/*
 * Cuts text lines into fields and checks or trims the single texts. The in-place splitter does the
 * work in one pass over the caller's buffer, and split_fields wraps it for callers that need their
 * line unchanged. The variant that keeps quotes is a separate loop with its own rules for '#',
 * tabs and quotes, so a change to one splitter does not reach the other. read_text_line supplies
 * lines without their ends.
 */
#include "core/fields.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/number_text.h"
#include "core/shell_state.h"

namespace kolm {
namespace {

// '\0' counts as a line end, so a zero character inside the buffer also ends the line for both
// splitters.
bool is_line_end(char c) { return c == '\n' || c == '\r' || c == '\0'; }

}  // namespace

// The views point into line, so they hold only as long as that buffer stays alive and unchanged.
// status is written only on odd quotes, so the caller must set it beforehand.
int split_fields_inplace(char* line, size_t length, int max_fields, int delimiter, int& status,
                         std::vector<std::string_view>& out, QuoteRule rule) {
  const bool plain = rule == QuoteRule::Plain;
  out.clear();
  max_fields = std::clamp(max_fields, 0, MAX_FIELDS);
  if (max_fields == 0) return 0;
  bool open = false;
  bool quoted = false;
  int quotes = 0;
  size_t start = 0;
  size_t stop = 0;
  size_t write = 0;  // inside quotes: where the next character of the text goes ("" becomes one)
  auto close_field = [&](size_t end) {
    out.emplace_back(line + start, end - start);
    open = false;
  };
  for (size_t i = 0;; ++i) {
    // Past the last character a '\0' is assumed, so the loop ends through the line-end branch and
    // the buffer needs no terminator.
    char c = i < length ? line[i] : '\0';
    if (plain && c == '\t') {
      line[i] = ' ';
      c = ' ';
    }
    // A line end is not taken as quoted text, so a quote left open cannot run past its line. It
    // falls through to the branches below.
    if (quoted && !is_line_end(c) && !(plain && c == '#')) {
      // Inside quotes everything is text, tabs, '#' and delimiters included, up to the closing
      // quote.
      if (c == '"') {
        ++quotes;
        // The text closes up to the left as pairs shrink: "a""b" becomes a"b, three characters
        // from position 1, with write ending at 4 while i stands at 5.
        if (!plain && i + 1 < length && line[i + 1] == '"') {
          ++quotes;
          ++i;
          line[write++] = '"';
          continue;
        }
        quoted = false;
        close_field(write);
        if (static_cast<int>(out.size()) >= max_fields) return static_cast<int>(out.size());
        continue;
      }
      line[write++] = c;
      continue;
    }
    if (c == '\t') {
      line[i] = ' ';
      c = ' ';
    }
    if (c == '#') {  // a comment runs to the line end
      stop = quoted ? write : i;
      break;
    }
    if (is_line_end(c)) {
      // A blank just before the line end, with no field open, counts as a field. With ';' the line
      // "a; " gives two fields, "a" and " ", while "a;" gives one.
      if (!quoted && delimiter != ' ' && delimiter != NO_DELIMITER && !open && i > 0 && line[i - 1] == ' ') {
        out.emplace_back(line + i - 1, 1);
      }
      if (quotes % 2 != 0) status = ODD_QUOTES_STATUS;
      // In an open quote the text ends at write, not at i, because shortened pairs leave old
      // characters between the two.
      stop = quoted ? write : i;
      break;
    }
    // A delimiter without an open field adds nothing, so "a;;b" gives two fields here, not three.
    if (c == delimiter) {
      if (open) {
        close_field(i);
        if (static_cast<int>(out.size()) >= max_fields) return static_cast<int>(out.size());
      }
      continue;
    }
    if (c == '"') {
      ++quotes;
      quoted = true;
      open = true;
      start = i + 1;
      write = start;
      continue;
    }
    // Once a field is open, blanks stay in it, since it is cut from start to the delimiter: "a
    // b;c" gives "a b" and "c".
    if (c == ' ') continue;  // blanks between fields (the delimiter is not a blank here)
    if (!open) {
      open = true;
      start = i;
    }
  }
  if (open) out.emplace_back(line + start, stop - start);
  if (static_cast<int>(out.size()) > max_fields) out.resize(static_cast<size_t>(max_fields));
  return static_cast<int>(out.size());
}

int split_fields(const std::string& line, int max_fields, int delimiter, int& status,
                 std::vector<std::string>& fields) {
  std::string copy = line;
  std::vector<std::string_view> views;
  const int n = split_fields_inplace(copy.data(), copy.size(), max_fields, delimiter, status, views);
  // The views refer to copy, which ends with this function, so their text is copied into strings
  // here.
  fields.assign(views.begin(), views.end());
  return n;
}

// A quote only switches the quoted state and stays in the text: with ';' the line "a;b";c gives
// "a;b" with its quotes, and c. A doubled quote switches twice and so changes nothing.
int split_fields_keep_quotes(const std::string& line, int max_fields, int delimiter, int& status,
                             bool hash_is_text, std::vector<std::string>& fields) {
  fields.clear();
  max_fields = std::clamp(max_fields, 0, MAX_FIELDS);
  if (max_fields == 0) return 0;
  bool open = false;
  bool quoted = false;
  bool saw_hash = false;
  int quotes = 0;
  size_t start = 0;
  size_t stop = 0;
  const size_t length = line.size();
  auto full = [&] { return static_cast<int>(fields.size()) >= max_fields; };
  for (size_t i = 0;; ++i) {
    char c = i < length ? line[i] : '\0';
    // This test comes before any look at the quotes, so '#' ends the line inside them too unless
    // hash_is_text is set.
    if (c == '#') {
      if (!hash_is_text) {
        stop = i;
        break;
      }
      saw_hash = true;
    }
    if (is_line_end(c)) {
      if (delimiter != ' ' && !open && i > 0 && line[i - 1] == ' ') fields.emplace_back(" ");
      if (quotes % 2 != 0) status = ODD_QUOTES_STATUS;
      stop = i;
      break;
    }
    if (c == delimiter && !quoted) {
      if (open) {
        fields.emplace_back(line, start, i - start);
        open = false;
        if (full()) {
          // This return skips the line-end branch, so the quotes seen so far are checked here as
          // well.
          if (quotes % 2 != 0) status = ODD_QUOTES_STATUS;
          return saw_hash ? -1 : static_cast<int>(fields.size());
        }
      }
      continue;
    }
    if (c == '"') {
      ++quotes;
      quoted = !quoted;
      if (!open) {
        open = true;
        start = i;
      }
      continue;
    }
    if ((c == ' ' || c == '\t') && !quoted && !open) continue;
    if (!open) {
      open = true;
      start = i;
    }
  }
  if (open) fields.emplace_back(line, start, stop - start);
  if (static_cast<int>(fields.size()) > max_fields) fields.resize(static_cast<size_t>(max_fields));
  return saw_hash ? -1 : static_cast<int>(fields.size());
}

bool read_text_line(std::FILE* file, std::string& line) {
  line.clear();
  if (file == nullptr) return false;
  int c;
  bool any = false;
  // The size is tested before a character is taken, so nothing is lost between pieces. A line of
  // exactly 8191 characters leaves its '\n' behind, and the next call returns an empty line with
  // true.
  while (line.size() < static_cast<size_t>(MAX_LINE - 1) && (c = std::getc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // any tells an empty line, where a '\n' was read, from the end of the file.
  return any;
}

Status check_number(std::string& text, bool real, double min, double max) {
  // The limit of 39 characters applies before trimming, so blanks at the ends count towards it.
  if (text.empty() || text.size() > 39) return STATUS_BAD_NUMBER;
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
  const char* allowed = real ? "0123456789.+-Ee" : "0123456789+-";
  if (text.find_first_not_of(allowed) != std::string::npos) return STATUS_BAD_NUMBER;
  if (min != 0.0 || max != 0.0) {
    double value = real ? read_real(text)
                        : static_cast<double>(std::strtol(text.c_str(), nullptr, 10));
    if (value < min || value > max) return STATUS_BAD_NUMBER;
  }
  return STATUS_OK;
}

std::string& trim_text(std::string& text, bool blanks_to_underscores) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return text;
  }
  size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
  // The ends are cut first, so only inner blanks are replaced: "  a b " becomes "a_b".
  if (blanks_to_underscores) std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

}  // namespace kolm
