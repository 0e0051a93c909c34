// The quoting rule shared by every text file the package writes: what quote_text and
// quote_if_needed write, the tokenizer of parameter files and the splitter of data records read
// back as the same texts, whatever they hold.

#include "core/quoted_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/field_splitter.h"
#include "core/fields.h"

namespace kolm {
namespace {

const std::vector<std::string> AWKWARD = {
    "plain",
    "",
    "two words",
    "Agrees with \"more parks\"",
    "\"",
    "\"\"",
    "ends in a quote\"",
    "Rooms # incl. kitchen",
    "#1",
    "'#1'",
    "Shop 4, north",
    "a;b",
    "tab\there",
    "Citt\xc3\xa0 Gr\xc3\xb6\xc3\x9f" "e",  // UTF-8
    "Citt\xe0 \xe8",                         // Latin-1
    " padded ",
};

// A line of the texts as a writer puts them: each quoted when it needs it, then split back.
std::vector<std::string> through_line(const std::vector<std::string>& texts, int delimiter, bool data_record) {
  std::string line;
  for (const std::string& t : texts) {
    if (!line.empty()) line += static_cast<char>(delimiter);
    // Data writers quote what needs it; " padded " keeps its blanks only between quotes.
    line += data_record ? quote_if_needed(t, delimiter) : quote_text(t);
  }
  line += " # a comment \"with a quote";
  std::vector<std::string_view> views;
  if (data_record) {
    split_record(line.data(), line.size(), 1000, delimiter, views);
  } else {
    int status = 0;
    split_fields_inplace(line.data(), line.size(), 1000, delimiter, status, views);
    EXPECT_EQ(status, 0) << line;
  }
  return std::vector<std::string>(views.begin(), views.end());
}

TEST(QuotedText, EveryTextReadsBackAsOneField) {
  // Leading and trailing blanks of an unquoted data field are padding; quoted ones are kept.
  for (int delimiter : {' ', ',', ';'}) {
    SCOPED_TRACE(std::string("delimiter '") + static_cast<char>(delimiter) + "'");
    EXPECT_EQ(through_line(AWKWARD, delimiter, true), AWKWARD);
  }
  EXPECT_EQ(through_line(AWKWARD, ' ', false), AWKWARD);  // parameter and project files
}

TEST(QuotedText, WhatIsWritten) {
  const struct {
    const char* text;
    const char* quoted;
    bool needs_blank, needs_comma;
  } cases[] = {
      {"Agrees with \"more parks\"", "\"Agrees with \"\"more parks\"\"\"", true, true},
      {"No#", "\"No#\"", true, true},
      {"a,b", "\"a,b\"", false, true},
      {"abc", "\"abc\"", false, false},
      {"two words", "\"two words\"", true, false},  // blanks inside a comma field are kept
      {" lead", "\" lead\"", true, true},           // but not in front of it
      {"", "\"\"", true, true},
      {"two\nlines", "\"two lines\"", true, true},  // a line end cannot stand in a line
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_text(c.text), c.quoted) << c.text;
    EXPECT_EQ(needs_quotes(c.text, ' '), c.needs_blank) << c.text;
    EXPECT_EQ(needs_quotes(c.text, ','), c.needs_comma) << c.text;
    if (std::string(c.text).find('\n') == std::string::npos) {
      EXPECT_EQ(unquote_text(c.quoted), c.text);
    }
  }
  EXPECT_EQ(quote_if_needed("abc", ' '), "abc");
  EXPECT_EQ(unquote_text("bare"), "bare");
}

TEST(QuotedText, CommentsStartOutsideQuotes) {
  EXPECT_EQ(comment_start("VARIABLE \"Rooms # incl.\" COUNT # the note"), 31u);
  EXPECT_EQ(comment_start("VAL \"a\"\"#\" \"b\""), std::string_view::npos);
  EXPECT_EQ(comment_start("# whole line"), 0u);
  // Every line holding something becomes a comment; blank lines stay blank.
  EXPECT_EQ(comment_lines("# made from x\n#  < A2 > 5\nAND A3 > 0 >\r\n\n"), "# made from x\n#  < A2 > 5\n# AND A3 > 0 >\n\n");
  EXPECT_EQ(comment_lines("one\rtwo"), "# one\n# two\n");
  EXPECT_EQ(comment_lines(""), "");
}

}  // namespace
}  // namespace kolm
