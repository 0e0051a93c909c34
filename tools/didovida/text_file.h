#pragma once
// Reading and writing the edited file so that saving gives back the same bytes for unchanged text:
// the byte order mark, each line's own line end (LF, CRLF or a lone CR, mixed as they come) and the
// encoding (UTF-8, or Latin-1 for files that are not valid UTF-8) are remembered from the file.

#include <QByteArray>
#include <QString>
#include <vector>

namespace didovida {

// What ends a line. The editor turns every one of these into a block break, so each is recorded.
// None stands for a line end the file did not have (a line the person added): it is written as the
// file's usual one.
enum class LineEnd : unsigned char { None, LF, CRLF, CR, ParagraphSeparator, FrameStart, FrameEnd };

struct TextFormat {
  bool latin1 = false;
  bool bom = false;             // a UTF-8 byte order mark opens the file
  LineEnd usual = LineEnd::LF;  // the file's first line end
};

struct LoadedText {
  QByteArray raw;               // the file's bytes as read
  QString text;                 // decoded, without the byte order mark, every line end as "\n"
  std::vector<LineEnd> ends;    // the line end of each line that has one: one per "\n" of text
  qsizetype longest_line = 0;   // in characters
  TextFormat format;
};

// Returns false with a reason when the file cannot be read.
bool read_text_file(const QString& path, LoadedText& loaded, QString& error);

// Decodes the bytes of a file as read_text_file does.
void decode_text(const QByteArray& raw, LoadedText& loaded);

// The bytes to write for text whose line i ends with ends[i] (past the vector, or None: the usual
// line end). A Latin-1 file whose new text no longer fits Latin-1 is written as UTF-8 rather than
// losing characters; format is updated to what was used.
QByteArray encode_text(const QString& text, const std::vector<LineEnd>& ends, TextFormat& format);

// The text with each line longer than limit characters cut there and marked, for showing it.
QString cut_long_lines(const QString& text, qsizetype limit);

}  // namespace didovida
