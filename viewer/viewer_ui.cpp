/*
 * Carries out the program's requests to the user and the system with Qt: message boxes, file and
 * folder choosers, the wait cursor, starting programs and the help window. Requests arrive as
 * plain strings and kolm constants, are translated into Qt settings, and the outcome is translated
 * back, so callers need no Qt types. Dialogs take the active window as their parent and block
 * until they are answered. Only the help window is kept between calls.
 */
#include "viewer/viewer_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace ventrik {

QString display_text(const std::string& text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // ViewerStrings marks line breaks inside a text with carriage returns; Qt needs newlines to
  // break the line.
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

HelpWindow::HelpWindow() {
  setWindowTitle("VENTRIK - Help");
  resize(560, 420);
  setOpenExternalLinks(false);
}

void HelpWindow::open(const std::string& page, int topic) {
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
  // Topic 12 becomes the anchor "t12", which the help page has to define. A topic of 0 or less
  // opens the page without one.
  if (topic > 0) url.setFragment(QString("t%1").arg(topic));
  setSource(url);
  // Scrolling comes after setSource, because the anchor can be found only in a loaded page.
  if (topic > 0) scrollToAnchor(url.fragment());
  show();
  raise();
}

int ViewerUi::message_box(const std::string& text, const std::string& caption, unsigned style) {
  QMessageBox box(QApplication::activeWindow());
  box.setText(display_text(text));
  box.setWindowTitle(display_text(caption));
  // The style packs two choices into one number: the icon in bits 4 to 7 and the buttons in bits 0
  // to 3.
  const unsigned icon = style & 0xF0;
  box.setIcon(icon == kolm::BOX_ICON_ERROR      ? QMessageBox::Critical
              : icon == kolm::BOX_ICON_QUESTION ? QMessageBox::Question
              : icon == kolm::BOX_ICON_WARNING  ? QMessageBox::Warning
              : icon == kolm::BOX_ICON_INFO     ? QMessageBox::Information
                                                : QMessageBox::NoIcon);
  const unsigned buttons = style & 0xF;
  if (buttons == kolm::BOX_YES_NO) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  } else if (buttons == kolm::BOX_OK_CANCEL) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  } else {
    // Any other button code gets a lone OK button, whose answer falls to the default case below.
    box.setStandardButtons(QMessageBox::Ok);
  }
  // Qt treats closing the box as its No or Cancel button where there is one, so a dismissed
  // question does not count as consent.
  switch (box.exec()) {
    case QMessageBox::Yes: return kolm::ANSWER_YES;
    case QMessageBox::No: return kolm::ANSWER_NO;
    case QMessageBox::Cancel: return kolm::ANSWER_CANCEL;
    default: return kolm::ANSWER_OK;
  }
}

void ViewerUi::beep() { QApplication::beep(); }

void ViewerUi::set_wait_cursor(bool on) {
  if (on) {
    // Qt stacks override cursors, so each call with true needs its own call with false, or the
    // wait cursor remains.
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

bool ViewerUi::choose_file(const kolm::FileChooserRequest& request, std::vector<std::string>& paths) {
  QStringList filters;
  for (const kolm::FileFilter& f : request.filters) {
    // Patterns match without regard to case, as they did where the files come from.
    QString pattern = QString::fromStdString(f.pattern);
    // A pattern "*.dat" is listed as "*.dat *.DAT", so both spellings are found on file systems
    // that distinguish case.
    filters << QString::fromStdString(f.label) + " (" + pattern.toLower() + " " + pattern.toUpper() + ")";
  }
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.title),
                     QString::fromStdString(request.initial_dir));
  dialog.setNameFilters(filters);
  dialog.setAcceptMode(request.mode == kolm::FileChooserMode::Save ? QFileDialog::AcceptSave
                                                                  : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.mode == kolm::FileChooserMode::Open           ? QFileDialog::ExistingFile
                     : request.mode == kolm::FileChooserMode::OpenMultiple ? QFileDialog::ExistingFiles
                                                                            : QFileDialog::AnyFile);
  // Qt appends the suffix to a name typed without one.
  if (!request.default_extension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.default_extension));
  if (!request.initial_name.empty()) dialog.selectFile(QString::fromStdString(request.initial_name));
  // Cancelling returns before paths is cleared, so the caller's list stays as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  paths.clear();
  for (const QString& f : dialog.selectedFiles()) paths.push_back(f.toStdString());
  return !paths.empty();
}

bool ViewerUi::choose_folder(const std::string& title, const std::string& initial_dir, std::string& folder) {
  QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString::fromStdString(title),
                                                     QString::fromStdString(initial_dir));
  // An empty result means the dialog was cancelled; folder then keeps its old value.
  if (chosen.isEmpty()) return false;
  folder = chosen.toStdString();
  return true;
}

bool ViewerUi::start_program(const kolm::ProgramLaunch& launch) {
  if (launch.argv.empty()) return false;
  QStringList args;
  // The first element is the program itself. The others are passed as separate arguments without a
  // shell, so spaces in a path need no quoting.
  for (size_t i = 1; i < launch.argv.size(); ++i) args << QString::fromStdString(launch.argv[i]);
  const QString program = QString::fromStdString(launch.argv[0]);
  // Blocks until the program ends. Qt reports a failed start or a crash as a negative number, so a
  // program that exits with an error code of 1 still counts as started.
  if (launch.wait) return QProcess::execute(program, args) >= 0;
  return QProcess::startDetached(program, args);
}

void ViewerUi::show_help(const std::string& help_path, int topic) {
  // Created at the first request and reused afterwards. The window belongs to this object, which
  // run declares after the QApplication, so it is destroyed while the application still exists.
  if (!help_) help_ = std::make_unique<HelpWindow>();
  help_->open(help_path, topic);
}

}  // namespace ventrik
