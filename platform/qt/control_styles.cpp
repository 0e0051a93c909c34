/*
 * Turns a style number into text colour, background and optional font, and puts them on a widget
 * through its palette. style_look holds the table; apply_control_style and apply_dialog_style both
 * ask it first and leave the widget as it was when it returns false. Both start from the widget's
 * current palette, so the colour roles they do not set keep their values.
 */
#include "platform/qt/control_styles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPalette>

#include "platform/dialog.h"
#include "platform/qt/fonts.h"

namespace kolm {

namespace {
QColor black() { return QColor(0, 0, 0); }
QColor white() { return QColor(255, 255, 255); }
QColor light_grey() { return QColor(192, 192, 192); }

// Judged at the moment of the call: a field switched to read-only afterwards keeps its white
// ground until a style is applied again.
bool typed_in(const QWidget& widget) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return !edit->isReadOnly();
  if (const auto* box = qobject_cast<const QPlainTextEdit*>(&widget)) return !box->isReadOnly();
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) return combo->isEditable();
  return false;
}

// The look without a font of its own: dialog_font is true, so apply_control_style leaves the
// widget's font alone and the default QFont here goes unused.
StyleLook look_of(QColor text, QColor background) { return StyleLook{text, background, true, QFont()}; }
StyleLook look_of(QColor text, QColor background, QFont font) {
  return StyleLook{text, background, false, font};
}
}  // namespace

// look is written only when the result is true. dialog_white matters for STYLE_PLAIN alone; the
// label styles, for instance, stay light grey on a white dialog too.
bool style_look(int style, bool dialog_white, StyleLook& look) {
  switch (style) {
    case STYLE_PLAIN: look = look_of(black(), dialog_white ? white() : light_grey()); return true;
    case STYLE_PLAIN_WHITE: look = look_of(black(), white()); return true;
    case STYLE_MONO_LARGE: look = look_of(black(), white(), package_font("Courier New", 16, 500, 8)); return true;
    case STYLE_MONO: look = look_of(black(), white(), package_font("Courier New", 14, 300)); return true;
    case STYLE_MONO_SMALL: look = look_of(black(), white(), package_font("Courier New", 13, 200)); return true;
    case STYLE_LABEL: look = look_of(black(), light_grey(), package_font("MS Sans Serif", 14, 600)); return true;
    case STYLE_LABEL_RED:
      look = look_of(QColor(255, 0, 0), light_grey(), package_font("MS Sans Serif", 14, 600));
      return true;
    case STYLE_BLUE: look = look_of(QColor(0, 0, 128), light_grey()); return true;
    case STYLE_BANNER:
      look = look_of(QColor(255, 255, 0), QColor(255, 0, 0), package_font("Comic Sans MS", 20, 600));
      return true;
    default: return false;
  }
}

void apply_control_style(QWidget& widget, int style, bool dialog_white) {
  StyleLook look;
  if (!style_look(style, dialog_white, look)) return;
  QPalette palette = widget.palette();
  // Labels paint with WindowText on Window; edits and lists with Text on Base.
  palette.setColor(QPalette::WindowText, look.text);
  palette.setColor(QPalette::Text, look.text);
  palette.setColor(QPalette::ButtonText, look.text);
  palette.setColor(QPalette::Window, look.background);
  // A field the user may type in keeps a white ground, so that it looks like one.
  palette.setColor(QPalette::Base, typed_in(widget) ? white() : look.background);
  widget.setPalette(palette);
  // A plain child widget such as a label does not paint its own background by default, so without
  // this the Window colour would not show.
  widget.setAutoFillBackground(true);
  if (!look.dialog_font) widget.setFont(look.font);
}

// Takes only the background from the look; the style's text colour and font are not passed on to
// the dialog.
void apply_dialog_style(QWidget& dialog, int style, bool dialog_white) {
  StyleLook look;
  if (!style_look(style, dialog_white, look)) return;
  QPalette palette = dialog.palette();
  palette.setColor(QPalette::Window, look.background);
  dialog.setPalette(palette);
  dialog.setAutoFillBackground(true);
}

}  // namespace kolm
