#pragma once
// The package's colour styles (ControlStyle in platform/dialog.h) applied to Qt widgets.

#include <QColor>
#include <QFont>
#include <QWidget>

namespace kolm {

struct StyleLook {
  QColor text;
  QColor background;
  bool dialog_font = true;  // false: font below
  QFont font;
};

// The look of a style; false for an unknown style number.
bool style_look(int style, bool dialog_white, StyleLook& look);
// Text colour, background and font of a control; unknown styles leave it unchanged.
void apply_control_style(QWidget& widget, int style, bool dialog_white);
// The dialog's background (the style's background colour).
void apply_dialog_style(QWidget& dialog, int style, bool dialog_white);

}  // namespace kolm
