/*
 * Runs the Qt interface with real windows and checks both what they show and what the calls give
 * back. A modal call blocks in its own event loop, so the code that answers it, a timer callback
 * or a dialog script, is queued first; it finds the open window, copies out what it shows and
 * presses a button, and the checks follow once the call has returned. The help window is not modal
 * and is inspected between calls. Widgets need an existing QApplication, and tests that change the
 * toolkit language or the dialog text resolver put them back.
 */
#include "platform/qt/qt_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QKeyEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

#include "platform/dialog.h"
#include "platform/qt/folder_chooser.h"
#include "platform/qt/help_window.h"
#include "platform/qt/toolkit_language.h"
#include "support/temp_dir.h"

namespace kolm {
namespace {

// The rows mix button sets, icons and extra flags in one style word, so an extra flag that
// disturbed the choice of buttons or icon would show up as a wrong icon or answer.
TEST(QtUi, MessageBoxStylesGiveTheirButtonsAndAnswers) {
  const struct {
    unsigned style;
    QMessageBox::StandardButton press;
    QMessageBox::Icon icon;
    int answer;
  } cases[] = {
      {BOX_YES_NO | BOX_ICON_WARNING, QMessageBox::No, QMessageBox::Warning, ANSWER_NO},
      {BOX_YES_NO | BOX_ICON_QUESTION | BOX_FOREGROUND, QMessageBox::Yes, QMessageBox::Question, ANSWER_YES},
      {BOX_OK_CANCEL | BOX_ICON_ERROR, QMessageBox::Cancel, QMessageBox::Critical, ANSWER_CANCEL},
      {BOX_OK | BOX_ICON_INFO | BOX_NO_OWNER, QMessageBox::Ok, QMessageBox::Information, ANSWER_OK},
  };
  QtUi ui;
  for (const auto& c : cases) {
    QMessageBox::Icon seen_icon = QMessageBox::NoIcon;
    std::string seen_text;
    // Queued before message_box because that call does not return until the box is closed; the
    // zero delay lets the callback run as soon as the box's own event loop turns.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // ASSERT_NE leaves only this lambda, not the test, which is enough to keep a null pointer
      // from being used below.
      ASSERT_NE(box, nullptr);
      seen_icon = box->icon();
      // Text and title are joined with a bar so that one comparison covers both and also catches
      // the two being swapped.
      seen_text = box->text().toStdString() + "|" + box->windowTitle().toStdString();
      ASSERT_NE(box->button(c.press), nullptr);
      box->button(c.press)->click();
    });
    EXPECT_EQ(ui.message_box("Text", "Caption", c.style), c.answer);
    EXPECT_EQ(seen_icon, c.icon);
    EXPECT_EQ(seen_text, "Text|Caption");
  }
  // A box asked for without a caption carries the package's name, not the program file's.
  std::string title;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle().toStdString();
    box->button(QMessageBox::Ok)->click();
  });
  ui.message_box("Text", "", BOX_OK);
  EXPECT_EQ(title, "KOLMEN");
}

// An Italian interface answers with the toolkit's Italian buttons, and English again after the switch back.
TEST(QtUi, MessageBoxButtonsFollowTheInterfaceLanguage) {
  QtUi ui;
  // Opens a new box at every call, so the text read belongs to the language in force at that
  // moment. The box is answered with No merely to close it.
  const auto yes_text = [&] {
    std::string seen;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      // The ampersand marks the keyboard shortcut and its place may differ by platform or
      // translation, so it is dropped: "&Yes" compares as "Yes".
      seen = box->button(QMessageBox::Yes)->text().remove('&').toStdString();
      box->button(QMessageBox::No)->click();
    });
    ui.message_box("Text", "Caption", BOX_YES_NO);
    return seen;
  };
  EXPECT_EQ(yes_text(), "Yes");
  ASSERT_TRUE(use_toolkit_language("it")) << "the toolkit's Italian translation is not installed";
  EXPECT_EQ(yes_text(), "S\xC3\xAC");  // "Sì"
  EXPECT_TRUE(use_toolkit_language("en"));
  EXPECT_EQ(yes_text(), "Yes");
  // A language code without a translation is reported as false rather than accepted silently.
  EXPECT_FALSE(use_toolkit_language("xx"));
}

// The title is kept as given and the patterns follow it in brackets, separated by spaces instead
// of semicolons. Each pattern is followed by its lower and upper case forms where these differ
// from what is already there: "*.txt" gives two entries, "*.Csv" gives three, and "*.*", which has
// no letters, stays single.
TEST(QtUi, FileFiltersMatchBothCases) {
  EXPECT_EQ(qt_file_filter({"Text files   (*.TXT)", "*.txt"}), "Text files   (*.TXT) (*.txt *.TXT)");
  EXPECT_EQ(qt_file_filter({"All Files (*.*)", "*.*"}), "All Files (*.*) (*.*)");
  EXPECT_EQ(qt_file_filter({"Data", "*.dat;*.Csv"}), "Data (*.dat *.DAT *.Csv *.csv *.CSV)");
}

