#include "datasets/data_text_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/diagnostics.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/input_guard.h"
#include "datasets/report.h"
#include "platform/byte_io.h"
#include "platform/output_file.h"

namespace kolm {
namespace {

constexpr size_t FLUSH_AT = size_t{1} << 20;  // bytes gathered before one write to the file

// An ID is quoted when asked, and also when it would not read back as one field: empty (blanks
// alone never make a field), or holding a blank or the delimiter.
bool needs_quotes(std::string_view text, char delimiter) {
  if (text.empty()) return true;
  return text.find(' ') != std::string_view::npos || text.find(delimiter) != std::string_view::npos;
}

constexpr double POWERS_OF_TEN[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The common case of fixed notation without the general conversion: the value scaled to whole
// units of its last decimal, rounded. The product carries an error below 1e-6 of a unit while it
// stays under 1e9 units, so away from a tie its rounding is that of the exact binary value, as
// printf rounds it. Returns the length written, or 0 to leave the value to the general conversion.
size_t fixed_fast(double value, int decimals, char* out) {
  if (decimals < 0 || decimals > 9) return 0;
  const double scaled = std::fabs(value) * POWERS_OF_TEN[decimals];
  if (!(scaled < 1e9)) return 0;  // also NaN
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-6) return 0;
  auto units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  char reversed[24];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0 || n <= decimals);  // at least one digit before the point
  size_t length = 0;
  if (std::signbit(value)) out[length++] = '-';
  while (n > 0) {
    if (n == decimals) out[length++] = '.';
    out[length++] = reversed[--n];
  }
  return length;
}

// Appends to a buffer that is handed to the file in large pieces. Numbers are formatted without a
// format string per value, rounded as printf rounds them.
class TextBuffer {
 public:
  explicit TextBuffer(std::FILE* out) : out_(out) { text_.reserve(FLUSH_AT + 4096); }

  void right(std::string_view piece, int width) {
    if (static_cast<int>(piece.size()) < width) text_.append(static_cast<size_t>(width) - piece.size(), ' ');
    text_.append(piece);
  }
  void left(std::string_view piece, int width) {
    text_.append(piece);
    if (static_cast<int>(piece.size()) < width) text_.append(static_cast<size_t>(width) - piece.size(), ' ');
  }
  void whole(long long value, int width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    right(std::string_view(digits, static_cast<size_t>(end - digits)), width);
  }
  void fixed(double value, int decimals, int width) {
    char digits[FIXED_TEXT_SIZE];
    const size_t n = format_fixed(value, decimals, digits);
    if (n > 0) right(std::string_view(digits, n), width);
    else right(format_text("%.*f", decimals, value), width);  // more decimals than the buffer holds
  }
  void put(char c) { text_.push_back(c); }
  // A double quote or a '#' in an ID (possible in fixed columns) would not read back from a
  // delimited line, where quotes group and '#' ends the text: they become ' and _.
  std::string_view writable_id(std::string_view text) {
    if (text.find_first_of("\"#") == std::string_view::npos) return text;
    id_.assign(text);
    for (char& c : id_) {
      if (c == '"') c = '\'';
      else if (c == '#') c = '_';
    }
    return id_;
  }
  // The last delimiter of a line becomes its end.
  void end_line() {
    if (!text_.empty()) text_.back() = '\n';
  }
  bool maybe_flush() { return text_.size() < FLUSH_AT || flush(); }
  bool flush() {
    const bool ok = std::fwrite(text_.data(), 1, text_.size(), out_) == text_.size();
    text_.clear();
    return ok;
  }

 private:
  std::FILE* out_;
  std::string text_;
  std::string id_;
};

struct Codes {
  double missing_real;
  double invalid_real;
  std::int32_t missing_int;
  std::int32_t invalid_int;
  long long written;  // the data set's missing code
};

void write_value(TextBuffer& out, const Variable& v, const unsigned char* at, char delimiter, bool quote_ids,
                 const Codes& codes) {
  switch (v.kind) {
    case QUANTITATIVE: {
      const double x = get_le_double(at);
      if (x == codes.missing_real || x == codes.invalid_real) {
        out.whole(codes.written, v.display_width);
      } else if (v.decimals != 0) {
        out.fixed(x, v.decimals, v.int_digits + v.decimals + 1);
      } else {
        out.fixed(x, 0, v.int_digits);
      }
      break;
    }
    case COUNT: {
      const std::int32_t k = get_le32(at);
      const bool valid = k != codes.missing_int && k != codes.invalid_int;
      out.whole(valid ? k : codes.written, v.display_width);
      break;
    }
    case CATEGORIAL: {
      const std::int32_t c = get_le32(at);
      if (c >= 0 && static_cast<size_t>(c) < v.category_codes.size()) {
        const std::string& code = v.category_codes[static_cast<size_t>(c)];
        if (needs_quotes(code, delimiter)) {  // a code made from a label may hold a blank
          out.left(std::string_view(), v.display_width - static_cast<int>(code.size()) - 2);
          out.put('"');
          out.left(code, 0);
          out.put('"');
        } else {
          out.right(code, v.display_width);
        }
      } else {
        out.whole(codes.written, v.display_width);
      }
      break;
    }
    default: {
      const size_t slot = static_cast<size_t>(v.width) + 1;
      const char* chars = reinterpret_cast<const char*>(at);
      const std::string_view text = out.writable_id(trim_blanks(std::string_view(chars, strnlen(chars, slot))));
      if (quote_ids || needs_quotes(text, delimiter)) {
        out.put('"');
        out.left(text, 0);
        out.put('"');
        out.left(std::string_view(), v.display_width - static_cast<int>(text.size()));
      } else {
        out.left(text, v.display_width);
      }
      break;
    }
  }
  out.put(delimiter);
}

}  // namespace

