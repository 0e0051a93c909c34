#pragma once
// The viewer's eleven mouse cursors, drawn in code as 32 x 32 monochrome pictures and kept under
// their fixed numbers.

#include <QCursor>

#include <map>

namespace ventrik {

enum CursorNumber : int {
  OUTCURSOR = 29,
  PANCURSOR = 30,
  PENCURSOR = 31,
  QUADCURSOR = 32,
  WINCURSOR = 33,
  MOVECURSOR = 34,
  EDITCURSOR = 108,
  VEDICURSOR = 109,  // TEDITCURSOR is registered under 109 first and replaced by this one
  FINCURSOR = 110,
  MANOCHIUSA = 111,
};

class CursorSet {
 public:
  CursorSet();  // needs the GUI application
  // The cursor registered under number; the arrow for a number that has none.
  QCursor at(int number) const;
  int size() const { return static_cast<int>(cursors_.size()); }
  int drawn() const { return drawn_; }  // pictures drawn, the replaced one included

 private:
  std::map<int, QCursor> cursors_;
  int drawn_ = 0;
};

}  // namespace ventrik
