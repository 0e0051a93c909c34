/*
 * Packs message files in memory, writes them as KOLMSTR.BIN into a temporary program folder, loads
 * them and compares message(n) with the source entries. The message table and the shell state are
 * global, so the fixture resets the state before each test and frees the table after it. Damaged
 * files and texts with other placeholders must end in STATUS_FAIL, no table and one box. Further
 * tests load the file made by the build, read entry files directly and run mkstrings as a child
 * process.
 */
#include "core/file_filters.h"
#include "core/string_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/byte_io.h"
#include "core/message_file.h"
#include "core/shell_state.h"
#include "core/message_conversions.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace kolm {
namespace {

const std::string MESSAGES_DIR = std::string(KOLM_FIXTURES) + "/../../resources/messages/";

// Entries "N xN" for every message, so each text names its own number, followed by the
// placeholders the program passes to that message.
std::vector<std::string> numbered_entries(const std::string& prefix) {
  std::vector<std::string> entries;
  for (int n = 0; n < MESSAGE_COUNT; ++n) {
    // The placeholders are needed because the loader refuses texts that ask for other arguments.
    // With prefix "x", entry 87 becomes "87 x87%d%s": one word without blanks, so it needs no
    // quotes.
    entries.push_back(std::to_string(n) + " " + prefix + std::to_string(n) + std::string(expected_conversions(n)));
  }
  return entries;
}

std::vector<std::string> real_entries(const char* language_file) {
  std::vector<std::string> entries;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns a
  // vector.
  EXPECT_TRUE(read_entry_file(MESSAGES_DIR + language_file, MESSAGE_COUNT, entries, error)) << error;
  return entries;
}

// Runs a program from an argument vector and returns its exit code (-1 when it did not run).
int run_program(const std::vector<std::string>& args) {
  // The pointers lead into args, which outlives the child's start. posix_spawn wants the list
  // closed by a null pointer and takes argv[0] as a path, without searching PATH.
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A child ended by a signal has no exit code and gives -1 too, which matches neither the 0 nor
  // the 1 the callers expect.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Copies by range, so zero bytes in the file are kept instead of ending the string.
std::string as_text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class StringTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_shell();
    shell().program_dir = dir_.dir();
  }
  void TearDown() override { free_string_table(); }

  // Replaces the file on every call. The language has to be set before load_string_table, since it
  // selects the directory record to load.
  Status load(const std::vector<unsigned char>& file, int language) {
    dir_.write("KOLMSTR.BIN", as_text(file));
    shell().settings.language = language;
    return load_string_table();
  }

  test::TempDir dir_;
};

TEST_F(StringTableTest, RealTextsRoundTripThroughPackerAndLoader) {
  std::vector<MessageBlockSource> blocks(2);
  std::string error;
  ASSERT_TRUE(read_entry_file(MESSAGES_DIR + "ENG.txt", MESSAGE_COUNT, blocks[0].entries, error)) << error;
  ASSERT_TRUE(read_entry_file(MESSAGES_DIR + "ITA.txt", MESSAGE_COUNT, blocks[1].entries, error)) << error;
  // Each block gets its language, start value and entries. The two start values differ, so
  // unscrambling one block with the other's start would not give the texts back.
  blocks[0] = {0, 200, blocks[0].entries};
  blocks[1] = {1, 77, blocks[1].entries};
  const std::vector<unsigned char> file = pack_message_file(blocks);
  for (int language = 0; language < 2; ++language) {
    test::ScopedScriptedUi ui;
    ASSERT_EQ(load(file, language), STATUS_OK);
    EXPECT_TRUE(ui->boxes.empty());
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
      // Rebuild the expected text from the source line: strip tag and quotes, "\n" -> CR.
      const std::string& line = blocks[static_cast<size_t>(language)].entries[static_cast<size_t>(n)];
      const std::string quoted = line.substr(line.find('"') + 1, line.size() - line.find('"') - 2);
      std::string expected;
      for (size_t i = 0; i < quoted.size(); ++i) {
        // The source holds a backslash and an n as two characters. They become one CR, and the
        // extra step of i passes over the n.
        const bool line_break = quoted.compare(i, 2, "\\n") == 0;
        expected += line_break ? '\r' : quoted[i];
        if (line_break) ++i;
      }
      ASSERT_EQ(message(n), expected) << "language " << language << " message " << n;
    }
    // Loading the table also chooses the help file of the same language.
    EXPECT_EQ(shell().help_path, dir_.dir() + (language == 0 ? "KOLMENG.html" : "KOLMITA.html"));
  }
  // MESSAGE_COUNT is the first number past the end; numbers outside the range give an empty text,
  // not a null pointer.
  EXPECT_STREQ(message(MESSAGE_COUNT), "");
  EXPECT_STREQ(message(-1), "");
}

