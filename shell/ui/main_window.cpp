#include "shell/ui/main_window.h"
#include "platform/program_state.h"
#include "shell/ui/status_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaObject>
#include <QProgressDialog>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QUrl>

#include "analyses/ui/afatt_dlg_box.h"
#include "analyses/ui/clustering_dialogs.h"
#include "analyses/ui/table_dialogs.h"
#include "utilities/ui/select1_dlg_box.h"
#include "utilities/ui/merge_dlg_box.h"
#include "utilities/ui/set_var_dlg_box.h"
#include "datasets/data_set.h"
#include "datasets/ui/excel_box.h"
#include "datasets/ui/load_data_box.h"
#include "datasets/ui/save_data_box.h"
#include "core/errors.h"
#include "shell/file_opening.h"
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
#include "shell/recent_files.h"
#include "shell/ui/data_sets_panel.h"
#include "shell/ui/output_pane.h"

namespace kolm {
namespace {

struct ShellUiState {
  QPointer<MainWindow> window;
};
ShellUiState& shell_ui() { return program_state().part<ShellUiState>(); }

constexpr int MAIN_WINDOW_TOPIC = 700;
constexpr int RECENT_MENU_HINT = 1088;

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
  // A new user sees first how to begin; the lines of the work follow it.
  print_line(message(1072), 0, 1);
  print_line(log_status_line(), 0, 1);
  return true;
}

namespace {

constexpr int WORKING_MESSAGE = 925;        // done, total
constexpr int WORKING_OPEN_MESSAGE = 926;   // done (the total not known)
constexpr int STOP_BUTTON_MESSAGE = 927;

// The progress of a long pass: "4096 / 320000" in the status bar, and a window with a Stop button
// once the pass lasts long enough to be worth stopping. The window is modal, so while events are
// handled for it nothing else of the program can be started.
class StatusBarProgress : public Progress {
 public:
  StatusBarProgress(QLabel* label, QWidget* window) : label_(label), window_(window) {}
  bool advance(const char*, std::int64_t done, std::int64_t total) override {
    if (!showing_) saved_ = label_->text();
    showing_ = true;
    label_->setText(total > 0 ? QString("%1 / %2").arg(done).arg(total) : QString::number(done));
    label_->repaint();
    if (dialog_ == nullptr) open_dialog();
    const auto shown = [](std::int64_t n) { return static_cast<int>(std::min<std::int64_t>(n, INT32_MAX)); };
    dialog_->setLabelText(QString::fromUtf8(total > 0 ? format_message(message(WORKING_MESSAGE), shown(done), shown(total))
                                                      : format_message(message(WORKING_OPEN_MESSAGE), shown(done))));
    // Handles the events of the window (and the Stop button) while the pass goes on.
    dialog_->setValue(total > 0 ? static_cast<int>(std::min<std::int64_t>(done * 1000 / total, 999)) : 0);
    return !dialog_->wasCanceled();
  }
  void end() {
    if (showing_) label_->setText(saved_);
    showing_ = false;
    delete dialog_;
    dialog_ = nullptr;
  }

 private:
  void open_dialog() {
    dialog_ = new QProgressDialog(window_);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setWindowTitle(QString::fromUtf8(message(30)));
    dialog_->setCancelButtonText(QString::fromUtf8(message(STOP_BUTTON_MESSAGE)));
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(500);
    dialog_->setRange(0, 1000);
  }

  QLabel* label_;
  QWidget* window_;
  QProgressDialog* dialog_ = nullptr;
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
  setAcceptDrops(true);
  pane_ = new PaneWidget(this);
  setCentralWidget(pane_);
  panel_ = new DataSetsPanel(this);
  addDockWidget(Qt::LeftDockWidgetArea, panel_);
  DataSetsPanel::Actions actions;
  actions.settings = [this](int slot) {
    shell().command_state = command_state_for(CMD_DISTRIB);
    run_set_var_dlg_box(slot);
    refresh_data_sets();
  };
  actions.save = [this](int slot) {
    shell().command_state = command_state_for(CMD_SAVE_DATA_SET);
    run_save_data_box(slot);
    set_data_menu_state(data_sets().n_open_data_sets == 0);
  };
  actions.close = [this](int slot) {
    shell().command_state = command_state_for(CMD_CLOSE_DATA_SET);
    run_save_data_box(slot);
    set_data_menu_state(data_sets().n_open_data_sets == 0);
  };
  panel_->set_actions(std::move(actions));
  connect(panel_, &QDockWidget::visibilityChanged, this, [this] {
    if (menu_) menu_->set_checked(CMD_DATA_SETS_PANEL, !panel_->isHidden());
  });
  status_ = new QLabel("Ready", this);
  status_->setObjectName(QString("status%1").arg(STATUS_BAR_ID));
  statusBar()->addWidget(status_, 1);
  statusBar()->setSizeGripEnabled(true);
  status_progress_ = std::make_unique<StatusBarProgress>(status_, this);