// A name saved under a file type gets its extension, unless it was typed with the extension of
// one of the types offered.
TEST(QtUi, SavedNamesGetTheExtensionOfTheChosenType) {
  // The chosen number is an index into this list. "plane.v1" under type 0 becomes "plane.v1.png"
  // because ".v1" is not an offered extension, while "plane.BMP" stays as it is under PNG because
  // ".bmp" is offered and case does not matter. The catch-all type and the index -1 add nothing.
  // Added extensions are in lower case although the patterns are not.
  const std::vector<FileFilter> filters = {{"PNG", "*.PNG"}, {"Files Bitmap", "*.BMP"}, {"All", "*.*"}};
  const struct {
    const char* typed;
    int chosen;
    const char* saved;
  } cases[] = {
      {"/d/plane", 0, "/d/plane.png"},       {"/d/plane", 1, "/d/plane.bmp"},
      {"/d/plane.png", 1, "/d/plane.png"},   {"/d/plane.BMP", 0, "/d/plane.BMP"},
      {"/d/plane.v1", 0, "/d/plane.v1.png"}, {"/d/plane", 2, "/d/plane"},
      {"/d/plane", -1, "/d/plane"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_chosen_extension(c.typed, filters, c.chosen), c.saved) << c.typed;
  // A type with several patterns does not settle on one extension, so the result is empty.
  EXPECT_EQ(filter_extension({"Data", "*.dat;*.csv"}), "");
}

// The real save dialog: the type of the default extension comes first, and a name typed without
// an extension under another type gets that type's.
TEST(QtUi, TheSaveDialogAddsTheChosenTypesExtension) {
  test::TempDir dir;
  QtUi ui;
  FileChooserRequest request;
  request.initial_dir = dir.dir();
  // PNG is deliberately second here: finding it selected when the dialog opens shows that the
  // default extension decided, not the order of the list.
  request.filters = {{"Files Bitmap", "*.BMP"}, {"PNG", "*.PNG"}};
  request.default_extension = "png";
  request.mode = FileChooserMode::Save;
  QString first_filter;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    first_filter = chooser->selectedNameFilter();
    // The dialog knows its types by the full converted text, so the same conversion is used to
    // name the one wanted.
    chooser->selectNameFilter(QString::fromStdString(qt_file_filter(request.filters[0])));
    // Selecting a filter from code does not send the signal that a user's pick sends, so it is
    // sent by hand for whatever listens to it.
    emit chooser->filterSelected(chooser->selectedNameFilter());
    chooser->selectFile(QStringLiteral("plane"));
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(chooser, "accept");  // as the Save button does
  });
  std::vector<std::string> paths;
  ASSERT_TRUE(ui.choose_file(request, paths));
  EXPECT_TRUE(first_filter.startsWith("PNG")) << first_filter.toStdString();
  ASSERT_EQ(paths.size(), 1u);
  // The BMP type picked in the dialog wins over the request's default extension "png".
  EXPECT_EQ(paths[0], dir.file("plane.bmp"));
}

// Three runs of the chooser: a typed path confirmed, a typed path cancelled, and an empty edit
// confirmed, which counts as no choice.
TEST(QtUi, FolderChooserConfirmsTheEditOrCancels) {
  reset_dialog_host();
  test::TempDir dir;
  QtUi ui;
  std::string shown;
  // The script has to be in place before choose_folder, which runs the dialog and returns only
  // after the script has clicked a button.
  push_dialog_script([&](Dialog& d) {
    shown = d.text(FOLDER_EDIT);
    EXPECT_EQ(d.resource_name(), "MyOpenFileBox");
    type_text(d, FOLDER_EDIT, dir.file("typed"));
    click(d, FOLDER_OK);
  });
  // A recognisable value, so that a result that was written can be told from one left alone; after
  // Cancel it must still be there.
  std::string folder = "unchanged";
  EXPECT_TRUE(ui.choose_folder("Pick", dir.dir(), folder));
  EXPECT_EQ(shown, dir.path().string());
  // The test never creates this folder, so a typed path does not have to exist beforehand to be
  // confirmed.
  EXPECT_EQ(folder, dir.file("typed"));

  push_dialog_script([](Dialog& d) {
    type_text(d, FOLDER_EDIT, "/somewhere");
    click(d, FOLDER_CANCEL);
  });
  folder = "unchanged";
  EXPECT_FALSE(ui.choose_folder("Pick", dir.dir(), folder));
  EXPECT_EQ(folder, "unchanged");

  push_dialog_script([](Dialog& d) {
    type_text(d, FOLDER_EDIT, "");
    click(d, FOLDER_OK);
  });
  EXPECT_FALSE(ui.choose_folder("Pick", dir.dir(), folder));  // nothing to confirm
}

