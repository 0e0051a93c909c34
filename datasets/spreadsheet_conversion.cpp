#include "datasets/spreadsheet_conversion.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/diagnostics.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/status.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "datasets/input_file.h"
#include "datasets/line_reader.h"
#include "platform/output_file.h"
#include "platform/private_file.h"
#include "platform/program_state.h"

namespace kolm {
namespace {

constexpr int LONG_LINE_MESSAGE = 859;    // line, longest line
constexpr int EMPTY_INPUT_MESSAGE = 892;  // input path
constexpr int NO_COLUMN_MESSAGE = 1059;   // input path: every cell empty
constexpr int WIDE_LINES_MESSAGE = 893;   // aligned length, longest line
constexpr int MANY_CELLS_MESSAGE = 894;   // line, most cells
constexpr std::string_view HEADING_FILLER = "DUMMY";
constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";

bool ends_with_nocase(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && same_text_nocase(text.substr(text.size() - tail.size()), std::string(tail));
}

// The cells of one converted line in one buffer, so that a line costs no allocation once the
// buffers have grown.
class LineCells {
 public:
  void clear() {
    text_.clear();
    ends_.clear();
  }
  void add(std::string_view cell) {
    text_.append(cell);
    ends_.push_back(text_.size());
  }
  size_t size() const { return ends_.size(); }
  std::string_view cell(size_t k) const {
    const size_t begin = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(text_).substr(begin, ends_[k] - begin);
  }

 private:
  std::string text_;
  std::vector<size_t> ends_;
};

// Turns one spreadsheet line into cells of one word each: blanks at both ends of a cell dropped,
// inner ones made "_" (the first cell of a line loses all its blanks), "#" (which would end a data
// record) made "_"; an empty cell stays empty for the caller to fill. A cell that opens with a
// double quote runs to its closing quote ("" inside stands for a quote), delimiters included. For a
// .CSV output it keeps its quotes. A blank-separated output has no quoting a cell could use: the
// cell loses its quotes, a quote inside it becomes "'" and a tab counts as a blank, so that the
// reader takes it as one value whatever it held.
class CellConverter {
 public:
  CellConverter(char delimiter, bool blank_output) : delimiter_(delimiter), blank_output_(blank_output) {}

  void convert(std::string_view line, LineCells& cells) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    cells.clear();
    size_t i = 0;
    for (bool first = true;; first = false) {
      const size_t end = one_cell(line, i, first);
      cells.add(cell_);
      if (end >= line.size()) break;
      i = end + 1;
    }
  }

 private:
  // Reads the cell that starts at i into cell_; returns where it ends (its delimiter or the end).
  size_t one_cell(std::string_view line, size_t i, bool first) {
    cell_.clear();
    bool started = false;
    bool quoted = false;
    size_t j = i;
    for (; j < line.size(); ++j) {
      char c = line[j];
      if (quoted && c == '"') {
        const bool doubled = j + 1 < line.size() && line[j + 1] == '"';
        if (blank_output_) cell_.append(doubled ? "'" : "");
        else cell_.append(doubled ? "\"\"" : "\"");
        if (doubled) ++j;
        else quoted = false;
        continue;
      }
      if (!quoted && c == delimiter_) break;
      if (c == '\t' && blank_output_) c = ' ';
      if (c == ' ') {
        if (started && !first) cell_.push_back(' ');
        continue;
      }
      const bool opening = c == '"' && !started;
      if (opening) quoted = true;
      started = true;
      if (opening && blank_output_) continue;
      if (c == '"' && blank_output_) c = '\'';
      cell_.push_back(c == '#' ? '_' : c);
    }
    while (!cell_.empty() && cell_.back() == ' ') cell_.pop_back();
    std::replace(cell_.begin(), cell_.end(), ' ', '_');
    return j;
  }

  char delimiter_;
  bool blank_output_;
  std::string cell_;
};

class SpreadsheetConverter {
 public:
  SpreadsheetConverter(const ConversionRequest& request, Progress* progress)
      : request_(request), progress_(progress), missing_text_(shell().settings.missing_text),
        whole_missing_text_(whole_form(shell().settings)) {}
  ConversionResult run();

