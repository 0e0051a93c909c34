// The editor window: opening at a line, missing files, saving back the same bytes, unsaved changes,
// finding text, the data view's table and the loading of large files in blocks.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <deque>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "tools/didovida/data_table_model.h"
#include "tools/didovida/editor_texts.h"
#include "tools/didovida/editor_window.h"

namespace didovida {
namespace {

const std::string kFixtures = std::string(KOLM_FIXTURES) + "/didovida/";

class RecordingPrompts : public EditorPrompts {
 public:
  void warn(const QString& text) override { warnings.push_back(text); }
  UnsavedAnswer ask_unsaved(const QString&) override {
    ++unsaved_questions;
    UnsavedAnswer a = unsaved_answers.empty() ? UnsavedAnswer::Cancel : unsaved_answers.front();
    if (!unsaved_answers.empty()) unsaved_answers.pop_front();
    return a;
  }
  QString ask_save_path(const QString&) override { return save_path; }
  QString ask_open_path(const QString&) override { return {}; }

  std::vector<QString> warnings;
  std::deque<UnsavedAnswer> unsaved_answers;
  int unsaved_questions = 0;
  QString save_path;
};

std::string numbered_lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

EditorArgs args_for(const std::string& path, int line, FileKind kind = FileKind::Text, int delimiter = ' ') {
  EditorArgs a;
  a.path = path;
  a.line = line;
  a.kind = kind;
  a.delimiter = delimiter;
  return a;
}

class DidovidaWindow : public ::testing::Test {
 protected:
  DidovidaWindow() : window(&prompts) {
    window.resize(600, 400);
    window.show();
  }
  RecordingPrompts prompts;
  EditorWindow window;
  kolm::test::TempDir dir;
};

TEST_F(DidovidaWindow, OpensAtAGivenLineOrAtTheEnd) {
  dir.write("report.txt", numbered_lines(200));
  QPlainTextEdit* view = window.text_view();
  auto bottom_line = [&] {
    return view->cursorForPosition(QPoint(0, view->viewport()->height() - 2)).blockNumber() + 1;
  };
  struct Case {
    int line;
    int cursor;
    int top;  // first line in view; 0 when the end of the file limits it
  };
  // -17 shows the last 17 lines (the factorial reports' eigenvalue table); past either end clamps.
  for (const Case c : {Case{1, 1, 1}, Case{50, 50, 50}, Case{-17, 184, 0}, Case{-1, 200, 0}, Case{999, 200, 0},
                       Case{-500, 1, 1}}) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(window.open(args_for(dir.file("report.txt"), c.line)));
    EXPECT_EQ(window.line_count(), 200);
    EXPECT_EQ(window.cursor_line(), c.cursor);
    EXPECT_EQ(window.cursor_column(), 1);
    EXPECT_EQ(window.status_text(), QStringLiteral("Line %1, Col 1").arg(c.cursor));
    if (c.top > 0) {
      EXPECT_EQ(window.first_visible_line(), c.top);
    } else {
      EXPECT_LE(window.first_visible_line(), c.cursor);
      EXPECT_GE(bottom_line(), 200);
    }
  }
  EXPECT_TRUE(prompts.warnings.empty());
}

TEST_F(DidovidaWindow, MissingFileOpensEmptyWithItsNameAndSaveCreatesIt) {
  const std::string path = dir.file("new.txt");
  EXPECT_FALSE(window.open(args_for(path, 1)));
  ASSERT_EQ(prompts.warnings.size(), 1u);
  EXPECT_TRUE(prompts.warnings[0].contains(QString::fromStdString(path)));
  EXPECT_TRUE(window.text_view()->toPlainText().isEmpty());
  EXPECT_EQ(window.path(), QString::fromStdString(path));
  window.text_view()->insertPlainText("hello\n");
  ASSERT_TRUE(window.save());
  EXPECT_EQ(dir.read("new.txt"), "hello\n");
}

TEST_F(DidovidaWindow, SavingKeepsLineEndsEncodingAndUnchangedBytes) {
  // Windows line ends, Latin-1 letters (not valid UTF-8) and a non-breaking space.
  const std::string latin1 = "caff\xE8 1\r\nperch\xE9\xA0x\r\n";
  const std::string utf8 = "citt\xC3\xA0\n\xE2\x82\xAC 5\n";
  dir.write("latin.txt", latin1);
  dir.write("utf8.txt", utf8);
  for (const auto& [name, bytes] : {std::pair{"latin.txt", latin1}, std::pair{"utf8.txt", utf8}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(window.open(args_for(dir.file(name), 1)));
    window.text_view()->moveCursor(QTextCursor::End);
    window.text_view()->insertPlainText("z");
    window.text_view()->textCursor().deletePreviousChar();
    ASSERT_TRUE(window.save());
    EXPECT_EQ(dir.read(name), bytes);
  }
  // A character Latin-1 cannot hold turns the file into UTF-8 rather than being lost.
  ASSERT_TRUE(window.open(args_for(dir.file("latin.txt"), 1)));
  window.text_view()->insertPlainText(QString::fromUtf8("\xE2\x82\xAC"));
  ASSERT_TRUE(window.save());
  EXPECT_EQ(dir.read("latin.txt"), "\xE2\x82\xAC" "caff\xC3\xA8 1\r\nperch\xC3\xA9\xC2\xA0x\r\n");
}

// A byte order mark, lone carriage returns and mixed line ends: saved unchanged they come back byte
// for byte; after edits every line the person did not touch keeps its own line end.
TEST_F(DidovidaWindow, SavingKeepsTheMarkAndEachLinesOwnLineEnd) {
  const std::string bytes = "\xEF\xBB\xBF" "one\r\ntwo\rthree\r\r\nfour\nfive";
  dir.write("mixed.txt", bytes);
  ASSERT_TRUE(window.open(args_for(dir.file("mixed.txt"), 1)));
  EXPECT_EQ(window.line_count(), 6);
  ASSERT_TRUE(window.save());
  EXPECT_EQ(dir.read("mixed.txt"), bytes);

  // Type in line 2, join lines 3 and 4 (the empty one), add a line after "four": the new line
  // takes the file's first line end, CRLF.
  QTextDocument* doc = window.text_view()->document();
  QTextCursor c(doc->findBlockByNumber(1));
  c.movePosition(QTextCursor::EndOfBlock);
  c.insertText("2");
  c = QTextCursor(doc->findBlockByNumber(2));
  c.movePosition(QTextCursor::EndOfBlock);
  c.deleteChar();
  c = QTextCursor(doc->findBlockByNumber(3));
  c.movePosition(QTextCursor::EndOfBlock);
  c.insertText("\nadded");
  ASSERT_TRUE(window.save());
  EXPECT_EQ(dir.read("mixed.txt"), "\xEF\xBB\xBF" "one\r\ntwo2\rthree\r\nfour\nadded\r\nfive");
}

// A line of several megabytes would freeze the window while it is laid out: such a file opens at
// once, read-only, with its long lines cut and a notice; saving it copies the bytes unchanged.
TEST_F(DidovidaWindow, HugeLinesOpenReadOnlyAndCut) {
  const std::string huge = "start" + std::string(3'000'000, 'x') + "\r\nlast\rline";
  dir.write("huge.txt", huge);
  ASSERT_TRUE(window.open(args_for(dir.file("huge.txt"), 1)));
  QElapsedTimer clock;
  clock.start();
  while (window.is_loading() && clock.elapsed() < 60000) QCoreApplication::processEvents();
  ASSERT_FALSE(window.is_loading());
  EXPECT_TRUE(window.shows_cut_lines());
  EXPECT_TRUE(window.text_view()->isReadOnly());
  EXPECT_TRUE(window.windowTitle().contains("read-only"));
  ASSERT_EQ(prompts.warnings.size(), 1u);
  EXPECT_TRUE(prompts.warnings[0].contains("huge.txt"));
  EXPECT_EQ(window.line_count(), 3);
  const QString first = window.text_view()->document()->firstBlock().text();
  EXPECT_TRUE(first.startsWith("startxxx"));
  EXPECT_LT(first.size(), EditorWindow::LONG_LINE + 64);
  EXPECT_EQ(window.text_view()->document()->lastBlock().text(), QString("line"));
  window.text_view()->grab();  // lays out what is shown

  ASSERT_TRUE(window.save());
  EXPECT_EQ(dir.read("huge.txt"), huge);
  prompts.save_path = QString::fromStdString(dir.file("copy.txt"));
  ASSERT_TRUE(window.save_as());
  EXPECT_EQ(dir.read("copy.txt"), huge);

  // A file whose lines fit opens editable again.
  dir.write("small.txt", "a\n");
  ASSERT_TRUE(window.open(args_for(dir.file("small.txt"), 1)));
  EXPECT_FALSE(window.shows_cut_lines());
  EXPECT_FALSE(window.text_view()->isReadOnly());
}

TEST_F(DidovidaWindow, AsksBeforeLosingChanges) {
  dir.write("a.txt", "one\n");
  ASSERT_TRUE(window.open(args_for(dir.file("a.txt"), 1)));
  EXPECT_TRUE(window.close());  // nothing changed: no question
  EXPECT_EQ(prompts.unsaved_questions, 0);

  window.show();
  window.text_view()->insertPlainText("two ");
  prompts.unsaved_answers = {UnsavedAnswer::Cancel, UnsavedAnswer::Save};
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(dir.read("a.txt"), "one\n");
  EXPECT_TRUE(window.close());
  EXPECT_EQ(dir.read("a.txt"), "two one\n");
  EXPECT_EQ(prompts.unsaved_questions, 2);

  // An untitled document asks where to save; cancelling that keeps the window open.
  window.show();
  window.open(EditorArgs{});
  window.text_view()->insertPlainText("draft");
  prompts.unsaved_answers = {UnsavedAnswer::Save};
  prompts.save_path.clear();
  EXPECT_FALSE(window.close());
  prompts.unsaved_answers = {UnsavedAnswer::Save};
  prompts.save_path = QString::fromStdString(dir.file("draft.txt"));
  EXPECT_TRUE(window.close());
  EXPECT_EQ(dir.read("draft.txt"), "draft");
}

TEST_F(DidovidaWindow, FindWrapsAroundAndKeepsTheCursorWhenAbsent) {
  dir.write("f.txt", "alpha\nbeta\ngamma BETA\n");
  ASSERT_TRUE(window.open(args_for(dir.file("f.txt"), 3)));
  ASSERT_TRUE(window.find_text("beta"));
  EXPECT_EQ(window.cursor_line(), 3);  // the match after the cursor, ignoring case
  ASSERT_TRUE(window.find_text("beta"));
  EXPECT_EQ(window.cursor_line(), 2);  // wrapped to the top
  EXPECT_EQ(window.text_view()->textCursor().selectedText(), QString("beta"));
  EXPECT_FALSE(window.find_text("delta"));
  EXPECT_EQ(window.cursor_line(), 2);
}

TEST_F(DidovidaWindow, DataViewShowsATableAndStaysEditableAsText) {
  ASSERT_TRUE(window.open(args_for(kFixtures + "survey.bin.dat", 1, FileKind::DataView, ',')));
  ASSERT_NE(window.table_view(), nullptr);
  DataTableModel* model = window.table_model();
  ASSERT_EQ(model->rowCount(), 4);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QString("Respondent id"));
  EXPECT_EQ(model->data(model->index(1, 2), Qt::ToolTipRole).toString(), QString("Centre"));
  EXPECT_EQ(window.line_count(), 5);  // the text keeps the heading line

  // Edits in the text show in the table when it is looked at again.
  QTextCursor c(window.text_view()->document()->findBlockByNumber(1));
  c.movePosition(QTextCursor::EndOfBlock);
  c.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 7);
  c.deleteChar();
  c.insertText("S");
  auto* tabs = qobject_cast<QTabWidget*>(window.centralWidget());
  tabs->setCurrentWidget(window.text_view());
  tabs->setCurrentWidget(window.table_view());
  EXPECT_EQ(model->data(model->index(0, 2), Qt::ToolTipRole).toString(), QString("South and islands"));
}

