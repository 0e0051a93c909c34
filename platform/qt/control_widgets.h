#pragma once
// Widgets the dialog host needs beyond the stock ones.

#include <QListWidget>

namespace kolm {

// A list box whose horizontal scroll range covers a given extent in pixels, as the package sets it
// from the widest line it put in the list.
class ExtentList : public QListWidget {
 public:
  using QListWidget::QListWidget;
  void set_extent(int pixels);
  int extent() const { return extent_; }

 protected:
  void updateGeometries() override;

 private:
  int extent_ = 0;
};

// A label's text as shown: "&&" becomes "&", a single '&' (a mnemonic mark) is dropped.
QString label_display_text(const std::string& raw);

}  // namespace kolm