  MenuCallbacks callbacks;
  callbacks.chosen = [this](int id) { command(id); };
  callbacks.hovered = [this](int value, bool popup) {
    if (popup) show_popup_text(value);
    else show_select_text(value);
  };
  callbacks.text_resolver = [](int n) { return std::string(message(n)); };
  callbacks.help = [](int id) { show_menu_item_help(id); };
  menu_ = std::make_unique<ResourceMenu>(menuBar(), callbacks);

  // Two thirds of the screen, less a margin, near the top left corner; the panel a quarter of it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize size = screen->availableSize();
    setGeometry(20, 20, size.width() * 2 / 3 - 20, size.height() * 2 / 3 - 20);
    resizeDocks({panel_}, {size.width() / 4}, Qt::Horizontal);
  }
  // The panels as the user left them at the end of the last run.
  const std::string& layout = remembered().window_layout;
  if (!layout.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(layout)));
  install_commands();
  set_editor_window_number(static_cast<unsigned>(winId()));
  shell_ui().window = this;
}

MainWindow::~MainWindow() {
  // The panel is hidden as the window goes, after the menu it would update.
  disconnect(panel_, nullptr, this, nullptr);
  if (shell_ui().window == this) shell_ui().window = nullptr;
}

bool MainWindow::load_menu(int language) {
  use_toolkit_language(language == LANGUAGE_ITALIAN ? "it" : "en");
  const bool loaded = menu_->load(menu_name(language));
  complete_menu();
  pane_->show_texts();
  panel_->show_texts();
  return loaded;
}

void MainWindow::complete_menu() {
  const std::pair<int, QKeySequence> keys[] = {{CMD_COPY, QKeySequence::Copy},
                                               {CMD_SELECT_ALL, QKeySequence::SelectAll},
                                               {CMD_FIND, QKeySequence::Find},
                                               {CMD_FIND_NEXT, QKeySequence::FindNext}};
  for (const auto& [id, key] : keys) {
    if (QAction* action = menu_->action(id)) action->setShortcut(key);
  }
  // Shift+F3 finds backwards; it has no item of its own.
  if (QAction* next = menu_->action(CMD_FIND_NEXT)) {
    auto* previous = new QAction(next);
    previous->setShortcut(QKeySequence::FindPrevious);
    connect(previous, &QAction::triggered, this, [this] { pane_->find_again(true); });
    addAction(previous);
  }
  pane_->set_find_action(menu_->action(CMD_FIND));
  menu_->set_checked(CMD_DATA_SETS_PANEL, !panel_->isHidden());
  // The recent-files popup holds its placeholder item; it reports its own hint when hovered.
  recent_menu_ = nullptr;
  if (QAction* none = menu_->action(CMD_NO_RECENT_FILE)) {
    for (QObject* parent = none->parent(); parent != nullptr; parent = parent->parent()) {
      if (auto* popup = qobject_cast<QMenu*>(parent)) {
        recent_menu_ = popup;
        break;
      }
    }
  }
  if (recent_menu_ != nullptr) {
    recent_menu_->menuAction()->setData(RECENT_MENU_HINT);
    recent_menu_->menuAction()->setProperty("kolmPopup", false);
    connect(recent_menu_, &QMenu::hovered, this, [this](QAction* action) {
      const QString path = action->statusTip();
      if (!path.isEmpty()) status_->setText(path);
    });
  }
  rebuild_recent_menu();
}

