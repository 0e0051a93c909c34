#include "shell/ui/pane_surface.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cstring>

#include "platform/qt/fonts.h"

namespace kolm {

ImagePaneSurface::ImagePaneSurface(QSize size, PaneWidget* widget)
    : image_(size, QImage::Format_RGB32),
      font_(package_font("Times New Roman", 18, 400)),
      widget_(widget) {
  image_.fill(Qt::white);
  QFontMetrics metrics(font_);
  // Each line is drawn on a white box one line high, so a line must be tall enough for the
  // lowest glyphs (the underscore sits below the font's stated descent in some fonts), or the
  // next line's box would wipe them.
  const int lowest = metrics.ascent() + metrics.boundingRect(QStringLiteral("gjpqy_")).bottom() + 1;
  line_height_ = std::max({metrics.height(), metrics.lineSpacing(), lowest});
  ascent_ = metrics.ascent();
  average_char_width_ = std::max(1, metrics.averageCharWidth());
}

int ImagePaneSurface::text_width(const std::string& text) const {
  return QFontMetrics(font_).horizontalAdvance(QString::fromStdString(text));
}

void ImagePaneSurface::draw_text(int x, int y, const std::string& text) {
  const QString line = QString::fromStdString(text);
  QPainter painter(&image_);
  painter.setFont(font_);
  // Text is drawn on its own white box, so a wiped or rewritten row shows no remains.
  painter.fillRect(QRect(x, y, QFontMetrics(font_).horizontalAdvance(line), line_height_), Qt::white);
  painter.setPen(Qt::black);
  painter.drawText(x, y + ascent_, line);
}

void ImagePaneSurface::scroll_up(int pixels) {
  const int height = image_.height();
  if (pixels <= 0) return;
  if (pixels >= height) {
    image_.fill(Qt::white);
    return;
  }
  const qsizetype row_bytes = image_.bytesPerLine();
  uchar* bits = image_.bits();
  std::memmove(bits, bits + row_bytes * pixels, static_cast<size_t>(row_bytes * (height - pixels)));
  QPainter painter(&image_);
  painter.fillRect(QRect(0, height - pixels, image_.width(), pixels), Qt::white);
}

// On the window's own thread the pane is painted at once, so that a long command shows its lines
// as it writes them; other threads queue the repaint to that thread.
void ImagePaneSurface::invalidate_all() {
  if (!widget_) return;
  if (QThread::currentThread() == widget_->thread()) {
    widget_->repaint();
    return;
  }
  QMetaObject::invokeMethod(
      widget_.data(), [w = widget_] { if (w) w->update(); }, Qt::QueuedConnection);
}

void ImagePaneSurface::invalidate_rect(int x, int y, int width, int height) {
  // The widget shows the image from the source row down; the rectangle moves with it.
  auto repaint = [w = widget_, x, y, width, height] {
    if (w) w->repaint(QRect(x, y - pane_source_row(), width, height));
  };
  if (!widget_) return;
  if (QThread::currentThread() == widget_->thread()) {
    repaint();
    return;
  }
  QMetaObject::invokeMethod(widget_.data(), repaint, Qt::QueuedConnection);
}

PaneWidget::PaneWidget(QWidget* parent) : QWidget(parent) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen != nullptr ? screen->size() : QSize(1024, 768);
  surface_ = std::make_unique<ImagePaneSurface>(size, this);
  setAttribute(Qt::WA_OpaquePaintEvent);
  set_pane_surface(surface_.get());
}

PaneWidget::~PaneWidget() { set_pane_surface(nullptr); }

void PaneWidget::update_geometry(const QWidget& outer_window) {
  PaneGeometry geometry;
  geometry.client_width = width();
  geometry.client_height = height();
  geometry.window_width = outer_window.frameGeometry().width();
  geometry.window_height = outer_window.frameGeometry().height();
  geometry.average_char_width = surface_->average_char_width();
  set_pane_geometry(geometry);
  update();
}

void PaneWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paint_pane([&](int source_row) {
    const QRect target = event->rect();
    painter.fillRect(target, Qt::white);  // below the picture, if the window is taller than it
    painter.drawImage(target.topLeft(), surface_->image(), target.translated(0, source_row));
  });
}

}  // namespace kolm
