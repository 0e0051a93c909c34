#pragma once
// The output pane's picture: a screen-sized white image that the pane routines draw lines on,
// and the widget that shows the part of it holding the newest lines.

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "shell/output.h"

namespace kolm {

class PaneWidget;

class ImagePaneSurface : public PaneSurface {
 public:
  ImagePaneSurface(QSize size, PaneWidget* widget);

  int line_height() const override { return line_height_; }
  int text_width(const std::string& text) const override;
  void draw_text(int x, int y, const std::string& text) override;
  void scroll_up(int pixels) override;
  void invalidate_all() override;
  void invalidate_rect(int x, int y, int width, int height) override;

  // Read while the pane lock is held (paint_pane).
  const QImage& image() const { return image_; }
  int average_char_width() const { return average_char_width_; }

 private:
  QImage image_;
  QFont font_;
  int line_height_ = 0;
  int ascent_ = 0;
  int average_char_width_ = 8;
  QPointer<PaneWidget> widget_;
};

// The main window's client area. Repaints may be asked from any thread; they are queued to the
// GUI thread.
class PaneWidget : public QWidget {
 public:
  explicit PaneWidget(QWidget* parent);
  ~PaneWidget() override;
  ImagePaneSurface& surface() { return *surface_; }
  // Records the sizes the pane's line rule depends on; the outer window gives the wipe width and
  // the scroll limit.
  void update_geometry(const QWidget& outer_window);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<ImagePaneSurface> surface_;
};

}  // namespace kolm
