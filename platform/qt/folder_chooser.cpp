/*
 * Lets the user pick a folder in a modal dialog built from resource text held in memory. On Init
 * the dialog procedure creates a FolderBrowser, which puts a file system list into one control and
 * writes each folder it enters into an edit box. The edit box, not the list, supplies the answer:
 * OK takes its text as it stands at that moment. The procedure works on locals of the function
 * that runs the dialog, which is possible because the modal run ends before that function returns.
 */
#include "platform/qt/folder_chooser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QInputDialog>
#include <QListView>
#include <QMessageBox>

#include "platform/qt/dialog_host.h"

namespace kolm {

namespace {

constexpr const char* kFolderChooserResource =
    "dialog MyOpenFileBox - 6 12\n"
    "-1 label 0 0 1 1 @945\n"
    "4000 edit 0 1 1 5 -\n"
    "1119 picture 1 0 10 6 -\n"
    "3002 button 11 0 1 3 @942\n"
    "3000 default 11 3 1 1 \"&OK\"\n"
    "3001 button 11 4 1 1 @928\n";

// A text of the message table, through the resolver the program installed.
QString message_text(int n) {
  ResourceText text;
  text.source = ResourceText::Source::Message;
  text.message = n;
  return QString::fromStdString(resolve_resource_text(text));
}

// The contents of the folder being browsed; entering a folder updates edit 4000.
class FolderBrowser {
 public:
  FolderBrowser(QtDialog& dialog, const QString& start) : dialog_(dialog) {
    QWidget* area = dialog.control_widget(FOLDER_VIEW_AREA);
    // Model, view and layout are children of the control's widget, so Qt deletes them with it and
    // FolderBrowser needs no destructor.
    model_ = new QFileSystemModel(area);
    // NoDot hides "." but leaves "..", which gives the user a way up.
    model_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
    view_ = new QListView(area);
    view_->setModel(model_);
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    area->setMinimumSize(360, 240);
    // The lambda keeps this, so the browser must stay alive for as long as the user can reach the
    // list.
    QObject::connect(view_, &QListView::doubleClicked, [this](const QModelIndex& index) { open(index); });
    enter(start);
  }

  void enter(const QString& folder) {
    // Removes the ".." of a step up: "/home/docs/.." becomes "/home".
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    current_ = clean;
    view_->setRootIndex(model_->setRootPath(clean));
    dialog_.set_text(FOLDER_EDIT, clean.toStdString());
  }

  // Asks for a name, makes that folder inside the one shown and enters it.
  void make_folder() {
    bool ok = false;
    const QString name = QInputDialog::getText(view_->window(), message_text(942).remove(QLatin1Char('&')),
                                               message_text(943), QLineEdit::Normal, QString(), &ok)
                             .trimmed();
    if (!ok || name.isEmpty()) return;
    const QString path = QDir(current_).filePath(name);
    // One new folder inside the one shown: a name holding a separator or naming a folder that is
    // there already is refused.
    const bool plain_name = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                            name != QLatin1String("..") && name != QLatin1String(".");
    // Tested from left to right, so "a/b" is refused before mkdir() could see it; mkdir() itself
    // fails for a name that exists.
    if (!plain_name || !QDir(current_).mkdir(name) || !QFileInfo(path).isDir()) {
      QMessageBox::warning(view_->window(), message_text(942).remove(QLatin1Char('&')),
                           message_text(944).replace(QStringLiteral("%s"), QDir::toNativeSeparators(path)));
      return;
    }
    enter(path);
  }

 private:
  void open(const QModelIndex& index) {
    if (model_->isDir(index)) {
      enter(model_->filePath(index));
    } else {
      QApplication::beep();  // a file is not a folder: the chooser stays open
    }
  }

  QtDialog& dialog_;
  QString current_;
  QFileSystemModel* model_;
  QListView* view_;
};

}  // namespace

bool run_folder_chooser(const std::string& title, const std::string& initial_dir, std::string& folder) {
  DialogResource resource;
  std::string error;
  if (!parse_dialog_resource(kFolderChooserResource, "folder chooser", resource, error)) return false;
  QString start = QString::fromStdString(initial_dir);
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::currentPath();

  std::string chosen;
  std::unique_ptr<FolderBrowser> browser;
  DialogProc proc = [&](Dialog& d, const DialogEvent& e) {
    if (e.kind == DialogEventKind::Init) {
      d.set_title(title);
      // The cast holds because make_dialog() builds a QtDialog. Init is delivered before any
      // command, so browser is set when FOLDER_NEW arrives.
      browser = std::make_unique<FolderBrowser>(static_cast<QtDialog&>(d), start);
      d.set_focus(FOLDER_EDIT);
      return true;
    }
    // Close is answered with false too, which makes request_close() end the dialog with
    // DIALOG_CANCEL.
    if (e.kind != DialogEventKind::Command || e.notify != Notify::Clicked) return false;
    if (e.id == FOLDER_OK) {
      chosen = d.text(FOLDER_EDIT);
      d.end(DIALOG_OK);
      return true;
    }
    if (e.id == FOLDER_NEW) {
      browser->make_folder();
      return true;
    }
    if (e.id == FOLDER_CANCEL) {
      d.end(DIALOG_CANCEL);
      return true;
    }
    return false;
  };
  std::shared_ptr<QtDialog> dialog = make_dialog(resource, proc);
  const int result = run_built_modal(*dialog);
  // The browser refers to the dialog, which as the later local would otherwise be destroyed first.
  browser.reset();
  // The caller's folder is left untouched on cancel and on an empty edit box.
  if (result != DIALOG_OK || chosen.empty()) return false;
  folder = chosen;
  return true;
}

}  // namespace kolm
