#include "shell/ui/main_window.h"
#include "platform/program_state.h"
#include "shell/ui/status_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>
#include <QStatusBar>
#include <QThread>

#include "analyses/ui/afatt_dlg_box.h"
#include "analyses/ui/clustering_dialogs.h"
#include "analyses/ui/table_dialogs.h"
#include "utilities/ui/select1_dlg_box.h"
#include "utilities/ui/merge_dlg_box.h"
#include "datasets/data_set.h"
#include "datasets/ui/excel_box.h"
#include "platform/qt/menu_resource.h"
#include "platform/qt/toolkit_language.h"
#include "platform/ui_port.h"
#include "shell/help_topics.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "core/shell_state.h"
#include "shell/shutdown.h"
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

bool MainWindow::load_menu(int language) {
  use_toolkit_language(language == LANGUAGE_ITALIAN ? "it" : "en");
  return menu_->load(menu_name(language));
}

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
  if (handler != commands_.end()) {
    handler->second();
  } else if (menu_->action(id) != nullptr) {
    // A menu command whose feature has not registered its handler yet says so instead of doing
    // nothing; it goes quiet by itself once the feature registers.
    ui().message_box(message(896), message(30), BOX_OK | BOX_ICON_INFO);
  }
}

void MainWindow::send_command(int id, int notify) {
  if (QThread::currentThread() == thread()) {
    command(id, notify);
    return;
  }
  QMetaObject::invokeMethod(this, [this, id, notify] { command(id, notify); }, Qt::BlockingQueuedConnection);
}

QString MainWindow::status_text() const { return status_->text(); }

void MainWindow::show_select_text(int value) {
  status_message_ = value;
  status_->setText(QString::fromUtf8(message(value)));
}

void MainWindow::show_texts() {
  setWindowTitle(QString::fromUtf8(message(30)));
  // The hint on show is read again, so that it follows a change of language.
  if (status_message_ >= 0) status_->setText(QString::fromUtf8(message(status_message_)));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  pane_->update_geometry(*this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  reset_clustering_ui();  // a running clustering stops as with Cancel before the files go
  shutdown_cleanup();
  event->accept();
  // The help window and other windows of ours have no owner and would keep the event loop, and so
  // the process, alive after the main window has gone.
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (other != this && other->isVisible()) other->close();
  }
  QCoreApplication::quit();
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
  register_command(CMD_SET_TITLE, [this] { show_texts(); });
  install_factorial_commands(*this);
  install_data_set_commands(*this);
  install_project_commands(*this);
  install_conversion_commands(*this);
  install_clustering_commands(*this);
  install_crosstab_commands(*this);
  install_selection_commands(*this);
  install_merge_commands(*this);
}

}  // namespace kolm
