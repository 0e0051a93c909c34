// Edit boxes that follow the mouse pointer: the line under it is noted, and the procedure hears of
// it each time the pointer passes to another line.

#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "platform/qt/dialog_host.h"

namespace kolm {
namespace {

class PointerFilter : public QObject {
 public:
  PointerFilter(QtDialog& dialog, QPlainTextEdit& box, int id) : QObject(&box), dialog_(&dialog), box_(&box), id_(id) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      const QTextCursor cursor = box_->cursorForPosition(at);
      // Below the last line the pointer is over no line at all.
      dialog_->pointer_at(id_, at.y() <= box_->cursorRect(cursor).bottom() ? cursor.blockNumber() : -1);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QtDialog* dialog_;
  QPlainTextEdit* box_;
  int id_;
};

}  // namespace

void QtDialog::track_pointer(int id) {
  ControlEntry* e = find(id, "track_pointer");
  if (e == nullptr || e->kind != ControlKind::EditBox || pointer_lines_.count(id) != 0) return;
  auto* box = static_cast<QPlainTextEdit*>(e->widget);
  pointer_lines_[id] = -1;
  box->viewport()->setMouseTracking(true);
  box->viewport()->installEventFilter(new PointerFilter(*this, *box, id));
}

int QtDialog::pointer_line(int id) const {
  const auto it = pointer_lines_.find(id);
  return it == pointer_lines_.end() ? -1 : it->second;
}

void QtDialog::pointer_at(int id, int line) {
  const auto it = pointer_lines_.find(id);
  if (it == pointer_lines_.end() || it->second == line) return;
  it->second = line;
  user_command(id, Notify::PointerMoved);
}

void point_at_line(Dialog& dialog, int id, int line) {
  auto* host = dynamic_cast<QtDialog*>(&dialog);
  if (host != nullptr) host->pointer_at(id, line);
}

}  // namespace kolm
