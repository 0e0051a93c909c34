#include "datasets/data_text_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/diagnostics.h"
#include "core/number_text.h"
#include "core/quoted_text.h"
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
constexpr int VALUE_CLASH_MESSAGE = 897;  // variable number, long name, value, missing code
constexpr int CODE_CLASH_MESSAGE = 898;   // variable number, long name, category code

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
  void put(char c) { text_.push_back(c); }
  // text between double quotes, its quotes doubled (the rule every reader shares).
  void quoted(std::string_view text) {
    text_.push_back('"');
    for (char c : text) {
      if (c == '"') text_.push_back('"');
      text_.push_back(c == '\n' || c == '\r' ? ' ' : c);
    }
    text_.push_back('"');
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
};

// A real as the reader takes it back: fixed with the variable's decimals, which keep every digit
// its text had, unless that is longer than a number the reader accepts (5e40 has 41 digits, 1e-60
// 62 characters). Then the same digits with an exponent (1.000e-60 for 1e-60 with 63 decimals),
// which the reader counts as the same decimals, or, failing that, the shortest text that is the
// same double. Into out (FIXED_TEXT_SIZE).
size_t real_text(double value, int decimals, char* out) {
  const size_t n = format_fixed(value, decimals, out);
  if (n > 0 && n <= MAX_NUMBER_TEXT) return n;
  char* const end = out + FIXED_TEXT_SIZE;
  if (value == 0) {  // no digit but zeros: the exponent alone carries the decimals ("0e-60")
    size_t length = 0;
    if (std::signbit(value)) out[length++] = '-';
    out[length++] = '0';
    out[length++] = 'e';
    out[length++] = '-';
    return static_cast<size_t>(std::to_chars(out + length, end, decimals).ptr - out);
  }
  if (std::isfinite(value)) {
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int digits = decimals + exponent;  // after the mantissa's point
      if (digits < 0 || digits > static_cast<int>(MAX_NUMBER_TEXT)) break;
      const auto r = std::to_chars(out, end, value, std::chars_format::scientific, digits);
      if (r.ec != std::errc()) break;
      const size_t length = static_cast<size_t>(r.ptr - out);
      // Rounding may carry into the next power of ten (9.996 -> 1.00e+01): count from the text.
      const char* e = static_cast<const char*>(std::memchr(out, 'e', length));
      if (e == nullptr) break;
      int written = 0;
      std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, written);
      if (written != exponent) {
        exponent = written;
        continue;
      }
      if (length <= MAX_NUMBER_TEXT) return length;
      break;
    }
  }
  return static_cast<size_t>(std::to_chars(out, end, value).ptr - out);
}

// What is known of each variable before the lines are written: which category codes need quotes
// and which one, if any, is the missing code's own text (its missing values would load back as it).
struct VariablePlan {
  std::vector<unsigned char> quote_code;
  int code_like_missing = -1;
};

struct Codes {
  double missing_real;
  double invalid_real;
  std::int32_t missing_int;
  std::int32_t invalid_int;
  long long written;  // the data set's missing code
  bool refuse_clash;  // a valid value written as the missing code fails the writing
};

// What made the writing stop: a valid value that would load back as missing.
struct Clash {
  size_t variable = 0;
  std::string value;
  bool category = false;
};

