#include "platform/qt/control_widgets.h"

#include <QScrollBar>

namespace kolm {

void ExtentList::set_extent(int pixels) {
  extent_ = pixels < 0 ? 0 : pixels;
  setHorizontalScrollBarPolicy(extent_ > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  updateGeometries();
}

void ExtentList::updateGeometries() {
  QListWidget::updateGeometries();
  if (extent_ <= 0) return;
  QScrollBar* bar = horizontalScrollBar();
  const int wanted = extent_ - viewport()->width();
  if (wanted > bar->maximum()) bar->setRange(0, wanted);
}

QString label_display_text(const std::string& raw) {
  std::string shown;
  shown.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '&') {
      if (i + 1 < raw.size() && raw[i + 1] == '&') shown.push_back(raw[++i]);
      continue;
    }
    shown.push_back(raw[i]);
  }
  return QString::fromStdString(shown);
}

}  // namespace kolm
