/*
 * Checks how a free numbered file name is found, which names are refused as plain file names, and
 * how a path stored at the head of a clustering input file is read. The numbering and path tests
 * work on real files in temporary folders, because the answers depend on what exists on disk.
 * Failures are compared with the numbered message texts, so the tests hold whatever the wording
 * is.
 */
#include "core/file_names.h"

#include "platform/byte_io.h"
#include "shell_fixture.h"

namespace kolm::test {
namespace {

class FileNamesTest : public ShellTest {};

// The stem and the expected name carry no folder; the loop puts the row's temporary folder in
// front of both.
struct NameCase {
  const char* stem;
  int digits;
  const char* extension;
  std::vector<const char*> existing;
  const char* expected;
  int number;
};

// The lowest gap is taken, not the number after the highest: with 000 and 002 present the answer
// is 001. The "text" row shows the extension cut to three letters.
TEST_F(FileNamesTest, TakesTheFirstFreeNumber) {
  const NameCase cases[] = {
      {"NAME", 2, "bin", {"NAME-00.bin", "NAME-01.bin"}, "NAME-02.bin", 2},
      {"ACOMP", 3, "TXT", {}, "ACOMP000.TXT", 0},
      {"ACOMP", 3, "TXT", {"ACOMP000.TXT", "ACOMP002.TXT"}, "ACOMP001.TXT", 1},
      {"R", 1, "text", {"R0.tex"}, "R1.tex", 1},
      // Every number taken: the last one is used again.
      {"F", 1, "dat", {"F0.dat", "F1.dat", "F2.dat", "F3.dat", "F4.dat", "F5.dat", "F6.dat", "F7.dat",
                       "F8.dat", "F9.dat"}, "F9.dat", 9},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.expected);
    // A new folder for each row keeps the files of earlier rows from occupying numbers.
    TempDir dir;
    for (const char* name : c.existing) dir.write(name, "x");
    std::string path = dir.dir() + c.stem;
    // The path goes in as folder and stem and comes back as the full file name, while the number
    // is the return value.
    EXPECT_EQ(unique_file_name(path, c.digits, c.extension), c.number);
    EXPECT_EQ(path, dir.dir() + c.expected);
  }
}

// Single dots are accepted inside or before a name, but two in a row refuse it even in "a..b", as
// do slashes of both kinds, a tab, a line end, and an empty or dots-only name.
TEST_F(FileNamesTest, NamesThatWouldLeaveTheirFolderAreRefused) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {
      {"survey", true},     {"survey 2024", true}, {"a.b", true},     {".survey", true},
      {"", false},          {".", false},          {"..", false},     {"...", false},
      {"../../pwn", false}, {"a/b", false},        {"a\\b", false},  {"/etc/x", false},
      {"a..b", false},      {"tab\tin", false},    {"line\nend", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_plain_name(c.name), c.plain) << c.name;
  EXPECT_EQ(refused_name_text("../../pwn"), std::string(message(186)) + " ../../pwn (no / \\ ..)\n");
}

class PcsPathTest : public ShellTest {
 protected:
  // A clustering input file whose head is the given bytes.
  FilePtr head(const std::vector<std::uint8_t>& bytes) {
    // The text is built from a byte range, so zero bytes in the head are kept.
    std::string text(bytes.begin(), bytes.end());
    scratch.write("input.pcs", text);
    return open_file(scratch.file("input.pcs"), "rb");
  }
  // Builds a 16-bit length that counts the closing zero, then the path with that zero. A
  // 20-character path stores 21; a delta of +4 stores 25 with 21 bytes following, and -1 stores
  // 20, so the last byte counted is a letter instead of the zero.
  static std::vector<std::uint8_t> stored(const std::string& path, int length_delta = 0) {
    std::vector<std::uint8_t> bytes;
    BufferWriter writer(bytes);
    writer.u16(static_cast<std::uint16_t>(path.size() + 1 + length_delta));
    writer.bytes(path.c_str(), path.size() + 1);
    return bytes;
  }
};

TEST_F(PcsPathTest, ReadsAStoredPathOfAnExistingFile) {
  program.write("matrix.tmp", "m");
  const std::string stored_path = program.file("matrix.tmp");
  FilePtr file = head(stored(stored_path));
  // The error text starts filled, so the test sees that success leaves it alone.
  std::string path, errors = "earlier. ";
  EXPECT_EQ(read_pcs_path(file.get(), "input.pcs", path, errors), STATUS_OK);
  EXPECT_EQ(path, stored_path);
  EXPECT_EQ(errors, "earlier. ");
}

TEST_F(PcsPathTest, BadHeadsAndMissingFilesAreAppendedToTheErrorText) {
  const std::string missing = program.file("gone.tmp");
  struct Case {
    std::vector<std::uint8_t> bytes;
    int result;
    std::string text;
  };
  // The last row has a sound head whose file does not exist, which gives 61 and names the missing
  // path; the damaged heads give 622 and name the input file.
  const Case cases[] = {
      {{}, 622, format_message(message(622), "input.pcs")},
      {{0x05}, 622, format_message(message(622), "input.pcs")},
      {{0x00, 0x00}, 622, format_message(message(622), "input.pcs")},
      {stored(missing, +4), 622, format_message(message(622), "input.pcs")},  // length past the end
      {stored(missing, -1), 622, format_message(message(622), "input.pcs")},  // no terminator
      {stored(missing), 61, format_message(message(61), missing.c_str())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    FilePtr file = head(c.bytes);
    std::string path = "untouched", errors = "earlier. ";
    EXPECT_EQ(read_pcs_path(file.get(), "input.pcs", path, errors), c.result);
    EXPECT_EQ(errors, "earlier. " + c.text);
    // The caller's path keeps its value on failure.
    EXPECT_EQ(path, "untouched");
  }
}

}  // namespace
}  // namespace kolm::test
