/*
 * Implements a list whose rows claim a minimum width, and two text conversions for display. The
 * list's delegate refers to the list's own extent field, so set_extent has only to store the
 * number and lay the rows out again. label_display_text resolves the mnemonic marks first and then
 * passes the result through with_line_breaks.
 */
#include "platform/qt/control_widgets.h"


namespace kolm {

namespace {
class ExtentDelegate : public QStyledItemDelegate {
 public:
  ExtentDelegate(const int& extent, QObject* parent) : QStyledItemDelegate(parent), extent_(extent) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (extent_ > size.width()) size.setWidth(extent_);
    return size;
  }

 private:
  const int& extent_;
};
}  // namespace

ExtentList::ExtentList(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new ExtentDelegate(extent_, this));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ExtentList::set_extent(int pixels) {
  extent_ = pixels < 0 ? 0 : pixels;
  setHorizontalScrollBarPolicy(extent_ > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // The view asks the delegate for row sizes during layout, so a new extent takes effect only
  // through a fresh one.
  doItemsLayout();
}

QString label_display_text(const std::string& raw) {
  std::string shown;
  shown.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '&') {
      // Pairs are taken from the left: "A&&B" gives "A&B", and "&&&x" gives "&x", the third mark
      // being a single one.
      if (i + 1 < raw.size() && raw[i + 1] == '&') shown.push_back(raw[++i]);
      continue;
    }
    shown.push_back(raw[i]);
  }
  return with_line_breaks(shown);
}

QString with_line_breaks(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      shown.push_back(text[i]);
      continue;
    }
    shown.push_back('\n');
    // Skips the second half of a pair, so "a\r\nb" gets one break while "a\r\rb" gets two.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return QString::fromStdString(shown);
}

}  // namespace kolm
