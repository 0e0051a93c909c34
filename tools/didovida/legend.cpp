/*
 * Turns legend text into a Legend and looks up labels in it. read_legend loads the whole file and
 * hands it to parse_legend, which cuts it into line views and walks them with one running index,
 * so a category list has to follow its variable's line directly. The line parsers copy names,
 * codes and labels into strings, since the text behind the views is gone after the parse. The
 * first line that does not fit stops the parse; the variables before it stay in the Legend, so its
 * contents count only after a true result.
 */
#include "tools/didovida/legend.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace didovida {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool equal_no_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool to_int(std::string_view text, int& value) {
  // from_chars skips no blanks itself, hence the trim. All of the text must be the number: "12x"
  // gives false, though value is then already 12.
  text = trim(text);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Splits the text into lines, dropping a carriage return before each line end.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A variable line: "long name" kind, and for a CATEGORIAL variable its class count after the kind (the
// other kinds carry no count). Names are written unescaped, so the name runs from the first quote to
// the last one and the numbers follow.
bool parse_variable_line(std::string_view line, LegendVariable& v) {
  std::size_t open = line.find('"');
  std::size_t close = line.rfind('"');
  if (open == std::string_view::npos || close == open || !trim(line.substr(0, open)).empty()) return false;
  // For the line "size "big"" 4 3 the name is size "big", the kind 4 and the class count 3.
  v.name = std::string(line.substr(open + 1, close - open - 1));
  std::string_view rest = trim(line.substr(close + 1));
  std::size_t gap = rest.find_first_of(" \t");
  if (!to_int(rest.substr(0, gap), v.kind)) return false;
  if (v.kind != KIND_CATEGORIAL) {
    v.n_classes = 0;
    // rest was trimmed, so a gap means more text follows the kind, and that refuses the line.
    return gap == std::string_view::npos;
  }
  return gap != std::string_view::npos && to_int(rest.substr(gap), v.n_classes) && v.n_classes >= 0;
}

// A category line: "code" "label". Codes are short and hold no quote; the label runs to the last quote.
bool parse_category_line(std::string_view line, std::pair<std::string, std::string>& category) {
  line = trim(line);
  if (line.size() < 4 || line.front() != '"') return false;
  std::size_t code_end = line.find('"', 1);
  if (code_end == std::string_view::npos) return false;
  std::size_t label_open = line.find('"', code_end + 1);
  std::size_t label_close = line.rfind('"');
  // Equal positions mean a third quote without a fourth; an empty label, as in "A" "", has both
  // and passes.
  if (label_open == std::string_view::npos || label_close == label_open) return false;
  if (!trim(line.substr(code_end + 1, label_open - code_end - 1)).empty()) return false;
  if (!trim(line.substr(label_close + 1)).empty()) return false;
  category.first = std::string(line.substr(1, code_end - 1));
  category.second = std::string(line.substr(label_open + 1, label_close - label_open - 1));
  return true;
}

bool fail(std::string& error, std::size_t line_number, const std::string& what) {
  error = "line " + std::to_string(line_number) + ": " + what;
  return false;
}

}  // namespace

std::string legend_path_for(const std::string& data_path) {
  // size() is unsigned, so taking 3 from it would wrap here; "ab" becomes "ableg".
  if (data_path.size() < 3) return data_path + "leg";
  return data_path.substr(0, data_path.size() - 3) + "leg";
}

bool parse_legend(std::string_view text, Legend& legend, std::string& error) {
  legend.variables.clear();
  const std::vector<std::string_view> lines = split_lines(text);
  int count = 0;
  if (lines.empty() || !to_int(lines[0], count) || count < 0) return fail(error, 1, "no variable count");
  if (count > MAX_LEGEND_VARIABLES) return fail(error, 1, "too many variables");
  std::size_t next = 1;
  for (int i = 0; i < count; ++i) {
    LegendVariable v;
    if (next >= lines.size()) return fail(error, next + 1, "the legend ends before its last variable");
    if (!parse_variable_line(lines[next], v)) return fail(error, next + 1, "not a variable line");
    ++next;
    if (v.kind == KIND_CATEGORIAL) {
      // next has already moved on, so it is now this line's number counted from 1. The limit comes
      // before the resize, so a damaged count reserves no memory.
      if (v.n_classes > MAX_LEGEND_CATEGORIES) return fail(error, next, "too many categories");
      v.categories.resize(static_cast<std::size_t>(v.n_classes));
      for (auto& category : v.categories) {
        if (next >= lines.size()) return fail(error, next + 1, "the legend ends inside a category list");
        if (!parse_category_line(lines[next], category)) return fail(error, next + 1, "not a category line");
        ++next;
      }
    }
    legend.variables.push_back(std::move(v));
  }
  for (; next < lines.size(); ++next) {
    if (!trim(lines[next]).empty()) return fail(error, next + 1, "text after the last variable");
  }
  return true;
}

bool read_legend(const std::string& path, Legend& legend, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::ostringstream content;
  // An empty file leaves content empty, which parse_legend reports as a missing count.
  content << in.rdbuf();
  return parse_legend(content.str(), legend, error);
}

// Searches in file order, so the first of two codes that differ only in case wins. The pointer
// leads into variable.categories and lasts only while that list is unchanged.
const std::string* category_label(const LegendVariable& variable, std::string_view code) {
  if (variable.kind != KIND_CATEGORIAL) return nullptr;
  code = trim(code);
  for (const auto& [c, label] : variable.categories) {
    if (equal_no_case(trim(c), code)) return &label;
  }
  return nullptr;
}

}  // namespace didovida