// Ctrl+C on the table copies the chosen cells as tab-separated lines under their column names; a
// cell of those rows and columns left out of the choice stays an empty field.
TEST_F(DidovidaWindow, TheTableCopiesTheChosenCellsWithTheirHeadings) {
  ASSERT_TRUE(window.open(args_for(kFixtures + "survey.bin.dat", 1, FileKind::DataView, ',')));
  QTableView* table = window.table_view();
  ASSERT_NE(table, nullptr);
  DataTableModel* model = window.table_model();
  auto* tabs = qobject_cast<QTabWidget*>(window.centralWidget());
  tabs->setCurrentWidget(table);
  QItemSelection chosen(model->index(0, 0), model->index(1, 1));
  chosen.select(model->index(3, 2), model->index(3, 2));
  table->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
  QGuiApplication::clipboard()->clear();
  table->setFocus();
  // Edit > Copy, the action Ctrl+C sets off.
  QAction* action = nullptr;
  for (QAction* a : window.findChildren<QAction*>()) {
    if (a->shortcut() == QKeySequence(QKeySequence::Copy)) action = a;
  }
  ASSERT_NE(action, nullptr);
  action->trigger();
  const QString h0 = model->headerData(0, Qt::Horizontal).toString();
  const QString h1 = model->headerData(1, Qt::Horizontal).toString();
  const QString h2 = model->headerData(2, Qt::Horizontal).toString();
  auto cell = [&](int r, int c) { return model->data(model->index(r, c)).toString(); };
  const QString expected = h0 + "\t" + h1 + "\t" + h2 + "\n" +
                           cell(0, 0) + "\t" + cell(0, 1) + "\t\n" +
                           cell(1, 0) + "\t" + cell(1, 1) + "\t\n" +
                           "\t\t" + cell(3, 2) + "\n";
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
  EXPECT_FALSE(cell(0, 0).isEmpty());

  // On the text tab the same command copies the selected text.
  tabs->setCurrentWidget(window.text_view());
  window.text_view()->selectAll();
  action->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            window.text_view()->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

TEST_F(DidovidaWindow, DataViewWithoutAUsableLegendFallsBackToText) {
  dir.write("v.bin.dat", "1 2\n");
  dir.write("v.bin.leg", "2\n\"A\" 1 0\n");
  ASSERT_TRUE(window.open(args_for(dir.file("v.bin.dat"), 1, FileKind::DataView)));
  EXPECT_EQ(window.table_view(), nullptr);
  ASSERT_EQ(prompts.warnings.size(), 1u);
  EXPECT_TRUE(prompts.warnings[0].contains("v.bin.leg"));
  EXPECT_EQ(window.text_view()->toPlainText(), QString("1 2\n"));
}

TEST_F(DidovidaWindow, LargeFileLoadsInBlocksWhileTheWindowStaysResponsive) {
  {
    std::ofstream out(dir.file("big.txt"), std::ios::binary);
    const std::string row = std::string(70, 'x') + "\n";
    for (int i = 0; i < 60000; ++i) out << row;  // about 4 MB
  }
  ASSERT_TRUE(window.open(args_for(dir.file("big.txt"), -5)));
  EXPECT_TRUE(window.is_loading());
  EXPECT_FALSE(window.save());  // nothing is written from a half-loaded document

  bool event_loop_ran_while_loading = false;
  QTimer::singleShot(0, [&] { event_loop_ran_while_loading = window.is_loading(); });
  QElapsedTimer clock;
  clock.start();
  while (window.is_loading() && clock.elapsed() < 60000) QCoreApplication::processEvents();
  ASSERT_FALSE(window.is_loading());
  EXPECT_TRUE(event_loop_ran_while_loading);
  EXPECT_EQ(window.line_count(), 60000);
  EXPECT_EQ(window.cursor_line(), 59996);
  EXPECT_FALSE(window.isWindowModified());
}

// Started by an Italian program, the editor's menus, status and titles are Italian, "Loading..."
// included; the language is chosen before the window builds its menus.
TEST(DidovidaLanguage, MenusAndStatusFollowTheProgramsLanguage) {
  struct Case {
    int language;
    QStringList menus;
    QString first_item, loading, untitled;
  };
  for (const Case& c : {Case{0, {"&File", "&Edit"}, "&New", "Loading...", "Untitled"},
                        Case{1, {"&File", "&Modifica"}, "&Nuovo", "Caricamento...", "Senza titolo"}}) {
    SCOPED_TRACE(c.language);
    use_editor_language(c.language);
    RecordingPrompts prompts;
    EditorWindow window(&prompts);
    window.show();
    QStringList menus;
    for (QAction* a : window.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, c.menus);
    EXPECT_EQ(window.menuBar()->actions()[0]->menu()->actions()[0]->text(), c.first_item);
    EXPECT_TRUE(window.windowTitle().startsWith(c.untitled)) << window.windowTitle().toStdString();
    kolm::test::TempDir dir;
    {
      std::ofstream out(dir.file("big.txt"), std::ios::binary);
      for (int i = 0; i < 40000; ++i) out << std::string(70, 'x') << "\n";
    }
    ASSERT_TRUE(window.open(args_for(dir.file("big.txt"), 1)));
    QString status;
    while (window.is_loading()) {
      QCoreApplication::processEvents();
      if (status.isEmpty()) status = window.statusBar()->currentMessage();
    }
    EXPECT_TRUE(status.startsWith(c.loading)) << status.toStdString();
  }
  use_editor_language(0);
}

}  // namespace
}  // namespace didovida
