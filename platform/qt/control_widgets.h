#pragma once
// Widgets the dialog host needs beyond the stock ones.

#include <QListWidget>
#include <QStyledItemDelegate>

namespace kolm {

// A list box whose horizontal scroll range covers a given extent in pixels, as the package sets it
// from the widest line it put in the list. Every row reports at least that width, so the view's
// own layout sizes the scroll range (setting the range by hand fights that layout and recurses).
class ExtentList : public QListWidget {
 public:
  explicit ExtentList(QWidget* parent = nullptr);
  void set_extent(int pixels);
  int extent() const { return extent_; }

 private:
  int extent_ = 0;
};

// A label's text as shown: "&&" becomes "&", a single '&' (a mnemonic mark) is dropped; line
// breaks as below.
QString label_display_text(const std::string& raw);

// A text with its line breaks as Qt shows them: the message table stores a break as a carriage
// return, which Qt widgets do not break on, so "\r\n" and a lone "\r" become "\n".
QString with_line_breaks(const std::string& text);

}  // namespace kolm
