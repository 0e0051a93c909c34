#include "core/message_conversions.h"

#include "core/string_table.h"

namespace kolm {

// Written at build time from the English message texts (see resources/CMakeLists.txt).
extern const char* const EXPECTED_MESSAGE_CONVERSIONS[MESSAGE_COUNT];

namespace {

// A list of conversions as a message box can show it: blank-separated, cut when very long.
std::string shown(std::string_view conversions) {
  if (conversions.empty()) return "none";
  std::string out;
  for (size_t i = 0; i < conversions.size() && out.size() < 48; ++i) {
    if (conversions[i] == '%' && i > 0) out += ' ';
    out += conversions[i];
  }
  if (out.size() >= 48) out += " ...";
  return out;
}

}  // namespace

std::string_view expected_conversions(int n) {
  if (n < 0 || n >= MESSAGE_COUNT) return {};
  return EXPECTED_MESSAGE_CONVERSIONS[n];
}

bool check_conversions(const char* texts, const std::vector<std::uint32_t>& positions, int count,
                       std::string& error) {
  std::string found;
  for (int n = 0; n < count && static_cast<size_t>(n) < positions.size(); ++n) {
    found.clear();
    const char* text = texts + positions[static_cast<size_t>(n)];
    if (!append_conversions(text, found)) {
      error = "message " + std::to_string(n) + " holds a \"%\" that starts no placeholder";
      return false;
    }
    const std::string_view expected = expected_conversions(n);
    if (found != expected) {
      error = "message " + std::to_string(n) + " has the placeholders " + shown(found) + " where the program passes " +
              shown(expected);
      return false;
    }
  }
  return true;
}

}  // namespace kolm