// The chooser's words come from the message table; New Folder makes a folder inside the one shown
// and enters it, and refuses a name that would reach outside it.
TEST(QtUi, FolderChooserMakesANewFolderInsideTheOneShown) {
  reset_dialog_host();
  // Each message number turns into "m" plus the number, so the checks can tell which message a
  // control uses without depending on its wording.
  set_dialog_text_resolver([](int n) { return "m" + std::to_string(n); });
  test::TempDir dir;
  QtUi ui;
  // Answers the name question with `name`, then closes the refusal box if one comes.
  std::string refusal;
  const auto answer_name = [&](const QString& name) {
    // The name is captured by value because the callback runs after answer_name has returned, when
    // a temporary passed as its argument is gone.
    QTimer::singleShot(0, [&, name] {
      auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(ask, nullptr);
      EXPECT_EQ(ask->labelText(), "m943");
      ask->setTextValue(name);
      // Queued before accept() so that it runs after the question is answered, when a refusal box
      // may be open. For an accepted name the active modal window is no message box, the cast
      // gives null and nothing is pressed.
      QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          refusal = box->text().toStdString();
          box->button(QMessageBox::Ok)->click();
        }
      });
      ask->accept();
    });
  };
  std::vector<std::string> texts;
  std::string after_new, after_refusal;
  push_dialog_script([&](Dialog& d) {
    for (int id : {FOLDER_OK, FOLDER_CANCEL, FOLDER_NEW}) texts.push_back(d.text(id));
    // The answer must be queued before the click, since the click opens the name question and
    // comes back only when it is closed.
    answer_name("made");
    click(d, FOLDER_NEW);
    after_new = d.text(FOLDER_EDIT);
    answer_name("../outside");
    click(d, FOLDER_NEW);
    after_refusal = d.text(FOLDER_EDIT);
    click(d, FOLDER_OK);
  });
  std::string folder;
  EXPECT_TRUE(ui.choose_folder("Pick", dir.dir(), folder));
  // The OK caption is fixed text, while the other two pass through the resolver.
  EXPECT_EQ(texts, (std::vector<std::string>{"&OK", "m928", "m942"}));
  EXPECT_EQ(after_new, dir.file("made"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("made")));
  EXPECT_EQ(refusal, "m944");  // the resolver's text has no %s to fill
  EXPECT_EQ(after_refusal, dir.file("made"));
  // By the second question the chooser is already inside "made", so "../outside" would have landed
  // beside it, directly in the temporary folder.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside"));
  EXPECT_EQ(folder, dir.file("made"));
  // The resolver is not tied to this test's objects, so it is removed here to keep later dialogs
  // from showing "m" numbers.
  set_dialog_text_resolver(nullptr);
}

TEST(QtUi, HelpWindowOpensThePageAtTheTopicAndIsReused) {
  test::TempDir dir;
  // Filler on both sides puts the topic near the middle of a long page: the view must scroll to
  // reach it, and there is enough text below for it to do so.
  std::string page = "<html><body><p>start</p>";
  for (int i = 0; i < 200; ++i) page += "<p>filler line " + std::to_string(i) + "</p>";
  page += "<p><a id=\"t2000\">Topic 2000</a></p>";
  for (int i = 0; i < 200; ++i) page += "<p>more " + std::to_string(i) + "</p>";
  page += "</body></html>";
  dir.write("KOLMENG.html", page);

  QtUi ui;
  ui.show_help(dir.file("KOLMENG.html"), 2000);
  HelpWindow* window = ui.help_window();
  ASSERT_NE(window, nullptr);
  // Lets pending layout and scrolling finish before the scroll bar is read.
  QApplication::processEvents();
  QScrollBar* bar = window->browser()->verticalScrollBar();
  // A quarter of the range is a loose bound, as the exact position depends on fonts and window
  // size; the topic lies at about half.
  EXPECT_GT(bar->value(), bar->maximum() / 4);
  // Topic 0 stands for the top of the page.
  ui.show_help(dir.file("KOLMENG.html"), 0);
  EXPECT_EQ(ui.help_window(), window);
  EXPECT_EQ(bar->value(), 0);

  ui.show_help(dir.file("missing.html"), 12);
  EXPECT_NE(window->browser()->toPlainText().toStdString().find("cannot be opened"), std::string::npos);
}

// Sees whether a mouse press reaches a widget.
class PressSeen : public QObject {
 public:
  bool seen = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) seen = true;
    // Returning false passes the event on, so the filter only watches and the widget still handles
    // the press.
    return false;
  }
};