 private:
  bool refuse(const std::string& text) {
    set_message(text);
    return false;
  }
  bool next_line(std::string_view& line);
  bool choose_delimiter();
  bool measure();
  bool check_width();
  bool write(std::FILE* out);
  // The missing-value text as a whole number, when the code is one ("-9999." gives "-9999"): a
  // whole-number column reads only that form as missing.
  static std::string whole_form(const Settings& settings) {
    const double code = settings.missing_value_code;
    return code == static_cast<double>(settings.missing_value_int) ? std::to_string(settings.missing_value_int)
                                                                    : settings.missing_text;
  }
  // The k-th converted line is the heading line whose empty cells become "DUMMY".
  bool heading_filler_line(int k) const { return k == 0 && output_is_csv_ && request_.first_line_headings; }
  // An empty cell, or one holding the missing-value text already, has no value: it is written in
  // its column's missing form. On the heading line only an empty cell is filled ("DUMMY").
  bool holds_no_value(std::string_view cell, int k) const {
    return cell.empty() || (!heading_filler_line(k) && cell == missing_text_);
  }
  std::string_view fill_text(size_t column, int k) const {
    if (heading_filler_line(k)) return HEADING_FILLER;
    return whole_[column] ? std::string_view(whole_missing_text_) : std::string_view(missing_text_);
  }