void MainWindow::rebuild_recent_menu() {
  if (recent_menu_ == nullptr) return;
  QAction* none = menu_->action(CMD_NO_RECENT_FILE);
  for (QAction* action : recent_menu_->actions()) {
    if (action != none) {
      recent_menu_->removeAction(action);
      action->deleteLater();
    }
  }
  const std::vector<RecentFile>& files = recent_files();
  if (none != nullptr) none->setVisible(files.empty());
  for (size_t k = 0; k < files.size(); ++k) {
    const RecentFile file = files[k];
    const QString name = QFileInfo(QString::fromStdString(file.path)).fileName();
    // "&1" to "&9" and "1&0" choose by key, as recent-file lists do.
    const QString number = k < 9 ? QStringLiteral("&%1").arg(k + 1) : QStringLiteral("1&0");
    QString text = number + QLatin1Char(' ') + QString(name).replace('&', QStringLiteral("&&"));
    if (!file.project) text += QStringLiteral("  (") + QFileInfo(QString::fromStdString(file.param_path)).fileName() + ')';
    auto* action = recent_menu_->addAction(text);
    action->setStatusTip(QString::fromStdString(file.project ? file.path : file.path + "  +  " + file.param_path));
    connect(action, &QAction::triggered, this, [this, file] { open_recent(file); });
  }
  if (!files.empty()) {
    recent_menu_->addSeparator();
    connect(recent_menu_->addAction(QString::fromUtf8(message(1095))), &QAction::triggered, this, [this] {
      clear_recent_files();
      rebuild_recent_menu();
    });
  }
}

void MainWindow::set_data_menu_state(bool greyed) {
  kolm::set_data_menu_state([this](int id, bool on) { menu_->set_enabled(id, on); }, greyed);
  refresh_data_sets();
}

void MainWindow::refresh_data_sets() { panel_->refresh(); }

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
    // Loads, selections, new variables, closes and projects all change what the panel shows.
    refresh_data_sets();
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

void MainWindow::show_popup_text(int index) {
  // The bar's popups in order, and the message that describes each.
  static constexpr int POPUP_HINTS[] = {0, 1081, 1082, 1, 2, 3};
  if (index >= 0 && index < static_cast<int>(std::size(POPUP_HINTS))) show_select_text(POPUP_HINTS[index]);
}

void MainWindow::show_texts() {
  setWindowTitle(QString::fromUtf8(message(30)));
  // The hint on show is read again, so that it follows a change of language.
  if (status_message_ >= 0) status_->setText(QString::fromUtf8(message(status_message_)));
}

void MainWindow::store_layout() {
  remembered().window_layout = saveState().toBase64().toStdString();
  store_settings_quietly();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  store_layout();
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

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile() && paths.size() < 2) paths.push_back(url.toLocalFile().toStdString());
  }
  if (paths.empty()) return;
  event->acceptProposedAction();
  // The drop ends first: a dialog opened while the drag source waits would hold it.
  QMetaObject::invokeMethod(this, [this, paths] { open_files(paths); }, Qt::QueuedConnection);
}

void MainWindow::open_recent(const RecentFile& file) {
  const bool there = file_role(file.path) != FileRole::Missing &&
                     (file.project || file_role(file.param_path) != FileRole::Missing);
  if (!there) {
    const std::string& missing = file_role(file.path) == FileRole::Missing ? file.path : file.param_path;
    ui().message_box(format_message(message(1094), missing.c_str()), message(30), BOX_OK | BOX_ICON_WARNING);
    forget_recent_file(file);
    rebuild_recent_menu();
    return;
  }
  if (file.project) {
    open_files({file.path});
  } else {
    open_files({file.path, file.param_path});
  }
}

void MainWindow::open_files(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  const FileOpening plan = plan_file_opening(paths);
  if (plan.role == FileRole::Missing) {
    set_message(format_message(message(1092), paths.front().c_str()));
    report_error(STATUS_FAIL);
    return;
  }
  if (plan.role == FileRole::Project) {
    load_project(plan.project_path);
  } else {
    LoadBoxEntries entries;
    entries.data_path = plan.data_path;
    entries.param_path = plan.param_path;
    entries.name = plan.name;
    // With both files known it loads at once; the dialog shows only to ask for what is missing
    // or to say what went wrong.
    entries.load_at_once = !plan.data_path.empty() && !plan.param_path.empty();
    load_data_set_from(entries);
  }
  refresh_data_sets();
}

void MainWindow::install_window_commands() {
  register_command(CMD_COPY, [this] {
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) edit->copy();
    else pane_->view()->copy();
  });
  register_command(CMD_SELECT_ALL, [this] {
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) edit->selectAll();
    else pane_->view()->selectAll();
  });
  register_command(CMD_FIND, [this] { pane_->open_find(); });
  register_command(CMD_FIND_NEXT, [this] { pane_->find_again(false); });
  register_command(CMD_DATA_SETS_PANEL, [this] {
    panel_->setVisible(panel_->isHidden());
    menu_->set_checked(CMD_DATA_SETS_PANEL, !panel_->isHidden());
    store_layout();
  });
}

void MainWindow::install_commands() {
  install_window_commands();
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
