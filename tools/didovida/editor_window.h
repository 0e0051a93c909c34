#pragma once
// The editor's main window: a plain-text editor in a fixed-pitch font, with a table view of the data
// when it shows a data view with its legend. Large files are fed to the editor in blocks from the
// event loop, so the window stays responsive while they load. Each block remembers the line end it
// had in the file (its user state), so that saving writes every line end back as it was read. A
// file with a line too long to lay out at once is shown with such lines cut, and cannot be edited.

#include <QMainWindow>
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "tools/didovida/command_line.h"
#include "tools/didovida/editor_prompts.h"
#include "tools/didovida/text_file.h"

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTimer;

namespace didovida {

class DataTableModel;

class EditorWindow : public QMainWindow {
  Q_OBJECT
 public:
  // prompts: who answers the editor's questions; null means message boxes and file dialogs.
  explicit EditorWindow(EditorPrompts* prompts = nullptr, QWidget* parent = nullptr);
  ~EditorWindow() override;

  // Opens what the command line asks for. A missing file is reported and the editor keeps its name
  // with an empty document, so Save creates it. Returns false when the file could not be read.
  bool open(const EditorArgs& args);
  bool open_path(const QString& path) { return open(EditorArgs{path.toStdString()}); }

  bool save();
  bool save_as();
  // Asks before losing changes; false when the person cancelled.
  bool maybe_save();

  // Edit > Copy: the selected text, or on the table tab the chosen cells as tab-separated lines
  // under a heading line (table_copy.h).
  void copy();

  // Looks for text from the cursor on, wrapping around once; selects it when found.
  bool find_text(const QString& text, bool backward = false);
  // Line 1 is the first; -k puts the last k lines in view with the cursor on the first of them.
  void go_to_line(int line);

  // Lines longer than this many characters are shown cut, and the file is then opened read-only.
  static constexpr qsizetype LONG_LINE = 20000;

  bool is_loading() const;
  bool shows_cut_lines() const { return cut_lines_; }
  QString path() const { return path_; }
  int line_count() const;
  int cursor_line() const;     // 1-based
  int cursor_column() const;   // 1-based
  int first_visible_line() const;  // 1-based
  QString status_text() const;
  QPlainTextEdit* text_view() const { return text_; }
  QTableView* table_view() const { return table_; }
  DataTableModel* table_model() const { return model_.get(); }

 signals:
  void loaded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_menus();
  void reset_document();
  void insert_next_block();
  void finish_loading();
  void setup_data_view(const EditorArgs& args, const QByteArray& raw);
  void refresh_table_if_stale();
  void update_title();
  void update_status();
  bool write_to(const QString& path);
  QString document_text() const;
  // The document's text with "\n" between blocks, and the line end each block had in the file.
  QString text_and_line_ends(std::vector<LineEnd>& ends) const;
  void ask_find();
  void ask_go_to_line();
  void ask_open();

  std::unique_ptr<EditorPrompts> own_prompts_;
  EditorPrompts* prompts_;
  QTabWidget* tabs_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* position_ = nullptr;
  QTimer* feeder_ = nullptr;
  std::unique_ptr<DataTableModel> model_;
  bool model_stale_ = false;

  QString path_;
  TextFormat format_;
  QByteArray raw_;         // the bytes the document holds while it is unmodified
  bool cut_lines_ = false;  // long lines are shown cut: the document is read-only
  QString pending_;        // text still to be fed to the editor
  qsizetype pending_pos_ = 0;
  std::vector<LineEnd> pending_ends_;  // line ends of the text being fed, one per "\n"
  size_t ends_given_ = 0;  // lines whose block already holds its line end
  int pending_line_ = 1;   // where to go once loaded
  QString last_find_;
};

}  // namespace didovida
