/*
 * Builds a QFont from a Windows font name, a pixel height, a weight and an optional average width.
 * Both public functions look the name up in one constant table: font_substitutes puts the asked
 * name ahead of the table's families, and package_font adds the style hint, size, weight and
 * stretch. A name without a row is still asked for, alone and with no particular hint.
 */
#include "platform/qt/fonts.h"

#include <QFontMetricsF>
#include <QStringList>

namespace kolm {

namespace {
struct Substitute {
  const char* windows;
  const char* families;  // ';'-separated, best first
  QFont::StyleHint hint;
};
constexpr Substitute kSubstitutes[] = {
    {"Courier New", "DejaVu Sans Mono;Liberation Mono;Noto Sans Mono;Monospace", QFont::Monospace},
    {"Courier", "DejaVu Sans Mono;Liberation Mono;Monospace", QFont::Monospace},
    {"MS Sans Serif", "DejaVu Sans;Liberation Sans;Noto Sans;Sans Serif", QFont::SansSerif},
    {"Arial", "Liberation Sans;DejaVu Sans;Sans Serif", QFont::SansSerif},
    {"Times New Roman", "Liberation Serif;DejaVu Serif;Noto Serif;Serif", QFont::Serif},
    {"Comic Sans MS", "Comic Neue;Comic Relief;DejaVu Sans;Sans Serif", QFont::Cursive},
};

const Substitute* find_substitute(const std::string& family) {
  for (const Substitute& s : kSubstitutes) {
    if (QString::fromStdString(family).compare(QLatin1String(s.windows), Qt::CaseInsensitive) == 0) return &s;
  }
  return nullptr;
}
}  // namespace

QStringList font_substitutes(const std::string& windows_family) {
  QStringList families{QString::fromStdString(windows_family)};
  if (const Substitute* s = find_substitute(windows_family)) {
    families += QString::fromLatin1(s->families).split(QLatin1Char(';'));
  }
  return families;
}

QFont package_font(const std::string& windows_family, int pixel_height, int weight, int pixel_width) {
  QFont font;
  font.setFamilies(font_substitutes(windows_family));
  const Substitute* s = find_substitute(windows_family);
  font.setStyleHint(s != nullptr ? s->hint : QFont::AnyStyle);
  if (s != nullptr && s->hint == QFont::Monospace) font.setFixedPitch(true);
  // setPixelSize needs a positive value, so a height of 0 or less keeps the default size.
  if (pixel_height > 0) font.setPixelSize(pixel_height);
  font.setWeight(static_cast<QFont::Weight>(qBound(100, weight, 900)));
  if (pixel_width > 0) {
    // Stretch the face so that its average character has the asked width.
    const qreal natural = QFontMetricsF(font).averageCharWidth();
    // Stretch is a percentage: pixel_width 6 against a natural width of 8 gives 75. The width is
    // measured after family, size and weight are set, because it depends on them.
    if (natural > 0) font.setStretch(qBound(50, qRound(100.0 * pixel_width / natural), 200));
  }
  return font;
}

}  // namespace kolm
