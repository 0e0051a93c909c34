#include "platform/qt/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/process.h"
#include "platform/qt/control_widgets.h"
#include "platform/qt/folder_chooser.h"
#include "platform/qt/help_window.h"

namespace kolm {

namespace {

QMessageBox::Icon box_icon(unsigned style) {
  switch (style & 0xF0u) {
    case BOX_ICON_ERROR: return QMessageBox::Critical;
    case BOX_ICON_QUESTION: return QMessageBox::Question;
    case BOX_ICON_WARNING: return QMessageBox::Warning;
    case BOX_ICON_INFO: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons box_buttons(unsigned style) {
  switch (style & 0xFu) {
    case BOX_OK_CANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case BOX_YES_NO: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

int box_answer(int button) {
  switch (button) {
    case QMessageBox::Cancel: return ANSWER_CANCEL;
    case QMessageBox::Yes: return ANSWER_YES;
    case QMessageBox::No: return ANSWER_NO;
    default: return ANSWER_OK;
  }
}

// Both cases of a pattern, since this file system tells them apart and the package's users do not.
QString both_cases(const std::string& pattern) {
  QStringList parts;
  for (const QString& p : QString::fromStdString(pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString t = p.trimmed();
    for (const QString& v : {t, t.toLower(), t.toUpper()}) {
      if (!parts.contains(v)) parts.push_back(v);
    }
  }
  return parts.join(QLatin1Char(' '));
}

}  // namespace

std::string qt_file_filter(const FileFilter& filter) {
  return (QString::fromStdString(filter.label).trimmed() + QStringLiteral(" (") + both_cases(filter.pattern) +
          QStringLiteral(")"))
      .toStdString();
}

QtUi::QtUi() = default;
QtUi::~QtUi() {
  while (wait_depth_ > 0) set_wait_cursor(false);
}

int QtUi::message_box(const std::string& text, const std::string& caption, unsigned style) {
  QWidget* owner = (style & BOX_NO_OWNER) != 0 ? nullptr : QApplication::activeWindow();
  QMessageBox box(box_icon(style), QString::fromStdString(caption), with_line_breaks(text), box_buttons(style),
                  owner);
  if ((style & BOX_DEFAULT_SECOND) != 0) {
    box.setDefaultButton((style & 0xFu) == BOX_YES_NO ? QMessageBox::No : QMessageBox::Cancel);
  }
  if ((style & BOX_TOPMOST) != 0) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if ((style & (BOX_FOREGROUND | BOX_TOPMOST)) != 0) {
    box.show();
    box.raise();
    box.activateWindow();
  }
  return box_answer(box.exec());
}

void QtUi::beep() { QApplication::beep(); }

void QtUi::set_wait_cursor(bool on) {
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++wait_depth_;
  } else if (wait_depth_ > 0) {
    QApplication::restoreOverrideCursor();
    --wait_depth_;
  }
}

bool QtUi::choose_file(const FileChooserRequest& request, std::vector<std::string>& paths) {
  paths.clear();
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.title),
                     QString::fromStdString(request.initial_dir));
  QStringList filters;
  for (const FileFilter& f : request.filters) filters.push_back(QString::fromStdString(qt_file_filter(f)));
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  // The labels already show their patterns; the added case variants stay out of sight.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  switch (request.mode) {
    case FileChooserMode::Save:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      break;
    case FileChooserMode::OpenMultiple: dialog.setFileMode(QFileDialog::ExistingFiles); break;
    case FileChooserMode::Open: dialog.setFileMode(QFileDialog::ExistingFile); break;
  }
  if (!request.default_extension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.default_extension));
  if (!request.initial_name.empty()) dialog.selectFile(QString::fromStdString(request.initial_name));
  // The package asks before overwriting, in its own words.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted) return false;
  for (const QString& f : dialog.selectedFiles()) paths.push_back(f.toStdString());
  return !paths.empty();
}

bool QtUi::choose_folder(const std::string& title, const std::string& initial_dir, std::string& folder) {
  return run_folder_chooser(title, initial_dir, folder);
}

bool QtUi::start_program(const ProgramLaunch& launch) {
  return run_process(launch.argv, launch.wait).started;
}

void QtUi::show_help(const std::string& help_path, int topic) {
  if (!help_) help_ = std::make_unique<HelpWindow>();
  help_->show_topic(help_path, topic);
}

}  // namespace kolm
