// The two number checks, check_number for settings and dialog entries and check_real /
// check_whole for data fields (no allocation), must accept the same texts and read the same values
// wherever both apply: trimmed, not blank, at most 39 characters, inside the range of the type.

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/fields.h"
#include "core/number_text.h"

namespace kolm {
namespace {

std::string random_text(std::mt19937& random, const std::string& alphabet) {
  std::uniform_int_distribution<size_t> length(1, 12), pick(0, alphabet.size() - 1);
  std::string text(length(random), ' ');
  for (char& c : text) c = alphabet[pick(random)];
  return text;
}

// Plain decimals take a shorter way than the full conversion: up to 16 digits with the point
// anywhere, both signs and zeros, the value must be the one strtod gives, to the bit.
TEST(NumberChecks, PlainDecimalsReadToTheBit) {
  std::mt19937 random(20261218);
  std::uniform_int_distribution<int> digit(0, 9), count(1, 16), coin(0, 1);
  for (int k = 0; k < 300000; ++k) {
    std::string text = coin(random) != 0 ? "-" : "";
    const int digits = count(random);
    const int point = std::uniform_int_distribution<int>(-1, digits)(random);
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    if (point == digits) text += '.';
    std::string_view field = text;
    double value = 1;
    ASSERT_EQ(check_real(field, value), NumberCheck::Good) << text;
    const double expected = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << " " << value << " " << expected;
  }
}

TEST(NumberChecks, AgreeOnTextsBothAccept) {
  std::mt19937 random(20261216);
  const std::string reals = "0123456789.+-eE1x";
  for (int k = 0; k < 200000; ++k) {
    const std::string text = random_text(random, reals);
    errno = 0;
    const double expected = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE || text.front() == ' ' || text.back() == ' ') continue;
    std::string entry = text;
    const bool entry_ok = check_number(entry, true, 0, 0) == STATUS_OK;
    std::string_view field = text;
    double value = -1;
    const bool field_ok = check_real(field, value) == NumberCheck::Good;
    ASSERT_EQ(entry_ok, field_ok) << text;
    if (field_ok) {
      ASSERT_EQ(value, expected) << text;
    }
  }
  const std::string wholes = "0123456789+-x";
  for (int k = 0; k < 200000; ++k) {
    const std::string text = random_text(random, wholes);
    errno = 0;
    const long expected = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || expected > INT32_MAX || expected < INT32_MIN) continue;
    std::string entry = text;
    const bool entry_ok = check_number(entry, false, 0, 0) == STATUS_OK;
    std::string_view field = text;
    std::int32_t value = -1;
    const bool field_ok = check_whole(field, value) == NumberCheck::Good;
    ASSERT_EQ(entry_ok, field_ok) << text;
    if (field_ok) {
      ASSERT_EQ(value, expected) << text;
    }
  }
}

}  // namespace
}  // namespace kolm
