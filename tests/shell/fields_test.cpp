/*
 * Runs the two field splitters, the number check and the text trimmer on short literal texts and
 * compares the returned value, the status and the rewritten arguments with what is expected. The
 * splitter and number rows each go through one loop, so a new case is usually one more row. The
 * status and the fields come back through reference arguments, which is why the checks look at
 * them after the call and not just at the result.
 */
#include "core/fields.h"

#include <gtest/gtest.h>

#include "core/shell_state.h"

namespace kolm {
namespace {

// The field count is not stored, because the loop takes it from the size of the expected list.
struct SplitCase {
  const char* line;
  int delimiter;
  std::vector<std::string> expected;
  int status;
};

TEST(SplitFields, TableOfLines) {
  const SplitCase cases[] = {
      {"A,,B", ',', {"A", "B"}, 0},
      {"X \"two words\" Y # note", ' ', {"X", "two words", "Y"}, 0},
      {"1,2, ", ',', {"1", "2", " "}, 0},
      {"A ,B", ',', {"A ", "B"}, 0},
      {"  ", ' ', {}, 0},
      {"a\tb", ' ', {"a", "b"}, 0},
      {"\"\" x", ' ', {"", "x"}, 0},
      {"\"open quote", ' ', {"open quote"}, ODD_QUOTES_STATUS},
      {"\"a#b\" c # note", ' ', {"a#b", "c"}, 0},           // '#' inside quotes is text
      {"\"say \"\"hi\"\"\" x", ' ', {"say \"hi\"", "x"}, 0},  // "" inside quotes is one quote
      {"\"\"\"\" \"\"", ' ', {"\"", ""}, 0},
      {"\"a\tb\"\tc", ' ', {"a\tb", "c"}, 0},                // a tab inside quotes is text
      {"\"a,b\",\"c\"\"\",d", ',', {"a,b", "c\"", "d"}, 0},
      {"one two", NO_DELIMITER, {"one two"}, 0},
      {"\"q 1\" \"q 2\"", NO_DELIMITER, {"q 1", "q 2"}, 0},
      {"a;b\r\n", ';', {"a", "b"}, 0},
  };
  for (const SplitCase& c : cases) {
    // Status starts at 0 for each row, so the code left by the open-quote row cannot carry over to
    // the next.
    int status = 0;
    std::vector<std::string> fields;
    int n = split_fields(c.line, 1000, c.delimiter, status, fields);
    EXPECT_EQ(n, static_cast<int>(c.expected.size())) << c.line;
    EXPECT_EQ(fields, c.expected) << c.line;
    EXPECT_EQ(status, c.status) << c.line;
  }
}

TEST(SplitFields, StopsAtMaxFields) {
  int status = 0;
  std::vector<std::string> fields;
  // With a limit of 2 the rest of the line is dropped, not joined to the second field.
  EXPECT_EQ(split_fields("k v rest of line", 2, ' ', status, fields), 2);
  EXPECT_EQ(fields, (std::vector<std::string>{"k", "v"}));
  std::string many;
  // The text needs at least MAX_FIELDS fields for the cap to stop the split; it has 1001, so a
  // larger constant needs a longer loop.
  for (int i = 0; i < 1001; ++i) many += "x,";
  EXPECT_EQ(split_fields(many, 5000, ',', status, fields), MAX_FIELDS);
}

TEST(SplitFieldsKeepQuotes, KeepsQuotesTabsAndHash) {
  int status = 0;
  std::vector<std::string> fields;
  EXPECT_EQ(split_fields_keep_quotes("\"a,b\",c\td", ',', ',', status, false, fields), 2);
  // The quoted comma does not split, and the quote marks stay in the field.
  EXPECT_EQ(fields, (std::vector<std::string>{"\"a,b\"", "c\td"}));
  EXPECT_EQ(split_fields_keep_quotes("a\tb\t ", 10, '\t', status, false, fields), 3);
  EXPECT_EQ(fields.back(), " ");
  // The fifth argument alone decides here: true turns the '#' into a result of -1, false gives one
  // field.
  EXPECT_EQ(split_fields_keep_quotes("x,#y", 10, ',', status, true, fields), -1);
  EXPECT_EQ(split_fields_keep_quotes("x,#y", 10, ',', status, false, fields), 1);
}

TEST(CheckNumber, TableOfTexts) {
  // A min and max of 0 and 0 set no range, as 12 and -9999. pass with them, while 1 to 100 refuses
  // 101.
  struct Case {
    const char* text;
    bool real;
    double min, max;
    Status expected;
    const char* after;
  } cases[] = {
      {"  12  ", false, 0, 0, STATUS_OK, "12"},
      {"   ", false, 0, 0, 0, "   "},
      {"", false, 0, 0, STATUS_BAD_NUMBER, ""},
      {"1 2", false, 0, 0, STATUS_BAD_NUMBER, "1 2"},
      {"101", false, 1, 100, STATUS_BAD_NUMBER, "101"},
      {"0", false, 0, 0, STATUS_OK, "0"},
      {"1-2", false, 1, 1, STATUS_OK, "1-2"},
      {"-9999.", true, 0, 0, STATUS_OK, "-9999."},
      {"1.5", false, 0, 0, STATUS_BAD_NUMBER, "1.5"},
      {"7.9", true, 2, 100, STATUS_OK, "7.9"},
      {"1e3", true, 2, 100, STATUS_BAD_NUMBER, "1e3"},
      {"1234567890123456789012345678901234567890", true, 0, 0, STATUS_BAD_NUMBER, nullptr},
  };
  for (const Case& c : cases) {
    // The check may rewrite its text, as "  12  " becomes "12", so it gets a copy of the row's.
    std::string text = c.text;
    EXPECT_EQ(check_number(text, c.real, c.min, c.max), c.expected) << c.text;
    // A null here means the row makes no claim about the text left behind.
    if (c.after) {
      EXPECT_EQ(text, c.after) << c.text;
    }
  }
}

TEST(TrimText, BlanksAndUnderscores) {
  std::string t = "  a b  ";
  // Outer blanks go in both modes; the flag turns the inner blank into an underscore.
  EXPECT_EQ(trim_text(t, false), "a b");
  EXPECT_EQ(trim_text(t, true), "a_b");
}

}  // namespace
}  // namespace kolm
