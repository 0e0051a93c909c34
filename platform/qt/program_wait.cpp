#include "platform/qt/program_wait.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/process.h"
#include "platform/qt/control_widgets.h"
#include "platform/qt/dialog_host.h"

namespace kolm {
namespace {

// Only the program's end closes the notice: Escape and the window's close button are refused,
// since going on before the editor saved would read the file as it was.
class WaitingNotice : public QDialog {
 public:
  WaitingNotice(QWidget* owner, const QString& text) : QDialog(owner) {
    setObjectName(QStringLiteral("ProgramWaitNotice"));
    setWindowTitle(QApplication::applicationDisplayName());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("ProgramWaitText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Wide enough for a path on one line; a longer one wraps.
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 60);
    layout->addWidget(label);
    setModal(true);
  }
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

constexpr int POLL_MS = 100;

}  // namespace

int wait_for_program_painting(int pid, const std::string& text) {
  int exit_code = -1;
  if (process_ended(pid, exit_code)) return exit_code;
  WaitingNotice notice(dialog_owner_window(), with_line_breaks(text));
  QTimer poll;
  poll.setInterval(POLL_MS);
  QObject::connect(&poll, &QTimer::timeout, &notice, [&notice, &exit_code, pid] {
    if (process_ended(pid, exit_code)) notice.done(QDialog::Accepted);
  });
  poll.start();
  notice.exec();
  return exit_code;
}

}  // namespace kolm
