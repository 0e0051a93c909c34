/*
 * Puts the editor's questions to the person through modal Qt dialogs over the owner window, with
 * wording taken from say(), and turns the replies into the plain values the editor window acts on.
 */
#include "tools/didovida/editor_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

#include "tools/didovida/editor_texts.h"

namespace didovida {

void DialogPrompts::warn(const QString& text) {
  QMessageBox::warning(owner_, QStringLiteral("didovida"), text);
}

UnsavedAnswer DialogPrompts::ask_unsaved(const QString& document_name) {
  const auto answer = QMessageBox::warning(
      owner_, QStringLiteral("didovida"),
      say("%1 has unsaved changes.\nSave them?").arg(document_name),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  // Save is the default button. Any reply other than Save or Discard, such as dismissing the box
  // with Escape, counts as Cancel, so changes are not dropped by accident.
  if (answer == QMessageBox::Save) return UnsavedAnswer::Save;
  if (answer == QMessageBox::Discard) return UnsavedAnswer::Discard;
  return UnsavedAnswer::Cancel;
}

QString DialogPrompts::ask_save_path(const QString& suggested) {
  return QFileDialog::getSaveFileName(owner_, say("Save As"), suggested);
}

QString DialogPrompts::ask_open_path(const QString& start_dir) {
  return QFileDialog::getOpenFileName(owner_, say("Open"), start_dir);
}

}  // namespace didovida