  const ConversionRequest& request_;
  Progress* progress_;
  const std::string missing_text_;
  const std::string whole_missing_text_;
  ConversionResult result_;
  LineReader in_;
  int line_ = 0;  // physical line of the input
  bool output_is_csv_ = false;
  bool drop_first_ = false;
  std::vector<int> widths_;
  std::vector<int> missing_cells_;
  std::vector<bool> whole_;   // every value of the column (heading line aside) is a whole number
  std::vector<bool> filled_;  // the column has cells to fill with the missing text
  std::vector<bool> kept_;
  LineCells cells_;
  std::string out_line_;
};

bool SpreadsheetConverter::next_line(std::string_view& line) {
  char* text = nullptr;
  size_t length = 0;
  if (!in_.next(text, length)) return false;
  ++line_;
  if (in_.too_long()) {
    refuse(format_message(message(136), request_.input_path.c_str()) +
           format_message(message(LONG_LINE_MESSAGE), line_, static_cast<int>(LineReader::MAX_LENGTH)));
    return false;
  }
  line = std::string_view(text, length);
  // A byte-order mark is no part of the first cell: left there, it would make it unreadable.
  if (line_ == 1 && line.substr(0, UTF8_MARK.size()) == UTF8_MARK) line.remove_prefix(UTF8_MARK.size());
  return true;
}

// A semicolon anywhere decides; otherwise tabs or commas, but not both.
bool SpreadsheetConverter::choose_delimiter() {
  std::int64_t tabs = 0, commas = 0, semicolons = 0;
  std::string_view line;
  while (next_line(line)) {
    for (char c : line) {
      tabs += c == '\t';
      commas += c == ',';
      semicolons += c == ';';
    }
  }
  if (in_.too_long()) return false;
  const char* input = request_.input_path.c_str();
  if (tabs == 0 && commas == 0 && semicolons == 0) return refuse(format_message(message(214), input) + message(811));
  if (semicolons > 0) result_.input_delimiter = ';';
  else if (tabs > 0 && commas > 0) return refuse(format_message(message(810), input));
  else result_.input_delimiter = tabs > 0 ? '\t' : ',';
  result_.output_delimiter = output_is_csv_ ? result_.input_delimiter : ' ';
  return true;
}

// Converts every line, measuring the columns: widths, the cells without a value and whether every
// value is a whole number (the first line of a .CSV output is its heading line and does not
// count), and the lines whose cell count differs from the first one's.
bool SpreadsheetConverter::measure() {
  if (!in_.rewind()) return refuse(input_open_message(request_.input_path, InputOpen::CannotOpen));
  line_ = 0;
  CellConverter converter(result_.input_delimiter, !output_is_csv_);
  std::string_view line;
  if (drop_first_ && !next_line(line) && in_.too_long()) return false;
  int k = 0;
  while (next_line(line)) {
    if (!go_on(progress_, "converting", line_, 0)) return refuse(message(STOPPED_MESSAGE));
    converter.convert(line, cells_);
    const size_t n = cells_.size();
    if (n > static_cast<size_t>(MAX_FIELDS)) {
      return refuse(format_message(message(136), request_.input_path.c_str()) +
                    format_message(message(MANY_CELLS_MESSAGE), line_, MAX_FIELDS));
    }
    if (k == 0) {
      result_.reference_cells = static_cast<int>(n);
      widths_.assign(n, 0);
      missing_cells_.assign(n, 0);
      whole_.assign(n, true);
      filled_.assign(n, false);
    }
    ++k;
    if (n != widths_.size()) {
      result_.uneven.push_back({line_, static_cast<int>(n)});
      if (result_.uneven.size() >= static_cast<size_t>(MAX_UNEVEN_LINES)) break;
      continue;
    }
    const bool heading = output_is_csv_ && k == 1;
    for (size_t c = 0; c < n; ++c) {
      std::string_view cell = cells_.cell(c);
      if (holds_no_value(cell, k - 1)) {
        if (heading_filler_line(k - 1)) widths_[c] = std::max(widths_[c], static_cast<int>(HEADING_FILLER.size()));
        else filled_[c] = true;
        if (!heading) ++missing_cells_[c];
        continue;
      }
      widths_[c] = std::max(widths_[c], static_cast<int>(cell.size()));
      std::int32_t whole = 0;
      if (!heading && whole_[c] && check_whole(cell, whole) != NumberCheck::Good) whole_[c] = false;
    }
  }
  if (in_.too_long()) return false;
  result_.lines_written = k;
  for (size_t c = 0; c < widths_.size(); ++c) {
    if (filled_[c]) widths_[c] = std::max(widths_[c], static_cast<int>(fill_text(c, 1).size()));
  }
  return true;
}

// Columns holding nothing but the missing text go; the aligned lines must stay readable.
bool SpreadsheetConverter::check_width() {
  const int value_lines = result_.lines_written - (output_is_csv_ ? 1 : 0);
  kept_.assign(widths_.size(), true);
  long long length = -1;
  for (size_t c = 0; c < widths_.size(); ++c) {
    if (value_lines > 0 && missing_cells_[c] == value_lines) {
      kept_[c] = false;
      result_.removed_columns.push_back(static_cast<int>(c) + 1);
    } else {
      length += widths_[c] + 1;
    }
  }
  // No column left (every cell empty): an output of bare line ends is no data file.
  if (length < 0 && !widths_.empty()) {
    result_.outcome = ConversionOutcome::Empty;
    return refuse(format_message(message(NO_COLUMN_MESSAGE), request_.input_path.c_str()));
  }
  if (length <= static_cast<long long>(LineReader::MAX_LENGTH)) return true;
  return refuse(format_message(message(WIDE_LINES_MESSAGE), static_cast<int>(std::min<long long>(length, 2000000000)),
                               static_cast<int>(LineReader::MAX_LENGTH)));
}

// Every cell right-aligned in a field as wide as the longest cell of its column.
bool SpreadsheetConverter::write(std::FILE* out) {
  if (!in_.rewind()) return refuse(input_open_message(request_.input_path, InputOpen::CannotOpen));
  line_ = 0;
  CellConverter converter(result_.input_delimiter, !output_is_csv_);
  std::string_view line;
  if (drop_first_) next_line(line);
  for (int k = 0; k < result_.lines_written && next_line(line); ++k) {
    if (!go_on(progress_, "writing", k + 1, result_.lines_written)) return refuse(message(STOPPED_MESSAGE));
    converter.convert(line, cells_);
    out_line_.clear();
    bool first = true;
    for (size_t c = 0; c < cells_.size(); ++c) {
      if (!kept_[c]) continue;
      if (!first) out_line_.push_back(result_.output_delimiter);
      first = false;
      std::string_view cell = cells_.cell(c);
      if (holds_no_value(cell, k)) cell = fill_text(c, k);
      out_line_.append(static_cast<size_t>(widths_[c]) - cell.size(), ' ');
      out_line_.append(cell);
    }
    out_line_.push_back('\n');
    if (std::fwrite(out_line_.data(), 1, out_line_.size(), out) != out_line_.size()) break;
  }
  return !in_.too_long();
}

ConversionResult SpreadsheetConverter::run() {
  diagnostics().clear();
  output_is_csv_ = ends_with_nocase(request_.output_path, "CSV");
  drop_first_ = !ends_with_nocase(request_.input_path, "TXT") && request_.first_line_headings && !output_is_csv_;
  if (!in_.open(request_.input_path)) {
    refuse(input_open_message(request_.input_path, in_.open_result()));
    return result_;
  }
  if (!choose_delimiter()) return result_;
  OutputFile out;
  if (!out.open(request_.output_path)) {
    refuse(format_message(message(62), request_.output_path.c_str()));
    return result_;
  }
  if (!measure()) return result_;
  if (result_.lines_written == 0) {
    refuse(format_message(message(EMPTY_INPUT_MESSAGE), request_.input_path.c_str()));
    result_.outcome = ConversionOutcome::Empty;
    return result_;
  }
  if (!result_.uneven.empty()) {
    refuse(format_message(message(208), request_.input_path.c_str(), result_.reference_cells));
    result_.outcome = ConversionOutcome::Uneven;
    return result_;
  }
  if (!check_width() || !write(out.get())) return result_;
  if (!out.commit()) {
    refuse(format_message(message(132), request_.output_path.c_str()));
    result_.outcome = ConversionOutcome::WriteFailed;
    return result_;
  }
  result_.outcome = ConversionOutcome::Converted;
  return result_;
}

}  // namespace

