#pragma once
// Reading and writing the edited file so that saving gives back the same bytes for unchanged text:
// the line ends (LF or CRLF) and the encoding (UTF-8, or Latin-1 for files that are not valid UTF-8)
// are remembered from the file.

#include <QByteArray>
#include <QString>

namespace didovida {

struct TextFormat {
  bool crlf = false;
  bool latin1 = false;
};

struct LoadedText {
  QByteArray raw;   // the file's bytes as read
  QString text;     // decoded, with "\n" line ends
  TextFormat format;
};

// Returns false with a reason when the file cannot be read.
bool read_text_file(const QString& path, LoadedText& loaded, QString& error);

// The bytes to write for text with "\n" line ends. A Latin-1 file whose new text no longer fits
// Latin-1 is written as UTF-8 rather than losing characters; format is updated to what was used.
QByteArray encode_text(const QString& text, TextFormat& format);

}  // namespace didovida