// Help asked for from a modal dialog can be scrolled and clicked while the dialog is open; it keeps
// its place, takes the page's title and goes back and forward through the topics shown.
TEST(QtUi, HelpWindowStaysUsableBesideAModalDialog) {
  test::TempDir dir;
  std::string page = "<html><head><title>Guida di prova</title></head><body><p><a id=\"t1000\">One</a></p>";
  for (int i = 0; i < 200; ++i) page += "<p>filler " + std::to_string(i) + "</p>";
  page += "<p><a id=\"t2000\">Two</a></p></body></html>";
  dir.write("KOLMITA.html", page);
  const std::string path = dir.file("KOLMITA.html");

  QtUi ui;
  ui.show_help(path, 1000);
  HelpWindow* help = ui.help_window();
  ASSERT_NE(help, nullptr);
  help->move(230, 140);
  const QPoint place = help->pos();
  PressSeen filter;
  help->browser()->viewport()->installEventFilter(&filter);
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Asked for while the box is open. It also adds the second topic to the history, which the
    // back and forward checks below rely on.
    ui.show_help(path, 2000);
    const QPoint at = help->browser()->viewport()->mapTo(help, QPoint(20, 20));
    QMouseEvent press(QEvent::MouseButtonPress, at, help->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press goes to the window, which has to route it to the viewport as it would a real one.
    // Sent straight to the viewport, it would reach the filter without testing that path.
    QCoreApplication::sendEvent(help->windowHandle(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, help->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(help->windowHandle(), &release);
    box->button(QMessageBox::Ok)->click();
  });
  ui.message_box("A modal box", "Caption", BOX_OK);
  EXPECT_TRUE(filter.seen) << "the modal box blocks the help window";
  EXPECT_EQ(help->pos(), place);
  EXPECT_EQ(help->windowTitle(), "Guida di prova");

  ASSERT_TRUE(help->back_button()->isEnabled());
  help->back_button()->click();
  EXPECT_EQ(help->browser()->source().fragment(), "t1000");
  ASSERT_TRUE(help->forward_button()->isEnabled());
  help->forward_button()->click();
  EXPECT_EQ(help->browser()->source().fragment(), "t2000");
}

TEST(QtUi, StartProgramReportsMissingPrograms) {
  QtUi ui;
  EXPECT_TRUE(ui.start_program({{"/bin/true"}, true, "", ""}));
  EXPECT_FALSE(ui.start_program({{"/no/such/ventrik"}, false, "", ""}));
  // Even with a notice text, a program that cannot be started must leave no modal window behind.
  EXPECT_FALSE(ui.start_program({{"/no/such/ventrik"}, true, "", "never shown"}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// While a waited-for program runs, a window behind the notice still paints and takes no input;
// the notice says how to go on, refuses Escape and its close button, and goes when the program ends.
TEST(QtUi, WaitingForAProgramKeepsTheWindowsPainting) {
  struct CountingWidget : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
  } window;
  window.resize(300, 200);
  window.show();
  QApplication::processEvents();
  QtUi ui;
  std::string shown;
  bool still_open_after_escape = false;
  bool application_modal = false;
  int paints_during_wait = 0;
  // 300 ms falls inside the one second that the program sleeps, so the callback runs while
  // start_program is still waiting.
  QTimer::singleShot(300, [&] {
    QWidget* notice = QApplication::activeModalWidget();
    ASSERT_NE(notice, nullptr);
    if (auto* label = notice->findChild<QLabel*>(QStringLiteral("ProgramWaitText"))) shown = label->text().toStdString();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(notice, &escape);
    notice->close();
    // Gives a close that was wrongly accepted the chance to take effect before visibility is read.
    QApplication::processEvents();
    still_open_after_escape = notice->isVisible();
    const int before = window.paints;
    // update() only schedules a repaint; the events processed next deliver it, and the count taken
    // just before leaves out earlier paints.
    window.update();
    QApplication::processEvents();
    paints_during_wait = window.paints - before;
    // The notice holds the whole application: no menu or control behind it takes a command.
    application_modal = notice->windowModality() == Qt::ApplicationModal;
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(ui.start_program({{"/bin/sleep", "1"}, true, "", "The editor shows a.txt.\rClose the editor window to go on."}));
  // Shows that the call really waited for the one-second sleep, with a little slack for timing.
  EXPECT_GE(clock.elapsed(), 900);
  EXPECT_EQ(shown, "The editor shows a.txt.\nClose the editor window to go on.");  // a message's line break
  EXPECT_TRUE(still_open_after_escape);
  EXPECT_GE(paints_during_wait, 1);
  EXPECT_TRUE(application_modal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace kolm
