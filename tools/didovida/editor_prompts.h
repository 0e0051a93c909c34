#pragma once
// Every question the editor asks a person goes through here, so tests can answer them.

#include <QString>

class QWidget;

namespace didovida {

enum class UnsavedAnswer { Save, Discard, Cancel };

class EditorPrompts {
 public:
  virtual ~EditorPrompts() = default;
  virtual void warn(const QString& text) = 0;
  virtual UnsavedAnswer ask_unsaved(const QString& document_name) = 0;
  // An empty answer means the person cancelled.
  virtual QString ask_save_path(const QString& suggested) = 0;
  virtual QString ask_open_path(const QString& start_dir) = 0;
};

// Message boxes and file dialogs owned by the editor's window.
class DialogPrompts : public EditorPrompts {
 public:
  explicit DialogPrompts(QWidget* owner) : owner_(owner) {}
  void warn(const QString& text) override;
  UnsavedAnswer ask_unsaved(const QString& document_name) override;
  QString ask_save_path(const QString& suggested) override;
  QString ask_open_path(const QString& start_dir) override;

 private:
  QWidget* owner_;
};

}  // namespace didovida