// Writes one value followed by the delimiter. False when refused: the value is valid but would
// read back as the missing code (clash says which), or a missing value would read back as a
// category.
bool write_value(TextBuffer& out, const Variable& v, const VariablePlan& plan, const unsigned char* at,
                 char delimiter, bool quote_ids, const Codes& codes, Clash& clash) {
  switch (v.kind) {
    case QUANTITATIVE: {
      const double x = get_le_double(at);
      if (x == codes.missing_real || x == codes.invalid_real) {
        out.whole(codes.written, v.display_width);
        break;
      }
      char digits[FIXED_TEXT_SIZE];
      const size_t n = real_text(x, v.decimals, digits);
      const std::string_view text(digits, n);
      // Only a value within rounding of the code can be read back as it.
      if (codes.refuse_clash && std::fabs(x - static_cast<double>(codes.written)) <= 0.5) {
        double back = 0;
        std::from_chars(digits, digits + n, back);
        if (back == static_cast<double>(codes.written)) {
          clash.value.assign(text);
          return false;
        }
      }
      out.right(text, v.decimals != 0 ? v.int_digits + v.decimals + 1 : v.int_digits);
      break;
    }
    case COUNT: {
      const std::int32_t k = get_le32(at);
      const bool valid = k != codes.missing_int && k != codes.invalid_int;
      if (valid && codes.refuse_clash && k == codes.written) {
        clash.value = std::to_string(k);
        return false;
      }
      out.whole(valid ? k : codes.written, v.display_width);
      break;
    }
    case CATEGORIAL: {
      const std::int32_t c = get_le32(at);
      if (c >= 0 && static_cast<size_t>(c) < v.category_codes.size()) {
        const std::string& code = v.category_codes[static_cast<size_t>(c)];
        if (plan.quote_code[static_cast<size_t>(c)] != 0) {  // a code made from a label may hold a blank
          out.left(std::string_view(), v.display_width - static_cast<int>(code.size()) - 2);
          out.quoted(code);
        } else {
          out.right(code, v.display_width);
        }
      } else {
        if (codes.refuse_clash && plan.code_like_missing >= 0) {
          clash.value = v.category_codes[static_cast<size_t>(plan.code_like_missing)];
          clash.category = true;
          return false;
        }
        out.whole(codes.written, v.display_width);
      }
      break;
    }
    default: {
      const size_t slot = static_cast<size_t>(v.width) + 1;
      const char* chars = reinterpret_cast<const char*>(at);
      const std::string_view text = trim_blanks(std::string_view(chars, strnlen(chars, slot)));
      // IDs with a blank have always been quoted, also where the delimiter is not a blank.
      if (quote_ids || needs_quotes(text, delimiter) || text.find(' ') != std::string_view::npos) {
        out.quoted(text);
        out.left(std::string_view(), v.display_width - static_cast<int>(text.size()));
      } else {
        out.left(text, v.display_width);
      }
      break;
    }
  }
  out.put(delimiter);
  return true;
}

std::vector<VariablePlan> plan_variables(const DataSet& set, char delimiter) {
  std::vector<VariablePlan> plans(set.vars.size());
  const std::string code_text = std::to_string(set.missing_code);
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const Variable& v = set.vars[i];
    if (v.kind != CATEGORIAL) continue;
    for (size_t c = 0; c < v.category_codes.size(); ++c) {
      const std::string& code = v.category_codes[c];
      plans[i].quote_code.push_back(needs_quotes(code, delimiter) || code.find(' ') != std::string::npos ? 1 : 0);
      if (plans[i].code_like_missing < 0 && same_text_nocase(v.category_codes[c], code_text)) {
        plans[i].code_like_missing = static_cast<int>(c);
      }
    }
  }
  return plans;
}

std::string clash_text(const DataSet& set, const Clash& clash) {
  const Variable& v = set.vars[clash.variable];
  const int number = static_cast<int>(clash.variable) + 1;
  if (clash.category) return format_message(message(CODE_CLASH_MESSAGE), number, v.long_name.c_str(), clash.value.c_str());
  return format_message(message(VALUE_CLASH_MESSAGE), number, v.long_name.c_str(), clash.value.c_str(),
                        static_cast<int>(set.missing_code));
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

bool write_data_lines(DataSet& set, const std::string& cache, std::FILE* out, int delimiter, Progress* progress,
                      CodeClash clash_rule) {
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
      buffer.quoted(v.short_name);
      buffer.put(',');
    }
    buffer.end_line();
  }
  const Settings& s = shell().settings;
  const Codes codes{s.missing_value_code, s.invalid_value_code, s.missing_value_int, s.invalid_value_int,
                    static_cast<long long>(set.missing_code), clash_rule == CodeClash::Refuse};
  const std::vector<VariablePlan> plans = plan_variables(set, d);
  Clash clash;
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
      if (!write_value(buffer, set.vars[i], plans[i], record + set.value_offsets[i], d, set.quote_ids, codes, clash)) {
        clash.variable = i;
        set_message(clash_text(set, clash));
        return false;
      }
    }
    buffer.end_line();
    if (!buffer.maybe_flush()) return false;
  }
  return buffer.flush();
}

bool write_data_text(DataSet& set, const std::string& cache, const std::string& output, int delimiter,
                     CodeClash clash_rule) {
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
  const bool written = write_data_lines(set, cache, file.get(), delimiter, nullptr, clash_rule);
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
