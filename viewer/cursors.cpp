/*
 * Draws the viewer's cursors with QPainter and keeps them in a map under their numbers. The
 * CursorSet constructor hands each shape function to make_cursor, which runs it once for the mask
 * and once for the picture, so a shape must draw the same both times and leave the pen alone.
 * Afterwards at only looks up the finished cursors.
 */
#include "viewer/cursors.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace ventrik {
namespace {

using Shape = std::function<void(QPainter&)>;

// The shape is stroked twice: wide into the mask (a white rim) and thin into the picture (black).
QCursor make_cursor(const Shape& shape, int hot_x, int hot_y) {
  QBitmap picture(32, 32), mask(32, 32);
  // A new bitmap has undefined content. Where mask and picture are both 0 the cursor is
  // transparent; mask 1 with picture 0 gives white, and both 1 give black.
  picture.fill(Qt::color0);
  mask.fill(Qt::color0);
  {
    // The block ends the painter before the bitmap is used for the cursor.
    QPainter p(&mask);
    p.setPen(QPen(Qt::color1, 3));
    p.setBrush(Qt::NoBrush);
    shape(p);
  }
  {
    QPainter p(&picture);
    p.setPen(QPen(Qt::color1, 1));
    p.setBrush(Qt::NoBrush);
    shape(p);
  }
  return QCursor(picture, mask, hot_x, hot_y);
}

void magnifier(QPainter& p, bool plus) {
  p.drawEllipse(QRect(2, 2, 16, 16));
  p.drawLine(16, 16, 28, 28);
  p.drawLine(6, 10, 14, 10);
  if (plus) p.drawLine(10, 6, 10, 14);
}

void hand(QPainter& p, bool closed) {
  p.drawRoundedRect(QRect(6, 12, 18, 14), 4, 4);
  const int top = closed ? 9 : 3;
  for (int x = 8; x <= 20; x += 4) p.drawLine(x, 12, x, top);
  p.drawLine(6, 18, 2, 14);
}

void arrow_heads(QPainter& p) {
  p.drawLine(16, 2, 16, 30);
  p.drawLine(2, 16, 30, 16);
  // dx and dy turn the barbs inward: the tip (16, 30) with dy = -1 gets them at (12, 26) and (20,
  // 26).
  for (auto [x, y, dx, dy] : {std::tuple{16, 2, 1, 1}, {16, 30, 1, -1}, {2, 16, 1, 1}, {30, 16, -1, 1}}) {
    if (x == 16) {
      p.drawLine(x, y, x - 4, y + 4 * dy);
      p.drawLine(x, y, x + 4, y + 4 * dy);
    } else {
      p.drawLine(x, y, x + 4 * dx, y - 4);
      p.drawLine(x, y, x + 4 * dx, y + 4);
    }
  }
}

}  // namespace

CursorSet::CursorSet() {
  auto add = [this](int number, const Shape& shape, int hx, int hy) {
    // Assignment replaces an earlier cursor of the same number, while drawn_ counts both: eleven
    // pictures, ten entries.
    cursors_[number] = make_cursor(shape, hx, hy);
    ++drawn_;
  };
  // The last two numbers are the hot spot, here the centre of the lens.
  add(OUTCURSOR, [](QPainter& p) { magnifier(p, false); }, 10, 10);
  add(PANCURSOR, [](QPainter& p) { hand(p, false); }, 15, 15);
  add(PENCURSOR, [](QPainter& p) {
    p.drawLine(1, 30, 6, 20);
    p.drawLine(1, 30, 11, 25);
    p.drawLine(6, 20, 26, 0);
    p.drawLine(11, 25, 31, 5);
  }, 1, 30);
  add(QUADCURSOR, [](QPainter& p) {
    p.drawRect(QRect(8, 8, 16, 16));
    p.drawPoint(16, 16);
  }, 16, 16);
  add(WINCURSOR, [](QPainter& p) { magnifier(p, true); }, 10, 10);
  add(MOVECURSOR, [](QPainter& p) { arrow_heads(p); }, 16, 16);
  add(EDITCURSOR, [](QPainter& p) {
    p.drawLine(16, 4, 16, 28);
    p.drawLine(4, 16, 28, 16);
    p.drawRect(QRect(12, 12, 8, 8));
  }, 16, 16);
  add(VEDICURSOR, [](QPainter& p) {  // the first picture under 109, replaced just below
    p.drawLine(4, 4, 28, 4);
    p.drawLine(16, 4, 16, 28);
  }, 16, 16);
  add(VEDICURSOR, [](QPainter& p) {
    QPainterPath eye;
    eye.moveTo(2, 16);
    eye.quadTo(16, 4, 30, 16);
    eye.quadTo(16, 28, 2, 16);
    p.drawPath(eye);
    p.drawEllipse(QRect(12, 12, 8, 8));
  }, 16, 16);
  add(FINCURSOR, [](QPainter& p) {
    p.drawLine(0, 8, 16, 8);
    p.drawLine(8, 0, 8, 16);
    p.drawRect(QRect(12, 12, 18, 14));
  }, 8, 8);
  add(MANOCHIUSA, [](QPainter& p) { hand(p, true); }, 15, 15);
}

QCursor CursorSet::at(int number) const {
  auto it = cursors_.find(number);
  return it == cursors_.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

}  // namespace ventrik
