// Input shown on a terminal: control characters (C0, DEL, C1 in UTF-8, stray bytes) escaped,
// everything else (accents, other scripts, tabs, line breaks of a message) left as it is.

#include "core/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kolm {
namespace {

TEST(ShownText, ControlCharactersAreEscapedAndTextStays) {
  struct Case {
    std::string in;
    std::string message;  // keep_line_breaks
    std::string value;    // a single value
  };
  const Case cases[] = {
      {"plain text", "plain text", "plain text"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07", "\\x1b]0;title\\x07"},
      {"\x1b[31mred", "\\x1b[31mred", "\\x1b[31mred"},
      {"a\tb\nc\rd", "a\tb\nc\\x0dd", "a\tb\\x0ac\\x0dd"},
      {std::string("nul\0x", 5), "nul\\x00x", "nul\\x00x"},
      {"del\x7f", "del\\x7f", "del\\x7f"},
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J", "\\xc2\\x9b2J"},              // CSI written in UTF-8
      {"\x9b" "2J", "\\x9b2J", "\\x9b2J"},                            // a lone 8-bit CSI
      {"citt\xc3\xa0 \xe2\x82\xac \xf0\x9f\x98\x80", "citt\xc3\xa0 \xe2\x82\xac \xf0\x9f\x98\x80",
       "citt\xc3\xa0 \xe2\x82\xac \xf0\x9f\x98\x80"},                 // accents, euro, emoji
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp", "\xc2\xa0nbsp"},               // U+00A0 is no control
      {"cut \xe2\x82", "cut \\xe2\\x82", "cut \\xe2\\x82"},          // a sequence cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(escape_controls(c.in), c.message);
    EXPECT_EQ(escape_controls(c.in, false), c.value);
  }
}

}  // namespace
}  // namespace kolm
