#include "tools/didovida/text_file.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace didovida {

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
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  loaded.text = utf8.decode(loaded.raw);
  loaded.format.latin1 = utf8.hasError();
  if (loaded.format.latin1) loaded.text = QString::fromLatin1(loaded.raw);
  // The first line end decides; lone carriage returns elsewhere are kept as they are.
  const qsizetype first_lf = loaded.raw.indexOf('\n');
  loaded.format.crlf = first_lf > 0 && loaded.raw.at(first_lf - 1) == '\r';
  if (loaded.format.crlf) loaded.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return true;
}

QByteArray encode_text(const QString& text, TextFormat& format) {
  const QString body = format.crlf ? QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) : text;
  if (format.latin1) {
    QStringEncoder latin1(QStringEncoder::Latin1);
    QByteArray bytes = latin1.encode(body);
    if (!latin1.hasError()) return bytes;
    format.latin1 = false;
  }
  return body.toUtf8();
}

}  // namespace didovida
