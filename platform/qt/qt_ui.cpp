#include "platform/qt/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/process.h"
#include "platform/qt/control_widgets.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/folder_chooser.h"
#include "platform/qt/help_window.h"
#include "platform/qt/program_wait.h"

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

// The position of the filter the dialog reports as chosen: with their details hidden, filters are
// reported by their label alone.
qsizetype filter_index(const QStringList& filters, const QString& chosen) {
  for (qsizetype k = 0; k < filters.size(); ++k) {
    if (filters[k] == chosen || filters[k].startsWith(chosen + QStringLiteral(" ("))) return k;
  }
  return -1;
}

}  // namespace

std::string qt_file_filter(const FileFilter& filter) {
  return (QString::fromStdString(filter.label).trimmed() + QStringLiteral(" (") + both_cases(filter.pattern) +
          QStringLiteral(")"))
      .toStdString();
}

std::string filter_extension(const FileFilter& filter) {
  const QString pattern = QString::fromStdString(filter.pattern).trimmed();
  if (!pattern.startsWith(QLatin1String("*.")) || pattern.contains(QLatin1Char(';'))) return "";
  const QString extension = pattern.mid(2);
  if (extension.isEmpty() || extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'))) return "";
  return extension.toLower().toStdString();
}

std::string with_chosen_extension(const std::string& path, const std::vector<FileFilter>& filters, int chosen) {
  const QString name = QString::fromStdString(path);
  const QString suffix = QFileInfo(name).suffix().toLower();
  for (const FileFilter& f : filters) {
    if (!suffix.isEmpty() && suffix.toStdString() == filter_extension(f)) return path;
  }
  if (chosen < 0 || chosen >= static_cast<int>(filters.size())) return path;
  const std::string extension = filter_extension(filters[static_cast<size_t>(chosen)]);
  return extension.empty() ? path : path + "." + extension;
}

QtUi::QtUi() = default;
QtUi::~QtUi() {
  while (wait_depth_ > 0) set_wait_cursor(false);
}

int QtUi::message_box(const std::string& text, const std::string& caption, unsigned style) {
  QWidget* owner = (style & BOX_NO_OWNER) != 0 ? nullptr : dialog_owner_window();
  // A box asked for without a caption carries the package's name, never the program file's.
  const QString title = caption.empty() ? QStringLiteral("KOLMEN") : QString::fromStdString(caption);
  QMessageBox box(box_icon(style), title, with_line_breaks(text), box_buttons(style), owner);
  if ((style & BOX_DEFAULT_SECOND) != 0) {
    box.setDefaultButton((style & 0xFu) == BOX_YES_NO ? QMessageBox::No : QMessageBox::Cancel);
  }
  if ((style & BOX_TOPMOST) != 0) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // Every box comes up in front with the focus: it may be asked for while the editor's window,
  // another program's, is the active one.
  box.show();
  box.raise();
  box.activateWindow();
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
  QFileDialog dialog(dialog_owner_window(), QString::fromStdString(request.title),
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
  if (request.mode == FileChooserMode::Save) {
    // The type of the default extension is the one offered first; a name typed without an
    // extension gets that of the type chosen when the dialog closes.
    for (size_t k = 0; k < request.filters.size(); ++k) {
      const std::string extension = filter_extension(request.filters[k]);
      if (!extension.empty() && extension == QString::fromStdString(request.default_extension).toLower().toStdString()) {
        dialog.selectNameFilter(filters[static_cast<qsizetype>(k)]);
      }
    }
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request, &filters](const QString& f) {
      const qsizetype k = filter_index(filters, f);
      if (k >= 0) dialog.setDefaultSuffix(QString::fromStdString(filter_extension(request.filters[static_cast<size_t>(k)])));
    });
  }
  if (!request.initial_name.empty()) dialog.selectFile(QString::fromStdString(request.initial_name));
  // The package asks before overwriting, in its own words.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted) return false;
  const int chosen = static_cast<int>(filter_index(filters, dialog.selectedNameFilter()));
  for (const QString& f : dialog.selectedFiles()) {
    // A name saved under a type gets that type's extension.
    const std::string path = f.toStdString();
    paths.push_back(request.mode == FileChooserMode::Save ? with_chosen_extension(path, request.filters, chosen) : path);
  }
  return !paths.empty();
}

bool QtUi::choose_folder(const std::string& title, const std::string& initial_dir, std::string& folder) {
  return run_folder_chooser(title, initial_dir, folder);
}

bool QtUi::start_program(const ProgramLaunch& launch) {
  if (!launch.wait || launch.waiting_text.empty()) return run_process(launch.argv, launch.wait).started;
  int pid = -1;
  if (!start_waited_process(launch.argv, pid).started) return false;
  wait_for_program_painting(pid, launch.waiting_text);
  return true;
}

void QtUi::show_help(const std::string& help_path, int topic) {
  if (!help_) help_ = std::make_unique<HelpWindow>();
  help_->show_topic(help_path, topic);
}

}  // namespace kolm
