// The editor's file model: the bytes it reads come back as they were, line ends, byte order mark
// and encoding included, and lines added by the person take the file's usual line end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/didovida/text_file.h"

namespace didovida {
namespace {

QByteArray bytes_of(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

TEST(DidovidaTextFile, UnchangedTextEncodesToTheBytesRead) {
  struct Case {
    const char* what;
    std::string bytes;
    QString text;  // as the editor gets it: every line end a "\n"
    bool latin1;
    bool bom;
  } cases[] = {
      {"LF", "a\nb\n", "a\nb\n", false, false},
      {"CRLF, no final line end", "a\r\nb", "a\nb", false, false},
      {"lone CR inside an LF file", "a\rb\nc\n", "a\nb\nc\n", false, false},
      {"CR then CRLF", "a\r\r\nb\n", "a\n\nb\n", false, false},
      {"CR only, as old Macs wrote", "a\rb\r", "a\nb\n", false, false},
      {"byte order mark and CRLF", "\xEF\xBB\xBF" "x;y\r\n1;2\r\n", "x;y\n1;2\n", false, true},
      {"a second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", QString(QChar(0xFEFF)) + "a", false, true},
      {"only the mark", "\xEF\xBB\xBF", "", false, true},
      {"empty", "", "", false, false},
      {"Latin-1 with a lone CR", "caff\xE8\rx\n", QString::fromLatin1("caff\xE8\nx\n"), true, false},
      {"Latin-1 after a mark-like start", "\xEF\xBB\xBF\xE8", QString::fromLatin1("\xEF\xBB\xBF\xE8"), true, false},
      {"paragraph and frame marks", "a\xE2\x80\xA9" "b\xEF\xB7\x90" "c", "a\nb\nc", false, false},
      {"line separator stays in its line", "a\xE2\x80\xA8" "b\n", QString("a") + QChar(0x2028) + "b\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedText loaded;
    decode_text(bytes_of(c.bytes), loaded);
    EXPECT_EQ(loaded.text, c.text);
    EXPECT_EQ(loaded.ends.size(), static_cast<size_t>(c.text.count(u'\n')));
    EXPECT_EQ(loaded.format.latin1, c.latin1);
    EXPECT_EQ(loaded.format.bom, c.bom);
    TextFormat format = loaded.format;
    EXPECT_EQ(encode_text(loaded.text, loaded.ends, format), bytes_of(c.bytes));
  }
}

TEST(DidovidaTextFile, AddedLinesTakeTheUsualLineEndAndTheMarkStays) {
  LoadedText loaded;
  decode_text(bytes_of("\xEF\xBB\xBF" "a\r\nb\rc\r\n"), loaded);
  ASSERT_EQ(loaded.ends, (std::vector<LineEnd>{LineEnd::CRLF, LineEnd::CR, LineEnd::CRLF}));
  EXPECT_EQ(loaded.format.usual, LineEnd::CRLF);
  // A line inserted after the first: its own end is unknown (None); the others keep theirs.
  const std::vector<LineEnd> ends = {LineEnd::CRLF, LineEnd::None, LineEnd::CR, LineEnd::CRLF};
  TextFormat format = loaded.format;
  EXPECT_EQ(encode_text("a\nnew\nb\nc\n", ends, format), bytes_of("\xEF\xBB\xBF" "a\r\nnew\r\nb\rc\r\n"));
  // Lines past the recorded ends too; a file without line ends adds LF.
  EXPECT_EQ(encode_text("a\nb", {}, format), bytes_of("\xEF\xBB\xBF" "a\r\nb"));
  LoadedText single;
  decode_text("one line", single);
  format = single.format;
  EXPECT_EQ(encode_text("one\nline", single.ends, format), "one\nline");
}

TEST(DidovidaTextFile, LongLinesAreCutForShowingAndTheLongestIsMeasured) {
  LoadedText loaded;
  decode_text(bytes_of("ab\n" + std::string(30, 'x') + "\r\ncd"), loaded);
  EXPECT_EQ(loaded.longest_line, 30);
  EXPECT_EQ(cut_long_lines(loaded.text, 10), "ab\nxxxxxxxxxx [... 20 more characters]\ncd");
  EXPECT_EQ(cut_long_lines("short\n", 10), "short\n");
  EXPECT_EQ(cut_long_lines(QString(12, u'y'), 10), "yyyyyyyyyy [... 2 more characters]");
}

}  // namespace
}  // namespace didovida
