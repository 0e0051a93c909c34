#pragma once
// The main window's output pane: a read-only text view of every line the commands write, that
// scrolls back over the whole session (wheel, Page Up/Down, scroll bar), lets the user select and
// copy its text, and finds text through a find bar (Ctrl+F, F3, Shift+F3). It follows the newest
// line unless the user has scrolled up to read an older one.

#include <QAction>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include "shell/output.h"

class QLineEdit;
class QToolButton;

namespace kolm {

class PaneView : public QPlainTextEdit, public PaneSurface {
 public:
  explicit PaneView(QWidget* parent);
  ~PaneView() override;

  // PaneSurface: from any thread; other threads' lines are queued to the view's thread.
  void finish_line(const std::string& text) override;
  void set_open_line(const std::string& text) override;

  // Looks for text from the selection on (or back from it), wrapping around once; selects it
  // and brings it into view when found.
  bool find_text(const QString& text, bool backward);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void apply(const QString& text, bool finish);
  bool at_bottom() const;
};

// The pane with its find bar below it, hidden until the user asks to find.
class PaneWidget : public QWidget {
 public:
  explicit PaneWidget(QWidget* parent);
  PaneView* view() const { return view_; }
  QLineEdit* find_edit() const { return find_edit_; }
  // Shows the find bar with the selected text (when it is on one line) and puts the focus there.
  void open_find();
  // Looks for the find bar's text again (F3, Shift+F3); opens the bar when it is empty.
  void find_again(bool backward);
  void close_find();
  // The captions in the language of the message table.
  void show_texts();
  // The main window's Find action, offered in the pane's context menu too.
  void set_find_action(QAction* action) { find_action_ = action; }
  QAction* find_action() const { return find_action_; }
  // Looks for the find bar's text, forward or backward; false (and the bar marked) when absent.
  bool find(bool backward);

 private:
  void show_found(bool found);

  PaneView* view_ = nullptr;
  QWidget* find_bar_ = nullptr;
  QLineEdit* find_edit_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QToolButton* close_ = nullptr;
  QPointer<QAction> find_action_;
};

}  // namespace kolm