ConversionSettings& conversion_settings() { return program_state().part<ConversionSettings>(); }

void reset_conversion_settings() { conversion_settings() = ConversionSettings{}; }

bool check_conversion_entries(const ConversionRequest& request) {
  bool ok = true;
  if (request.input_path.empty()) {
    append_message(message(72));
    ok = false;
  } else if (const InputOpen check = check_input_file(request.input_path); check != InputOpen::Opened) {
    append_message(input_open_message(request.input_path, check));
    ok = false;
  }
  if (request.output_path.empty()) {
    append_message(message(73));
    ok = false;
  }
  return ok;
}

ConversionResult convert_spreadsheet_text(const ConversionRequest& request, Progress* progress) {
  SpreadsheetConverter converter(request, progress);
  return converter.run();
}

std::string uneven_lines_listing(const ConversionResult& result) {
  std::string text;
  // One line each, ended the way text files end their lines.
  const auto add_line = [&text](std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    text += line + "\n";
  };
  for (const UnevenLine& u : result.uneven) add_line(format_message(message(210), u.line, u.cells));
  const int listed = static_cast<int>(result.uneven.size());
  add_line(format_message(message(listed >= MAX_UNEVEN_LINES ? 211 : 212), listed));
  return text;
}

bool write_uneven_listing(const ConversionResult& result, const std::string& path) {
  const std::string text = uneven_lines_listing(result);
  FilePtr file = recreate_exclusive_file(path);
  const bool written = file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                       std::fclose(file.release()) == 0;
  if (!written) set_message(format_message(message(132), path.c_str()));
  return written;
}

std::string removed_columns_text(const ConversionResult& result) {
  if (result.removed_columns.empty()) return std::string();
  std::string columns;
  for (int c : result.removed_columns) columns += (columns.empty() ? "" : ", ") + std::to_string(c);
  return format_message(message(809), static_cast<int>(result.removed_columns.size()), columns.c_str());
}

}  // namespace kolm
