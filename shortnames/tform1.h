#pragma once
// The modal window of the library: instructions, the grid of short names, OK / Back / Help.
// Every object it creates is destroyed before the call returns, so the caller may unload the
// library right after it.

#include <QDialog>

#include "shortnames/short_names.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace kolm::nomina {

class TForm1 : public QDialog {
 public:
  explicit TForm1(const Call& call);

  // The status the buttons set: STATUS_OK, the back status, or STATUS_FAIL when closed otherwise.
  int16_t status() const { return status_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void Button1Click();
  void Button3Click();
  void Button2Click();

  void size_columns();
  void place_controls(bool short_layout);
  int editable_column() const { return call_.kind == TableKind::Categories ? 3 : 2; }

  const Call& call_;
  int16_t status_ = NOMINA_STATUS_FAIL;
  bool spanning_warning_armed_ = true;
  QLabel* Label1 = nullptr;
  QTableWidget* StringGrid1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
};

}  // namespace kolm::nomina
