#include "shell/ui/main_window.h"
#include "platform/program_state.h"
#include "shell/ui/status_progress.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>
#include <QStatusBar>
#include <QThread>

#include "analyses/ui/afatt_dlg_box.h"
#include "utilities/ui/select1_dlg_box.h"
#include "datasets/data_set.h"
#include "platform/qt/menu_resource.h"
#include "platform/ui_port.h"
#include "shell/help_topics.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "core/shell_state.h"
#include "shell/startup.h"
#include "core/string_table.h"
#include "shell/text_editor.h"
#include "shell/ui/pane_surface.h"

namespace kolm {
namespace {

struct ShellUiState {
  QPointer<MainWindow> window;
};
ShellUiState& shell_ui() { return program_state().part<ShellUiState>(); }

constexpr int MAIN_WINDOW_TOPIC = 700;

// F1 on a highlighted menu item: its pop-up topic, only with the classic help kind.
void show_menu_item_help(int id) {
  const int topic = topic_for_menu_item(id);
  if (topic != 0 && shell().settings.help_kind == HELP_WINHELP) ui().show_help(shell().help_path, topic);
}

}  // namespace

MainWindow* main_window() { return shell_ui().window.data(); }

bool prepare_main_window(MainWindow& window) {
  ShellState& sh = shell();
  window.load_menu(sh.settings.language);
  if (sh.reconfigure_needed && settings_dialog() == 0) return false;
  sh.reconfigure_needed = false;
  window.command(CMD_SET_TITLE);
  window.menu().set_enabled(CMD_MISSVAL, false);
  window.set_data_menu_state(true);
  window.show();
  print_line(log_status_line(), 0, 1);
  return true;
}

namespace {

class StatusBarProgress : public Progress {
 public:
  explicit StatusBarProgress(QLabel* label) : label_(label) {}
  bool advance(const char*, std::int64_t done, std::int64_t total) override {
    if (!showing_) saved_ = label_->text();
    showing_ = true;
    label_->setText(total > 0 ? QString("%1 / %2").arg(done).arg(total) : QString::number(done));
    label_->repaint();
    return true;
  }
  void end() {
    if (showing_) label_->setText(saved_);
    showing_ = false;
  }

 private:
  QLabel* label_;
  QString saved_;
  bool showing_ = false;
};

}  // namespace

Progress* status_progress() { return shell_ui().window != nullptr ? shell_ui().window->status_progress() : nullptr; }

void end_status_progress() {
  if (Progress* progress = status_progress()) static_cast<StatusBarProgress*>(progress)->end();
}

MainWindow::MainWindow() {
  setObjectName("Kolmen");
  setWindowIcon(QIcon(":/icons/Kolmen.png"));
  pane_ = new PaneWidget(this);
  setCentralWidget(pane_);
  status_ = new QLabel("Ready", this);
  status_->setObjectName(QString("status%1").arg(STATUS_BAR_ID));
  statusBar()->addWidget(status_, 1);
  statusBar()->setSizeGripEnabled(true);
  status_progress_ = std::make_unique<StatusBarProgress>(status_);

  MenuCallbacks callbacks;
  callbacks.chosen = [this](int id) { command(id); };
  callbacks.hovered = [this](int value, bool) { show_select_text(value); };
  callbacks.text_resolver = [](int n) { return std::string(message(n)); };
  callbacks.help = [](int id) { show_menu_item_help(id); };
  menu_ = std::make_unique<ResourceMenu>(menuBar(), callbacks);

  // Two thirds of the screen, less a margin, near the top left corner.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize size = screen->size();
    setGeometry(20, 20, size.width() * 2 / 3 - 20, size.height() * 2 / 3 - 20);
  }
  pane_->update_geometry(*this);  // lines written before the first resize still advance
  install_commands();
  set_editor_window_number(static_cast<unsigned>(winId()));
  shell_ui().window = this;
}

MainWindow::~MainWindow() {
  if (shell_ui().window == this) shell_ui().window = nullptr;
}

bool MainWindow::load_menu(int language) { return menu_->load(menu_name(language)); }

void MainWindow::set_data_menu_state(bool greyed) {
  kolm::set_data_menu_state([this](int id, bool on) { menu_->set_enabled(id, on); }, greyed);
}

void MainWindow::register_command(int id, std::function<void()> handler) { commands_[id] = std::move(handler); }

void MainWindow::command(int id, int notify) {
  if (id == CMD_CLOSE_PROGRESS) {
    // Sent by the clustering worker when it has finished with its progress dialog.
    if (notify == NOTIFY_CLOSE_PROGRESS && progress_dialog_) {
      progress_dialog_->end(DIALOG_CANCEL);
      progress_dialog_.reset();
    }
    return;
  }
  auto handler = commands_.find(id);
  if (handler != commands_.end()) handler->second();
}

void MainWindow::send_command(int id, int notify) {
  if (QThread::currentThread() == thread()) {
    command(id, notify);
    return;
  }
  QMetaObject::invokeMethod(this, [this, id, notify] { command(id, notify); }, Qt::BlockingQueuedConnection);
}

QString MainWindow::status_text() const { return status_->text(); }

void MainWindow::show_select_text(int value) { status_->setText(QString::fromUtf8(message(value))); }

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  pane_->update_geometry(*this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  finish_engine();
  event->accept();
}

// Context help exists only with the classic help kind; with HTML pages F1 and the right button
// do nothing on the main window, and the Help menu opens the pages.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && shell().settings.help_kind == HELP_WINHELP) {
    ui().show_help(shell().help_path, 0);
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  if (shell().settings.help_kind == HELP_WINHELP) ui().show_help(shell().help_path, MAIN_WINDOW_TOPIC);
  event->accept();
}

void MainWindow::install_commands() {
  // Commands of features still to come keep their place in the menu and set what the shared
  // dialogs read; each feature registers its handler over these.
  auto prepare = [this](int id, bool needs_data_set) {
    register_command(id, [id, needs_data_set] {
      if (needs_data_set && !require_data_set()) return;
      if (int state = command_state_for(id)) shell().command_state = state;
    });
  };
  for (int id : {CMD_ACOMP, CMD_ACORR, CMD_CROSSTAB, CMD_CORREL, CMD_DISTRIB, CMD_MERGE, CMD_SELECT}) {
    prepare(id, true);
  }
  for (int id : {CMD_NONGER, CMD_MISSVAL, CMD_EXCEL_TEXT}) prepare(id, false);
  for (int id : {CMD_SAVE_DATA_SET, CMD_CLOSE_DATA_SET}) {
    register_command(id, [id] {
      if (data_sets().n_open_data_sets > 0) shell().command_state = command_state_for(id);
    });
  }
  register_command(CMD_LOAD_DATA_SET, command_load_data_set);
  register_command(CMD_WORKING_DIR, command_working_dir);
  register_command(CMD_EDIT_TEXT_FILE, command_edit_text_file);
  register_command(CMD_NEW_TEXT_FILE, command_new_text_file);
  register_command(CMD_VIEW_LOG, command_view_log);
  register_command(CMD_SETTINGS, command_settings);
  register_command(CMD_EXIT, [this] { close(); });
  register_command(CMD_VENTRIK, command_display_planes);
  register_command(CMD_HELP, command_help);
  register_command(CMD_ABOUT, about_box);
  register_command(CMD_SET_TITLE, [this] { setWindowTitle(QString::fromUtf8(message(30))); });
  install_factorial_commands(*this);
  install_selection_commands(*this);
}

}  // namespace kolm