size_t format_fixed(double value, int decimals, char* out) {
  if (const size_t n = fixed_fast(value, decimals, out); n > 0) return n;
  const auto result = std::to_chars(out, out + FIXED_TEXT_SIZE, value, std::chars_format::fixed, decimals);
  return result.ec == std::errc() ? static_cast<size_t>(result.ptr - out) : 0;
}

void widen_for_missing_code(DataSet& set) {
  const int code_length = static_cast<int>(format_text("%d", static_cast<int>(set.missing_code)).size());
  for (Variable& v : set.vars) {
    if (v.n_missing + v.n_invalid == 0) continue;
    v.display_width = v.int_digits + v.decimals + (v.decimals != 0 ? 1 : 0);
    if (v.display_width >= code_length) continue;
    if (v.decimals != 0) {
      v.int_digits = code_length - v.decimals - 1;
    } else {
      v.int_digits = code_length;
    }
    v.display_width = code_length;
  }
  for (Variable& v : set.vars) {
    if (v.kind != QUANTITATIVE || v.decimals == 0) continue;
    v.value_format = format_text("%%%d.%df ", v.int_digits + v.decimals + 1, v.decimals);
    v.value_format_fine = format_text("%%%d.%df ", v.int_digits + v.decimals + 2, v.decimals + 1);
  }
}

bool write_data_lines(DataSet& set, const std::string& cache, std::FILE* out, int delimiter, Progress* progress) {
  const char d = static_cast<char>(delimiter == ',' || delimiter == ';' ? delimiter : ' ');
  widen_for_missing_code(set);
  CacheReader reader;
  if (!reader.open(cache, set.record_size)) {
    set_message(format_message(message(61), cache.c_str()));
    return false;
  }
  TextBuffer buffer(out);
  if (set.headings && !set.vars.empty()) {
    for (const Variable& v : set.vars) {
      buffer.put('"');
      buffer.left(v.short_name, 0);
      buffer.left("\",", 0);
    }
    buffer.end_line();
  }
  const Settings& s = shell().settings;
  const Codes codes{s.missing_value_code, s.invalid_value_code, s.missing_value_int, s.invalid_value_int,
                    static_cast<long long>(set.missing_code)};
  for (std::int32_t r = 0; r < set.n_units; ++r) {
    if (!go_on(progress, "writing", r, set.n_units)) {
      set_message(message(STOPPED_MESSAGE));
      return false;
    }
    const unsigned char* record = reader.next();
    if (record == nullptr) {
      set_message(format_message(message(534), cache.c_str()));
      return false;
    }
    for (size_t i = 0; i < set.vars.size(); ++i) {
      write_value(buffer, set.vars[i], record + set.value_offsets[i], d, set.quote_ids, codes);
    }
    buffer.end_line();
    if (!buffer.maybe_flush()) return false;
  }
  return buffer.flush();
}

bool write_data_text(DataSet& set, const std::string& cache, const std::string& output, int delimiter) {
  if (output_over_input(output, {&cache})) {
    report_failure(STATUS_FAIL);
    return false;
  }
  OutputFile file;
  if (!file.open(output)) {
    set_message(format_message(message(62), output.c_str()));
    report_failure(STATUS_FAIL);
    return false;
  }
  diagnostics().clear();
  const bool written = write_data_lines(set, cache, file.get(), delimiter);
  if (!written && !diagnostics().empty()) {  // the cache, not the output, failed
    report_failure(STATUS_FAIL);
    return false;
  }
  if (!written || !file.commit()) {
    set_message(format_message(message(62), output.c_str()));
    report_failure(STATUS_FAIL);
    return false;
  }
  return true;
}

}  // namespace kolm
