// The viewer's strings file and command line.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "viewer/viewer_strings.h"

namespace ventrik {
namespace {

using kolm::test::TempDir;

// Checks how the viewer cuts a line into fields, reads its command line, loads its messages in one
// of two languages and fills their placeholders. The loading tests use a small file written to a
// temporary folder, where each broken case can be built, and then the strings file from the
// resources folder, found relative to the fixtures. That second check guards the message numbers
// the viewer relies on.
std::string source_strings_file() { return std::string(KOLM_FIXTURES) + "/../../resources/viewer/VNTSTR.TXT"; }

// A hash ends the line even inside quotes, and the text before it is kept with its trailing space,
// as in "open ". Fields past max are dropped, so a limit of 2 returns a number and its message and
// ignores the rest.
TEST(ViewerLineSplit, FollowsTheQuoteHashAndTabRules) {
  struct Case {
    const char* line;
    int max;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a  b c", 4, {"a", "b", "c"}},
      {"\"two words\" next", 4, {"two words", "next"}},
      {"x \"open # cut\" y", 4, {"x", "open "}},
      {"x # y", 4, {"x"}},
      {"\ta\tb c", 4, {"a\tb", "c"}},  // a tab starts no field but stays inside one
      {"1 2 3 4 5 6", 4, {"1", "2", "3", "4"}},
      {"12 \"Names\" ignored", 2, {"12", "Names"}},
      {"", 4, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_line(c.line, c.max), c.fields) << c.line;
}

// The folder is the program path up to and including its last slash. A bare "ventrik" gives an
// empty folder, and the strings file is then looked for under its plain name.
TEST(ViewerCommandLine, GivesFolderPlaneFileAndLanguage) {
  CommandLine none = parse_command_line({"/opt/kolm/ventrik"});
  EXPECT_EQ(none.program_dir, "/opt/kolm/");
  EXPECT_EQ(none.plane_file, "");
  EXPECT_EQ(none.language, 0);
  EXPECT_STREQ(language_suffix(none.language), "ENG");
  CommandLine file_only = parse_command_line({"/opt/kolm/ventrik", "/tmp/a.vnt"});
  EXPECT_EQ(file_only.plane_file, "/tmp/a.vnt");
  EXPECT_EQ(file_only.language, 0);
  CommandLine italian = parse_command_line({"ventrik", "/tmp/a.vnt", "1"});
  EXPECT_EQ(italian.program_dir, "");
  EXPECT_EQ(italian.language, 1);
  EXPECT_STREQ(language_suffix(italian.language), "ITA");
  EXPECT_EQ(parse_command_line({"v", "a", "7"}).language, 0);  // only two languages exist
  EXPECT_EQ(strings_file_path(""), "VNTSTR.TXT");
}

// The first header number is the count of messages per language, so the second language starts
// after three lines. A backslash and n in the file become a carriage return, and an unquoted
// message ends at its first space.
TEST(ViewerStringsFile, LoadsOneLanguageWithLineBreaksAndFirstWords) {
  TempDir dir;
  dir.write("VNTSTR.TXT",
            "3 40\n"
            "0 \"zero\"\n"
            "1 \"two\\nlines\"\n"
            "2 first second\n"
            "0 \"zero-it\"\n"
            "1 uno\n");  // the Italian block is one line short
  ViewerStrings strings;
  std::string error;
  ASSERT_TRUE(strings.load(dir.file("VNTSTR.TXT"), 0, error)) << error;
  EXPECT_EQ(strings.size(), 3);
  EXPECT_EQ(strings.text(1), "two\rlines");
  EXPECT_EQ(strings.text(2), "first");
  EXPECT_EQ(strings.text(3), "");
  EXPECT_EQ(strings.text(-1), "");
  // The same object is loaded again: the empty text(2) shows that the English "first" does not
  // survive where the Italian block has no line.
  ASSERT_TRUE(strings.load(dir.file("VNTSTR.TXT"), 1, error));
  EXPECT_EQ(strings.text(0), "zero-it");
  EXPECT_EQ(strings.text(1), "uno");
  EXPECT_EQ(strings.text(2), "");

  EXPECT_FALSE(strings.load(dir.file("none.txt"), 0, error));
  EXPECT_EQ(error, "Cannot open file <" + dir.file("none.txt") + ">.");
  // A negative message count is refused before any text is read.
  dir.write("bad.txt", "-4 10\n");
  EXPECT_FALSE(strings.load(dir.file("bad.txt"), 0, error));
  EXPECT_EQ(error, "Memory error");
}

TEST(ViewerStringsFile, TheInstalledFileHoldsEveryMessageInBothLanguages) {
  // Every viewer message the program shows.
  const int used[] = {1,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 15, 16, 17,  18,  20,  21,  22,  25,  26,
                      27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 40, 42, 43, 44,  45,  48,  49,  50,  51,  52,
                      53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 67, 68,  70,  72,  73,  74,  75,  76,
                      77, 78, 79, 80, 83, 84, 87, 88, 89, 90, 95, 96, 97, 98, 99,  100, 106, 107, 108, 109, 110,
                      111, 112, 115, 116, 117, 120, 121, 122, 123, 124, 125, 126, 127};
  for (int language : {0, 1}) {
    ViewerStrings strings;
    std::string error;
    ASSERT_TRUE(strings.load(source_strings_file(), language, error)) << error;
    for (int n : used) EXPECT_FALSE(strings.text(n).empty()) << "message " << n << " language " << language;
    // Messages 34, 37 and 43 need their placeholders, since format_with drops the value when a
    // text has none.
    EXPECT_NE(strings.text(34).find("%s"), std::string::npos);
    EXPECT_NE(strings.text(37).find("%d"), std::string::npos);
    EXPECT_NE(strings.text(43).find("%s"), std::string::npos);
  }
}

TEST(ViewerStringsFile, FormatsWithoutPrintf) {
  EXPECT_EQ(format_with("Open %s now", "a.vnt"), "Open a.vnt now");
  EXPECT_EQ(format_with("Hidden: %d", 4LL), "Hidden: 4");
  // The first matching placeholder alone is replaced; "%%" and "%n" are copied unchanged, so a
  // message text cannot trigger printf conversions.
  EXPECT_EQ(format_with("100%% %n %s", "x"), "100%% %n x");
  EXPECT_EQ(format_with("plain", "x"), "plain");
}

}  // namespace
}  // namespace ventrik
