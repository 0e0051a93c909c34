/*
 * Checks how numbered control styles turn into colours and fonts, and how those land on real Qt
 * widgets. A style number is first resolved to a look holding text colour, background and either a
 * font or the dialog's own. Applying a style then sets the widget's palette, where the ground also
 * depends on whether the user can type in it. The last part covers the font lists that pair a
 * Windows family with substitutes. Widgets can only be built while a QApplication exists.
 */
#include "platform/qt/control_styles.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/dialog.h"
#include "platform/qt/fonts.h"

namespace kolm {
namespace {

TEST(ControlStyles, ColoursAndFontsOfEachStyle) {
  const struct {
    int style;
    QColor text, background;
    // An empty family also means that pixels and weight are not compared, so their zeros are mere
    // fillers.
    const char* family;  // "" for the dialog font
    int pixels, weight;
  } cases[] = {
      {STYLE_PLAIN, Qt::black, QColor(192, 192, 192), "", 0, 0},
      {STYLE_PLAIN_WHITE, Qt::black, Qt::white, "", 0, 0},
      {STYLE_MONO_LARGE, Qt::black, Qt::white, "Courier New", 16, 500},
      {STYLE_MONO, Qt::black, Qt::white, "Courier New", 14, 300},
      {STYLE_MONO_SMALL, Qt::black, Qt::white, "Courier New", 13, 200},
      {STYLE_LABEL, Qt::black, QColor(192, 192, 192), "MS Sans Serif", 14, 600},
      {STYLE_LABEL_RED, QColor(255, 0, 0), QColor(192, 192, 192), "MS Sans Serif", 14, 600},
      {STYLE_BLUE, QColor(0, 0, 128), QColor(192, 192, 192), "", 0, 0},
      {STYLE_BANNER, QColor(255, 255, 0), QColor(255, 0, 0), "Comic Sans MS", 20, 600},
  };
  for (const auto& c : cases) {
    StyleLook look;
    ASSERT_TRUE(style_look(c.style, false, look)) << c.style;
    EXPECT_EQ(look.text, c.text) << c.style;
    EXPECT_EQ(look.background, c.background) << c.style;
    EXPECT_EQ(look.dialog_font, c.family[0] == '\0') << c.style;
    // The look's own font is not examined when the dialog font applies.
    if (look.dialog_font) continue;
    EXPECT_EQ(look.font.families().value(0).toStdString(), c.family) << c.style;
    EXPECT_EQ(look.font.pixelSize(), c.pixels) << c.style;
    EXPECT_EQ(static_cast<int>(look.font.weight()), c.weight) << c.style;
  }
  StyleLook plain;
  // The second argument tells whether the dialog is white: the same style gave grey 192 in the
  // table above with false.
  ASSERT_TRUE(style_look(STYLE_PLAIN, true, plain));
  EXPECT_EQ(plain.background, QColor(Qt::white));  // follows a white dialog
  // Numbers that match no style are reported by the return value, here one below and one above
  // those in the table.
  EXPECT_FALSE(style_look(0, false, plain));
  EXPECT_FALSE(style_look(99, false, plain));
}

// On a grey dialog, a field the user types in keeps a white ground; one that only shows text does not.
TEST(ControlStyles, FieldsTheUserTypesInLookEditable) {
  QLineEdit edit;
  QLineEdit shown;
  shown.setReadOnly(true);
  QPlainTextEdit box;
  QComboBox typed;
  // A combo box is not editable by default; without this it would be a pure pick list rather than
  // a field to type in.
  typed.setEditable(true);
  QLabel label;
  const struct {
    QWidget* widget;
    QColor base;
  } cases[] = {{&edit, Qt::white}, {&shown, QColor(192, 192, 192)}, {&box, Qt::white}, {&typed, Qt::white},
               {&label, QColor(192, 192, 192)}};
  for (const auto& c : cases) {
    apply_control_style(*c.widget, STYLE_PLAIN, false);
    // Base is the ground behind entered text and varies by widget, while Window stays the dialog's
    // grey for all five.
    EXPECT_EQ(c.widget->palette().color(QPalette::Base), c.base) << c.widget->metaObject()->className();
    EXPECT_EQ(c.widget->palette().color(QPalette::Window), QColor(192, 192, 192));
  }
}

TEST(ControlStyles, WindowsFamiliesMapToTheMachinesFonts) {
  const struct {
    const char* windows;
    const char* substitute;
  } cases[] = {
      {"Courier New", "DejaVu Sans Mono"},
      {"MS Sans Serif", "DejaVu Sans"},
      {"Times New Roman", "DejaVu Serif"},
      {"Comic Sans MS", "DejaVu Sans"},
      {"courier new", "DejaVu Sans Mono"},
  };
  for (const auto& c : cases) {
    QStringList families = font_substitutes(c.windows);
    // The requested name stays first, spelled as the caller gave it, so an installed original wins
    // over the substitute; "courier new" shows that the lookup ignores case.
    EXPECT_EQ(families.value(0).toStdString(), c.windows);
    EXPECT_TRUE(families.contains(QString::fromLatin1(c.substitute))) << c.windows;
  }
  // A family with no known substitute gives a list of one entry.
  EXPECT_EQ(font_substitutes("Wingdings").size(), 1);
  QFont mono = package_font("Courier New", 14, 300);
  // Fixed pitch and the Monospace hint steer Qt to another monospaced font when none of the listed
  // families is installed, which keeps text columns aligned.
  EXPECT_TRUE(mono.fixedPitch());
  EXPECT_EQ(mono.styleHint(), QFont::Monospace);
}

}  // namespace
}  // namespace kolm
