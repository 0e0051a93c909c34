#pragma once
// The number check of data fields, on a view and without allocation: the same rules as
// check_number (blanks trimmed, at most 39 characters, only digits, signs, and for reals '.', 'E'
// and 'e'), converted as the standard conversions read the text.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace kolm {

enum class NumberCheck { Good, Blank, Bad };

constexpr size_t MAX_NUMBER_TEXT = 39;

inline std::string_view trim_blanks(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  size_t last = text.size();
  while (last > first && text[last - 1] == ' ') --last;
  return text.substr(first, last - first);
}

// Where the check of a real found its first point and its first exponent letter (npos: none),
// so that the shape of the text needs no second scan.
struct RealMarks {
  size_t point = std::string_view::npos;
  size_t exponent = std::string_view::npos;
};

// text is trimmed in place. A real is converted as strtod reads it: the longest valid prefix, 0
// when there is none. Values outside the double range are bad. marks, when given, are set for a
// text that is not Blank or Bad.
//
// A plain decimal ("-123.45": an optional minus, at most 15 digits, at most one point) is read in
// the same scan that checks it, by one division of two exactly represented numbers, which rounds
// as the full conversion does; any other text goes to the full conversion.
inline NumberCheck check_real(std::string_view& text, double& value, RealMarks* marks = nullptr) {
  static constexpr double TENS[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  text = trim_blanks(text);
  if (text.empty()) return NumberCheck::Blank;
  if (text.size() > MAX_NUMBER_TEXT) return NumberCheck::Bad;
  RealMarks found;
  std::uint64_t mantissa = 0;  // wraps harmlessly past 19 digits: then the text is not plain
  int digit_count = 0;
  int decimals = 0;
  bool plain = true;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    const auto digit = static_cast<unsigned>(c - '0');
    if (digit <= 9) {
      mantissa = mantissa * 10 + digit;
      ++digit_count;
      decimals += found.point != std::string_view::npos ? 1 : 0;
    } else if (c == '.') {
      if (found.point == std::string_view::npos) found.point = k;
      else plain = false;
    } else if (c == 'E' || c == 'e') {
      if (found.exponent == std::string_view::npos) found.exponent = k;
      plain = false;
    } else if (c == '-') {
      plain = plain && k == 0;
    } else if (c == '+') {
      plain = false;
    } else {
      return NumberCheck::Bad;
    }
  }
  if (marks != nullptr) *marks = found;
  if (plain && digit_count > 0 && digit_count <= 15) {
    const double magnitude = static_cast<double>(mantissa) / TENS[decimals];
    value = text[0] == '-' ? -magnitude : magnitude;
    return NumberCheck::Good;
  }
  std::string_view digits = text;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
      value = 0.0;
      return NumberCheck::Good;
    }
  }
  value = 0.0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec == std::errc::result_out_of_range) return NumberCheck::Bad;
  if (result.ec != std::errc()) value = 0.0;
  return NumberCheck::Good;
}

// A whole number converted as strtol reads it (sign, then digits, stopping at the first other
// character). Values outside the 32-bit range are bad.
inline NumberCheck check_whole(std::string_view& text, std::int32_t& value) {
  text = trim_blanks(text);
  if (text.empty()) return NumberCheck::Blank;
  if (text.size() > MAX_NUMBER_TEXT) return NumberCheck::Bad;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-')) return NumberCheck::Bad;
  }
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 2147483648LL) return NumberCheck::Bad;
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > INT32_MAX) return NumberCheck::Bad;
  value = static_cast<std::int32_t>(signed_value);
  return NumberCheck::Good;
}

// The leading real number of text as strtod reads it in the "C" locale, whatever the process's
// locale: optional white space and sign, then the longest number in '.' notation (or inf, nan);
// 0 when none comes first. Out of range: HUGE_VAL with its sign, or 0 for a tiny value. Files,
// conditions and settings are read with it, so a decimal-comma locale never changes a number.
inline double read_real(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;  // "+-1": no number
  double value = 0.0;
  const char* first = text.data() + i;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    const std::string_view number(first, static_cast<size_t>(end - first));
    const size_t e = number.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

// Whether the whole of text is one real number in "C" notation (optional sign, no blanks), read
// into value; false also out of the double range.
inline bool read_whole_real(std::string_view text, double& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (negative) value = -value;
  return true;
}

// The leading whole number as atol reads it: optional blanks and sign, then digits; 0 when no
// digit comes first. Saturates instead of overflowing.
inline std::int64_t leading_whole(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (magnitude < (INT64_C(1) << 40)) magnitude = magnitude * 10 + (text[i] - '0');
  }
  return negative ? -magnitude : magnitude;
}

// The shape of a real's text in fixed notation: the width of its integer part (sign included) and
// the decimals that keep every digit the text has. A text with an exponent is counted as the
// number it stands for: "2.5E-3" needs 4 decimals and one integer place ("0.0025"), "1.5e3" none
// and four, "5e40" 41 places. Without an exponent: the characters before the point and after it.
// text is trimmed, as check_real leaves it; no allocation.
constexpr int MOST_DECIMALS_NEEDED = 350;  // beyond every digit a double can be told apart by

inline void fixed_shape(std::string_view text, const RealMarks& marks, int& int_width, int& decimals) {
  const size_t point = marks.point;
  if (marks.exponent == std::string_view::npos) {
    int_width = static_cast<int>(point == std::string_view::npos ? text.size() : point);
    decimals = point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
    return;
  }
  // The mantissa as the standard conversion reads it: sign, digits, point, digits.
  size_t i = 0;
  const bool sign = i < text.size() && (text[i] == '+' || text[i] == '-');
  if (sign) ++i;
  int whole_digits = 0;
  int fraction_digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++whole_digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++fraction_digits;
  }
  // An exponent counts only after a digit and when it is whole ("1e" and "1e+" are read as 1).
  long exponent = 0;
  if (whole_digits + fraction_digits > 0 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    bool negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) {
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
      }
      if (negative) exponent = -exponent;
    }
  }
  const long places = static_cast<long>(fraction_digits) - exponent;
  decimals = static_cast<int>(places < 0 ? 0 : (places > MOST_DECIMALS_NEEDED ? MOST_DECIMALS_NEEDED : places));
  const long whole = static_cast<long>(whole_digits) + exponent;
  int_width = static_cast<int>(whole < 1 ? 1 : (whole > MOST_DECIMALS_NEEDED ? MOST_DECIMALS_NEEDED : whole)) +
              (sign && text[0] == '-' ? 1 : 0);
}

inline void fixed_shape(std::string_view text, int& int_width, int& decimals) {
  fixed_shape(text, RealMarks{text.find('.'), text.find_first_of("eE")}, int_width, decimals);
}

}  // namespace kolm
