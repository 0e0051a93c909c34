/*
 * Decodes a file's bytes, replaces each line end by "\n" and notes which it was, then puts them
 * back for writing. read_text_file passes the bytes to decode_text, whose last step,
 * split_line_ends, fills ends; encode_text reads ends by line number. The list must therefore keep
 * pace with the text: a line added or removed without its entry shifts the ends of the lines after
 * it. cut_long_lines drops characters, so its result is no substitute for the text when saving.
 */
#include "tools/didovida/text_file.h"

#include <QFile>
#include <algorithm>
#include <QStringDecoder>
#include <QStringEncoder>

namespace didovida {

namespace {

constexpr char16_t FRAME_START = 0xFDD0;  // the editor's frame marks, which it also takes as breaks
constexpr char16_t FRAME_END = 0xFDD1;

QStringView line_end_text(LineEnd end) {
  switch (end) {
    case LineEnd::None:
    case LineEnd::LF: break;
    case LineEnd::CRLF: return u"\r\n";
    case LineEnd::CR: return u"\r";
    case LineEnd::ParagraphSeparator: return u"\u2029";
    case LineEnd::FrameStart: return u"\uFDD0";
    case LineEnd::FrameEnd: return u"\uFDD1";
  }
  return u"\n";
}

// The line end that starts at text[i], or None; length is set to its characters.
LineEnd line_end_at(const QChar* text, qsizetype i, qsizetype size, qsizetype& length) {
  length = 1;
  switch (text[i].unicode()) {
    case u'\n': return LineEnd::LF;
    case u'\r':
      // A "\r" as the very last character has nothing after it to look at and counts as a lone CR.
      if (i + 1 < size && text[i + 1] == u'\n') {
        length = 2;
        return LineEnd::CRLF;
      }
      return LineEnd::CR;
    case 0x2029: return LineEnd::ParagraphSeparator;
    case FRAME_START: return LineEnd::FrameStart;
    case FRAME_END: return LineEnd::FrameEnd;
    default: return LineEnd::None;
  }
}

// Turns every line end of text into "\n" in place and records which it was.
void split_line_ends(LoadedText& loaded) {
  QString& text = loaded.text;
  loaded.ends.clear();
  loaded.longest_line = 0;
  QChar* data = text.data();
  const qsizetype size = text.size();
  qsizetype w = 0;
  qsizetype line_start = 0;
  for (qsizetype r = 0; r < size;) {
    qsizetype length = 1;
    const LineEnd end = line_end_at(data, r, size, length);
    if (end == LineEnd::None) {
      // w never passes r, because a line end shrinks or keeps its length, so nothing is
      // overwritten before it is read.
      data[w++] = data[r++];
      continue;
    }
    loaded.ends.push_back(end);
    loaded.longest_line = std::max(loaded.longest_line, w - line_start);
    data[w++] = u'\n';
    line_start = w;
    r += length;
  }
  // The last line has no line end, so it is measured here: "ab\r\ncde" gives 3.
  loaded.longest_line = std::max(loaded.longest_line, w - line_start);
  text.truncate(w);
  if (!loaded.ends.empty()) loaded.format.usual = loaded.ends.front();
}

}  // namespace

void decode_text(const QByteArray& raw, LoadedText& loaded) {
  loaded.format = TextFormat{};
  static const QByteArray BOM("\xEF\xBB\xBF");
  // The mark is taken off here so that a second one, which is text, stays.
  const bool bom = raw.startsWith(BOM);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  // The assignment to a QString does the decoding, so hasError() has to come after it.
  loaded.text = utf8.decode(bom ? QByteArrayView(raw).sliced(3) : QByteArrayView(raw));
  loaded.format.latin1 = utf8.hasError();
  loaded.format.bom = bom && !loaded.format.latin1;
  // Latin-1 takes the whole of raw, mark included, as text; bom is false then, or saving would
  // write the mark twice.
  if (loaded.format.latin1) loaded.text = QString::fromLatin1(raw);
  split_line_ends(loaded);
}

bool read_text_file(const QString& path, LoadedText& loaded, QString& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = file.errorString();
    return false;
  }
  loaded.raw = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    error = file.errorString();
    return false;
  }
  // decode_text gets loaded.raw by reference, so it must leave that member alone while it fills
  // the others.
  decode_text(loaded.raw, loaded);
  return true;
}

QByteArray encode_text(const QString& text, const std::vector<LineEnd>& ends, TextFormat& format) {
  QString body;
  body.reserve(text.size() + text.size() / 16);
  size_t line = 0;
  qsizetype start = 0;
  for (qsizetype end; (end = text.indexOf(u'\n', start)) >= 0; start = end + 1, ++line) {
    body.append(QStringView(text).sliced(start, end - start));
    body.append(line_end_text(line < ends.size() && ends[line] != LineEnd::None ? ends[line] : format.usual));
  }
  // What follows the last "\n" has no line end, so a file without a final one stays so.
  body.append(QStringView(text).sliced(start));
  if (format.latin1) {
    QStringEncoder latin1(QStringEncoder::Latin1);
    QByteArray bytes = latin1.encode(body);
    if (!latin1.hasError()) return bytes;
    format.latin1 = false;
  }
  QByteArray bytes = body.toUtf8();
  if (format.bom) bytes.prepend("\xEF\xBB\xBF");
  return bytes;
}

QString cut_long_lines(const QString& text, qsizetype limit) {
  QString out;
  qsizetype start = 0;
  // The <= gives a text that is empty or ends in "\n" its last, empty line.
  while (start <= text.size()) {
    qsizetype end = text.indexOf(u'\n', start);
    const bool last = end < 0;
    if (last) end = text.size();
    const qsizetype length = end - start;
    out.append(QStringView(text).sliced(start, std::min(length, limit)));
    // With limit 4, "abcdef" becomes "abcd [... 2 more characters]".
    if (length > limit) out.append(QStringLiteral(" [... %1 more characters]").arg(length - limit));
    if (last) break;
    out.append(u'\n');
    start = end + 1;
  }
  return out;
}

}  // namespace didovida