TEST_F(StringTableTest, BuiltMessageFileLoadsInBothLanguages) {
  const std::string built = std::string(KOLM_BIN_DIR) + "/KOLMSTR.BIN";
  std::FILE* probe = std::fopen(built.c_str(), "rb");
  // GTEST_SKIP leaves the test here, so a build without the message file reports a skip, not a
  // failure.
  if (probe == nullptr) GTEST_SKIP() << "no " << built;
  std::fclose(probe);
  shell().program_dir = std::string(KOLM_BIN_DIR) + "/";
  test::ScopedScriptedUi ui;
  shell().settings.language = LANGUAGE_ENGLISH;
  ASSERT_EQ(load_string_table(), STATUS_OK);
  // Kept as a copy, because the second load replaces the table this text comes from.
  const std::string english_title = message(30);
  shell().settings.language = LANGUAGE_ITALIAN;
  ASSERT_EQ(load_string_table(), STATUS_OK);
  EXPECT_NE(std::string(message(30)), english_title);
  EXPECT_EQ(std::string(message(30)).rfind("KOLMEN", 0), 0u);
  EXPECT_TRUE(ui->boxes.empty());
}

// The file choosers name their types in the interface language, then offer every file.
TEST_F(StringTableTest, FileTypeNamesFollowTheLanguage) {
  const std::string built = std::string(KOLM_BIN_DIR) + "/KOLMSTR.BIN";
  std::FILE* probe = std::fopen(built.c_str(), "rb");
  if (probe == nullptr) GTEST_SKIP() << "no " << built;
  std::fclose(probe);
  shell().program_dir = std::string(KOLM_BIN_DIR) + "/";
  test::ScopedScriptedUi ui;
  struct Case {
    int language;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  for (const Case& c : {Case{LANGUAGE_ENGLISH, {{"DAT files", "*.dat"}, {"SAV files", "*.sav"}, {"All files", "*.*"}}},
                        Case{LANGUAGE_ITALIAN, {{"File DAT", "*.dat"}, {"File SAV", "*.sav"}, {"Tutti i file", "*.*"}}}}) {
    // Changing the setting does not exchange the texts already loaded, so the table is loaded
    // again before the filters are asked for.
    shell().settings.language = c.language;
    ASSERT_EQ(load_string_table(), STATUS_OK);
    std::vector<std::pair<std::string, std::string>> got;
    for (const FileFilter& f : file_filters({"dat", "sav"})) got.emplace_back(f.label, f.pattern);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(StringTableTest, EntryFormsAndUnscrambleWrap) {
  std::vector<std::string> entries = numbered_entries("x");
  // The entries cover the forms the loader accepts: quotes keep double blanks, a tab ends the
  // number and turns into a blank inside a text, and # cuts a text even between quotes. Without
  // quotes only the first word counts. A bare number and a pair of quotes both give an empty text.
  entries[1] = "1 \"two  words\"";
  entries[2] = "2 \"first\\nsecond\"";
  entries[3] = "3\t\"tab\there\"";
  entries[4] = "4 \"cut # here\"";
  entries[5] = "5 only first word";
  entries[6] = "6";
  entries[7] = "7 \"\"";
  // Start 250: the subtracted amount wraps to 0 at byte 6 of the block and to 1 at byte 7.
  const std::vector<unsigned char> file = pack_message_file({{0, 250, entries}});
  // The block starts "0 x0\0" then "1 \"two": byte 5 is '1' + 255, byte 6 ' ' + 0, byte 7 '"' + 1.
  const unsigned char* block = file.data() + MESSAGE_RECORD_SIZE;
  // Byte i is stored with (250 + i) modulo 256 added, which is 255, 0 and 1 for these three. '1'
  // is 49, and 49 + 255 = 304 is stored as 48.
  EXPECT_EQ(block[5], static_cast<unsigned char>('1' + 255));
  EXPECT_EQ(block[6], static_cast<unsigned char>(' '));
  EXPECT_EQ(block[7], static_cast<unsigned char>('"' + 1));
  test::ScopedScriptedUi ui;
  ASSERT_EQ(load(file, LANGUAGE_ENGLISH), STATUS_OK);
  EXPECT_STREQ(message(0), "x0");
  EXPECT_STREQ(message(1), "two  words");
  EXPECT_STREQ(message(2), "first\rsecond");
  EXPECT_STREQ(message(3), "tab here");
  EXPECT_STREQ(message(4), "cut ");
  EXPECT_STREQ(message(5), "only");
  EXPECT_STREQ(message(6), "");
  EXPECT_STREQ(message(7), "");
  // By this entry the added amount has wrapped many times, so a slip in the wrapping would show
  // here.
  EXPECT_STREQ(message(857), "x857");
}

TEST_F(StringTableTest, ItalianRecordFoundSecondInDirectory) {
  // The start value 300 does not fit in one byte, so packer and loader must reduce it alike.
  // Loading Italian and then English from the same bytes shows that the record is found by its
  // language and not by its place.
  const std::vector<unsigned char> file =
      pack_message_file({{0, 3, numbered_entries("eng")}, {1, 300, numbered_entries("ita")}});
  test::ScopedScriptedUi ui;
  ASSERT_EQ(load(file, LANGUAGE_ITALIAN), STATUS_OK);
  EXPECT_STREQ(message(12), "ita12");
  ASSERT_EQ(load(file, LANGUAGE_ENGLISH), STATUS_OK);
  EXPECT_STREQ(message(12), "eng12");
}

// Rewrites one field of the first directory record.
std::vector<unsigned char> with_record(std::vector<unsigned char> file, void (*edit)(MessageRecord&)) {
  // Works on its own copy of the file and writes the record back in the same place, so the block
  // behind it stays intact. The file must hold at least one whole record.
  MessageRecord record = decode_record(file.data());
  edit(record);
  encode_record(record, file.data());
  return file;
}

TEST_F(StringTableTest, DamagedFilesFailWithABoxNamingTheFile) {
  const std::vector<unsigned char> good = pack_message_file({{0, 200, numbered_entries("m")}});
  std::vector<unsigned char> junk(4000);
  // A fixed pattern instead of random bytes, so that a failure can be repeated. As 131 is odd, all
  // 256 byte values occur.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<unsigned char>(i * 131 + 7);
  junk[0] = 0;
  std::vector<std::string> long_entries = numbered_entries("m");
  // With the number and the blank the entry is MAX_MESSAGE_ENTRY + 2 characters long, two over the
  // limit.
  long_entries[9] = "9 " + std::string(MAX_MESSAGE_ENTRY, 'z');
  // The edited records aim at the edges of the bounds checks. With the offset 0xFFFFFFF0, a 32-bit
  // sum of offset and size would wrap to a small number and seem to fit. A size or count only one
  // too large must be refused as well, and so must a block with one message too few.
  struct Case {
    const char* what;
    std::vector<unsigned char> file;
    int language;
  } cases[] = {
      {"truncated block", std::vector<unsigned char>(good.begin(), good.end() - 10), 0},
      {"truncated directory", std::vector<unsigned char>(good.begin(), good.begin() + 9), 0},
      {"empty file", {}, 0},
      {"no record for the language", good, 1},
      {"offset past the end", with_record(good, [](MessageRecord& r) { r.offset = 0xFFFFFFF0u; }), 0},
      {"size past the end", with_record(good, [](MessageRecord& r) { r.size += 1; }), 0},
      {"count over the entries", with_record(good, [](MessageRecord& r) { r.count += 1; }), 0},
      {"count huge", with_record(good, [](MessageRecord& r) { r.count = 0xFFFFFFFFu; }), 0},
      {"count too small", pack_message_file({{0, 1, std::vector<std::string>(MESSAGE_COUNT - 1, "1 x")}}), 0},
      {"binary junk", junk, 0},
      {"overlong entry", pack_message_file({{0, 9, long_entries}}), 0},
  };
  for (const Case& c : cases) {
    // A new Ui for each case, so that the single box expected below belongs to this case alone.
    test::ScopedScriptedUi ui;
    EXPECT_EQ(load(c.file, c.language), STATUS_FAIL) << c.what;
    EXPECT_FALSE(string_table_loaded()) << c.what;
    EXPECT_STREQ(message(0), "") << c.what;
    ASSERT_EQ(ui->boxes.size(), 1u) << c.what;
    EXPECT_EQ(ui->boxes[0].caption, "KOLMEN initialization error!");
    EXPECT_NE(ui->boxes[0].text.find(dir_.file("KOLMSTR.BIN")), std::string::npos) << c.what;
    EXPECT_EQ(ui->boxes[0].style, static_cast<unsigned>(BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER));
  }
  test::ScopedScriptedUi ui;
  shell().settings.language = LANGUAGE_ENGLISH;
  // A file that is not there is reported like a damaged one, with the path that was tried.
  shell().program_dir = dir_.dir() + "missing/";
  EXPECT_EQ(load_string_table(), STATUS_FAIL);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find("missing/KOLMSTR.BIN"), std::string::npos);
}

// The texts are printf formats: a file whose texts ask for other arguments than the callers pass
// would make printf read past them, so it is refused at start-up like a damaged file.
TEST_F(StringTableTest, TextsWithOtherPlaceholdersAreRefused) {
  // The cases below rest on these three signatures. If the program's calls change, the test stops
  // here instead of failing in ways hard to read.
  ASSERT_EQ(expected_conversions(140), "%s%s");
  ASSERT_EQ(expected_conversions(87), "%d%s");
  ASSERT_EQ(expected_conversions(164), "%9d");
  std::string sixteen;
  for (int k = 0; k < 16; ++k) sixteen += " %s";
  // Order counts: message 87 expects "%d%s", so a text with %s before %d is refused. Width counts
  // too: %d does not stand in for %9d. Message 12 takes no arguments, so a lone %, %n, %1$s and
  // %ls are refused, while %% is only a percent sign and loads.
  struct Case {
    int language;
    int n;
    std::string text;  // the entry's text, quoted in the entry
    bool loads;
  } cases[] = {
      {0, 140, "The data file" + sixteen, false},
      {1, 140, "Il file" + sixteen, false},
      {0, 140, "The data file %s holds faulty records.", false},
      {0, 87, "Line %s: value not acceptable: %d", false},
      {0, 164, "Valid cases %d", false},
      {0, 31, "Working folder: %d", false},
      {0, 12, "100%", false},
      {0, 12, "written to %n", false},
      {0, 12, "%1$s", false},
      {0, 12, "%ls", false},
      {0, 12, "unused, 100%% sure", true},
      {1, 87, "Riga %d: valore %s non accettabile", true},
  };
  const std::vector<std::string> english = real_entries("ENG.txt");
  const std::vector<std::string> italian = real_entries("ITA.txt");
  for (const Case& c : cases) {
    // Both blocks are built afresh from the real texts and one entry is replaced, so nothing
    // carries over from the case before and a refusal can only come from that entry.
    std::vector<MessageBlockSource> blocks = {{0, 200, english}, {1, 77, italian}};
    blocks[static_cast<size_t>(c.language)].entries[static_cast<size_t>(c.n)] =
        std::to_string(c.n) + " \"" + c.text + "\"";
    test::ScopedScriptedUi ui;
    const Status status = load(pack_message_file(blocks), c.language);
    if (c.loads) {
      EXPECT_EQ(status, STATUS_OK) << c.text;
      // The text comes back as a format, with %% still doubled; printf is what reduces it to one
      // sign.
      EXPECT_EQ(message(c.n), c.text);
      EXPECT_TRUE(ui->boxes.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(status, STATUS_FAIL) << c.text;
    EXPECT_FALSE(string_table_loaded()) << c.text;
    ASSERT_EQ(ui->boxes.size(), 1u) << c.text;
    EXPECT_EQ(ui->boxes[0].caption, "KOLMEN initialization error!");
    EXPECT_EQ(ui->boxes[0].style, static_cast<unsigned>(BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER));
    EXPECT_NE(ui->boxes[0].text.find(dir_.file("KOLMSTR.BIN")), std::string::npos) << c.text;
    // The blank after the number matters: without it "message 14" would also be found in "message
    // 140".
    EXPECT_NE(ui->boxes[0].text.find("message " + std::to_string(c.n) + " "), std::string::npos)
        << ui->boxes[0].text;
  }
}

TEST(EntryFile, RefusesLinesTheLoaderWouldNotReturnAsWritten) {
  test::TempDir dir;
  struct Case {
    const char* line2;
    const char* reason;
  } cases[] = {
      {"2 \"fine\"", nullptr},
      {"3 \"skips a number\"", "tag"},
      {"2", "no text"},
      {"2 two words", "several words"},
      {"2 \"has # inside\"", "#"},
      {"2 \"open quote", "unbalanced"},
  };
  for (const Case& c : cases) {
    dir.write("in.txt", std::string("0 a\n1 \"b c\"\n") + c.line2 + "\n");
    std::vector<std::string> entries;
    std::string error;
    const bool ok = read_entry_file(dir.file("in.txt"), 3, entries, error);
    // A null reason marks the one line that has to be accepted.
    if (c.reason == nullptr) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(entries.size(), 3u);
    } else {
      EXPECT_FALSE(ok) << c.line2;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_NE(error.find(":3:"), std::string::npos) << error;
    }
  }
  std::vector<std::string> entries;
  std::string error;
  // Both lines are good, so only the count of entries can be the reason for the refusal.
  dir.write("short.txt", "0 a\n1 b\n");
  EXPECT_FALSE(read_entry_file(dir.file("short.txt"), 3, entries, error));
  EXPECT_NE(error.find("2 entries, 3 expected"), std::string::npos) << error;
}

TEST(Mkstrings, WritesTheFileOrRefusesBadInput) {
  const std::string tool = std::string(KOLM_BIN_DIR) + "/mkstrings";
  std::FILE* probe = std::fopen(tool.c_str(), "rb");
  if (probe == nullptr) GTEST_SKIP() << "no " << tool;
  std::fclose(probe);
  test::TempDir dir;
  const std::string eng = MESSAGES_DIR + "ENG.txt";
  const std::string ita = MESSAGES_DIR + "ITA.txt";
  dir.write("bad.txt", "0 ok\n2 skipped\n");
  // The Italian texts with one placeholder too many in message 140.
  std::ifstream ita_in(ita, std::ios::binary);
  // The extra parentheses keep this from being read as the declaration of a function.
  std::string italian((std::istreambuf_iterator<char>(ita_in)), std::istreambuf_iterator<char>());
  // The line feed in front ties the match to the start of a line, so 140 inside another text is
  // not taken.
  const size_t at = italian.find("\n140 \"");
  ASSERT_NE(at, std::string::npos);
  // The match is 6 characters long and the text starts at at + 6. Searching from at + 7 passes the
  // opening quote and finds the closing one, so " %s" lands at the end of the text.
  italian.insert(italian.find('"', at + 7), " %s");
  dir.write("ita_extra.txt", italian);
  EXPECT_EQ(run_program({tool, dir.file("OUT.BIN"), eng, ita}), 0);
  // Two directory records, and in each block at least one byte per message for the zero that ends
  // it; real texts must take more than that.
  EXPECT_GT(dir.read("OUT.BIN").size(), 2 * MESSAGE_RECORD_SIZE + 2 * MESSAGE_COUNT);
  EXPECT_EQ(run_program({tool, dir.file("BAD.BIN"), eng, dir.file("bad.txt")}), 1);
  EXPECT_EQ(run_program({tool, dir.file("BAD.BIN"), eng, dir.file("ita_extra.txt")}), 1);
  EXPECT_EQ(run_program({tool, dir.file("BAD.BIN")}), 1);
  // All three refused runs were given this name, either as the output or as the only argument, and
  // none may leave anything in it.
  EXPECT_TRUE(dir.read("BAD.BIN").empty());
}

}  // namespace
}  // namespace kolm
