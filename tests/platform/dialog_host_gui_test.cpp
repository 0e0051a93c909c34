#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextBlock>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "platform/dialog.h"
#include "platform/qt/dialog_host.h"
#include "support/scripted_ui.h"

namespace kolm {
namespace {

const std::string kAllKinds = std::string(KOLM_FIXTURES) + "/platform/AllKinds.dlg";

// Records every event and ends on OK (1) and Cancel (2), as a typical procedure does.
struct Recorder {
  std::vector<std::string> events;
  DialogProc proc() {
    return [this](Dialog& d, const DialogEvent& e) {
      if (e.kind == DialogEventKind::Init) events.push_back("init");
      if (e.kind == DialogEventKind::Close) events.push_back("close");
      if (e.kind != DialogEventKind::Command) return false;
      static const char* const kNames[] = {"clicked", "changed", "selchange", "dblclick", "setfocus", "killfocus", "pointer"};
      events.push_back(std::to_string(e.id) + " " + kNames[static_cast<int>(e.notify)]);
      if (e.id == 1 || e.id == 2) d.end(e.id == 1 ? DIALOG_OK : DIALOG_CANCEL);
      return true;
    };
  }
};

class DialogHost : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_dialog_host();
    set_dialog_text_resolver([](int n) { return "message " + std::to_string(n); });
  }
  void TearDown() override { reset_dialog_host(); }
};

TEST_F(DialogHost, ResourceControlsAreListedWithTheirKinds) {
  std::vector<ControlInfo> controls = dialog_resource_controls(kAllKinds);
  ASSERT_EQ(controls.size(), 18u);
  const std::pair<int, ControlKind> expected[] = {
      {11, ControlKind::Edit},      {12, ControlKind::EditBox},   {1, ControlKind::DefaultButton},
      {15, ControlKind::Radio},     {17, ControlKind::Group},     {19, ControlKind::MultiList},
      {21, ControlKind::ComboEdit}, {22, ControlKind::Picture},   {18, ControlKind::List}};
  for (const auto& [id, kind] : expected) {
    auto it = std::find_if(controls.begin(), controls.end(), [id = id](const ControlInfo& c) { return c.id == id; });
    ASSERT_NE(it, controls.end()) << id;
    EXPECT_EQ(it->kind, kind) << id;
  }
  EXPECT_TRUE(dialog_resource_controls("NoSuchDialogKx").empty());
  EXPECT_NE(dialog_error().find(":/dialogs/NoSuchDialogKx.dlg"), std::string::npos);
}

TEST_F(DialogHost, BuildsEveryKindWithResolvedTextsAndFlags) {
  Recorder rec;
  bool checked = false;
  push_dialog_script([&](Dialog& d) {
    auto& host = dynamic_cast<QtDialog&>(d);
    EXPECT_EQ(host.window()->windowTitle().toStdString(), "message 30");
    EXPECT_EQ(d.text(10), "message 31");
    EXPECT_EQ(d.text(11), "start");
    EXPECT_EQ(d.text(13), "&Apply");
    EXPECT_EQ(d.text(17), "Options");
    EXPECT_EQ(d.text(21), "typed");
    EXPECT_FALSE(d.has_control(-1));
    EXPECT_FALSE(d.enabled(23));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(host.control_widget(23))->isReadOnly());
    EXPECT_FALSE(d.visible(24));
    EXPECT_TRUE(d.visible(11));
    // Labels show a mnemonic mark as the classic controls do, and give back the text as set.
    d.set_text(10, "Save && &quit");
    EXPECT_EQ(qobject_cast<QLabel*>(host.control_widget(10))->text().toStdString(), "Save & quit");
    EXPECT_EQ(d.text(10), "Save && &quit");
    d.set_selected_range(11, 1, -1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(host.control_widget(11))->selectedText().toStdString(), "tart");
    checked = true;
    click(d, 1);
  });
  EXPECT_EQ(run_modal_dialog(kAllKinds, rec.proc()), DIALOG_OK);
  EXPECT_TRUE(checked);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"init", "1 clicked"}));
}

TEST_F(DialogHost, OnlyUserActionsRaiseEvents) {
  Recorder rec;
  push_dialog_script([](Dialog& d) {
    // The procedure's own changes are silent.
    d.set_text(11, "quiet");
    d.set_checked(14, true);
    d.add_item(18, "b");
    d.add_item(18, "a");
    d.set_selection(18, 0);
    d.add_item(20, "x");
    d.add_item(20, "y");
    d.set_selection(20, 1);
    d.set_text(12, "box");
    // The user's are not.
    type_text(d, 11, "typed");
    type_text(d, 12, "lines\nmore");
    click(d, 14);
    click(d, 16);
    choose_item(d, 18, 1);
    double_click_item(d, 18, 1);
    choose_item(d, 20, 0);
    type_text(d, 21, "own");
    click(d, 24);           // hidden: a user cannot reach it
    type_text(d, 23, "no");  // disabled
    click(d, 99);            // no such control
    EXPECT_EQ(d.text(11), "typed");
    EXPECT_EQ(d.text(12), "lines\nmore");
    EXPECT_FALSE(d.checked(14));
    EXPECT_TRUE(d.checked(16));
    EXPECT_FALSE(d.checked(15));
    EXPECT_EQ(d.selection(18), 1);
    EXPECT_EQ(d.item_text(18, 1), "b");
    EXPECT_EQ(d.selection(20), 0);
    EXPECT_EQ(d.text(21), "own");
    EXPECT_EQ(d.text(23), "fixed");
    click(d, 2);
  });
  EXPECT_EQ(run_modal_dialog(kAllKinds, rec.proc()), DIALOG_CANCEL);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"init", "11 changed", "12 changed", "14 clicked", "16 clicked",
                                                  "18 selchange", "18 dblclick", "20 selchange", "21 changed",
                                                  "2 clicked"}));
}

TEST_F(DialogHost, ListsKeepOrderSelectionAndExtent) {
  std::vector<int> multi_after;
  push_dialog_script([&](Dialog& d) {
    // Sorted list: positions follow the order without regard to case.
    EXPECT_EQ(d.add_item(18, "delta"), 0);
    EXPECT_EQ(d.add_item(18, "Alpha"), 0);
    EXPECT_EQ(d.add_item(18, "charlie"), 1);
    EXPECT_EQ(d.add_item(18, "bravo"), 1);
    EXPECT_EQ(d.item_count(18), 4);
    d.remove_item(18, 0);
    d.remove_item(18, 9);  // out of range: nothing
    EXPECT_EQ(d.item_text(18, 0), "bravo");
    EXPECT_EQ(d.item_text(18, 7), "");
    EXPECT_EQ(d.selection(18), -1);
    d.set_selection(18, 2);
    EXPECT_EQ(d.selection(18), 2);
    d.set_selection(18, 5);  // out of range clears
    EXPECT_EQ(d.selection(18), -1);

    // Multiple selection: in list order, toggled by the user.
    for (const char* t : {"v1", "v2", "v3", "v4"}) d.add_item(19, t);
    EXPECT_EQ(d.add_item(19, "v0"), 4);  // not sorted: at the end
    d.insert_item(19, 0, "first");
    d.set_item_selected(19, 3, true);
    d.set_item_selected(19, 1, true);
    choose_item(d, 19, 5);
    choose_item(d, 19, 1);  // second choice of the same item unselects it
    multi_after = d.selected_items(19);
    d.set_item_selected(19, -1, false);
    EXPECT_TRUE(d.selected_items(19).empty());
    d.set_item_selected(19, -1, true);
    EXPECT_EQ(d.selected_items(19).size(), 6u);
    d.clear_items(19);
    EXPECT_EQ(d.item_count(19), 0);

    d.set_horizontal_extent(19, 900);
    EXPECT_EQ(dynamic_cast<QtDialog&>(d).horizontal_extent(19), 900);
    // An extent far wider than the shown list: the bar appears and narrows the viewport, which
    // must settle instead of laying the list out again without end.
    d.add_item(19, std::string(300, 'w'));
    d.set_horizontal_extent(19, 5000);
    QApplication::processEvents();
    auto* list = dynamic_cast<QListWidget*>(dynamic_cast<QtDialog&>(d).control_widget(19));
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->horizontalScrollBar()->maximum(), 5000 - list->viewport()->width());
    d.end(42);
  });
  EXPECT_EQ(run_modal_dialog(kAllKinds, Recorder().proc()), 42);
  EXPECT_EQ(multi_after, (std::vector<int>{3, 5}));
}

void press_escape(Dialog& d) {
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dynamic_cast<QtDialog&>(d).window(), &esc);
}

TEST_F(DialogHost, EscapeSendsCloseAndCancelsUnlessHandled) {
  Recorder rec;
  push_dialog_script(press_escape);
  EXPECT_EQ(run_modal_dialog(kAllKinds, rec.proc()), DIALOG_CANCEL);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"init", "close"}));

  // A procedure that handles Close decides the result itself.
  push_dialog_script(press_escape);
  int closes = 0;
  EXPECT_EQ(run_modal_dialog(kAllKinds,
                             [&](Dialog& d, const DialogEvent& e) {
                               if (e.kind != DialogEventKind::Close) return false;
                               if (++closes == 1) d.end(5);
                               return true;
                             }),
            5);
  EXPECT_EQ(closes, 1);

  // One that refuses to close cannot hang a test: the host ends it after the script.
  push_dialog_script(press_escape);
  EXPECT_EQ(run_modal_dialog(kAllKinds, [](Dialog&, const DialogEvent& e) { return e.kind == DialogEventKind::Close; }),
            DIALOG_CANCEL);
}

TEST_F(DialogHost, EndDuringInitNeverShowsTheDialog) {
  bool script_ran = false;
  push_dialog_script([&](Dialog&) { script_ran = true; });
  EXPECT_EQ(run_modal_dialog(kAllKinds,
                             [](Dialog& d, const DialogEvent& e) {
                               if (e.kind == DialogEventKind::Init) d.end(3);
                               return true;
                             }),
            3);
  EXPECT_FALSE(script_ran);  // the script stays for the next dialog
  clear_dialog_scripts();
}

TEST_F(DialogHost, NestedModalDialogsTakeTheirScriptsInOrder) {
  push_dialog_script([](Dialog& outer) { click(outer, 13); });
  push_dialog_script([](Dialog& inner) {
    type_text(inner, 11, "inner text");
    inner.end(7);
  });
  std::string inner_text;
  DialogProc inner_proc = [&](Dialog& d, const DialogEvent& e) {
    if (e.kind == DialogEventKind::Command && e.id == 11) inner_text = d.text(11);
    return true;
  };
  DialogProc outer_proc = [&](Dialog& d, const DialogEvent& e) {
    if (e.kind == DialogEventKind::Command && e.id == 13) d.end(run_modal_dialog(kAllKinds, inner_proc) * 10);
    return true;
  };
  EXPECT_EQ(run_modal_dialog(kAllKinds, outer_proc), 70);
  EXPECT_EQ(inner_text, "inner text");
}

// A nested dialog closed from its owner's procedure is only deleted later; the next dialog must
// not take it as its owner, or it would go with it before its script runs.
TEST_F(DialogHost, ADialogOpenedAfterANestedOneClosedStillRuns) {
  push_dialog_script([](Dialog& outer) { click(outer, 13); });
  push_dialog_script([](Dialog& inner) { inner.end(3); });
  DialogProc inner_proc = [](Dialog&, const DialogEvent&) { return true; };
  DialogProc outer_proc = [&](Dialog& d, const DialogEvent& e) {
    if (e.kind == DialogEventKind::Command && e.id == 13) d.end(run_modal_dialog(kAllKinds, inner_proc));
    return true;
  };
  EXPECT_EQ(run_modal_dialog(kAllKinds, outer_proc), 3);
  bool ran = false;
  push_dialog_script([&](Dialog& next) {
    ran = true;
    next.end(5);
  });
  EXPECT_EQ(run_modal_dialog(kAllKinds, inner_proc), 5);
  EXPECT_TRUE(ran);
}

// An edit box that tracks the pointer reports each new line under it, and no line below the text.
TEST_F(DialogHost, ATrackedEditBoxReportsTheLineUnderThePointer) {
  Recorder recorder;
  std::vector<int> lines;
  DialogProc proc = [&](Dialog& d, const DialogEvent& e) {
    if (e.kind == DialogEventKind::Init) {
      d.set_text(12, "first\nsecond\nthird");
      d.track_pointer(12);
    }
    if (e.kind == DialogEventKind::Command && e.notify == Notify::PointerMoved) lines.push_back(d.pointer_line(12));
    return recorder.proc()(d, e);
  };
  push_dialog_script([](Dialog& d) {
    auto* box = qobject_cast<QPlainTextEdit*>(dynamic_cast<QtDialog&>(d).control_widget(12));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(d.pointer_line(12), -1);
    const auto move_to = [&](QPoint at) {
      QMouseEvent move(QEvent::MouseMove, at, box->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(box->viewport(), &move);
    };
    QTextCursor line = box->textCursor();
    for (int block : {1, 1, 0, 2}) {  // the second move stays on the line: no event
      line.setPosition(box->document()->findBlockByNumber(block).position());
      move_to(box->cursorRect(line).center() + QPoint(2, 0));
    }
    move_to(QPoint(4, box->cursorRect(line).bottom() + 30));
    d.end(1);
  });
  ASSERT_EQ(run_modal_dialog(kAllKinds, proc), 1);
  EXPECT_EQ(lines, (std::vector<int>{1, 0, 2, -1}));
  EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "12 pointer"), 4);
}

TEST_F(DialogHost, MalformedOrMissingResourceIsRefusedNotShown) {
  bool called = false;
  DialogProc proc = [&](Dialog&, const DialogEvent&) { return called = true; };
  const std::string bad = std::string(KOLM_FIXTURES) + "/platform/BadKind.dlg";
  EXPECT_EQ(run_modal_dialog(bad, proc), DIALOG_CANCEL);
  EXPECT_NE(dialog_error().find("BadKind.dlg:3: unknown control kind 'slider'"), std::string::npos) << dialog_error();
  EXPECT_EQ(open_modeless_dialog(bad, proc), nullptr);
  EXPECT_EQ(run_modal_dialog("/no/such/file.dlg", proc), DIALOG_CANCEL);
  EXPECT_NE(dialog_error().find("cannot be read"), std::string::npos);
  EXPECT_FALSE(called);
  EXPECT_EQ(run_modal_dialog(kAllKinds, [](Dialog& d, const DialogEvent&) { d.end(1); return true; }), 1);
  EXPECT_EQ(dialog_error(), "");
}

// Tab follows the controls as laid out, row by row and left to right, not as the resource lists them.
TEST_F(DialogHost, TabOrderFollowsTheLayout) {
  Recorder rec;
  std::shared_ptr<Dialog> held = open_modeless_dialog(kAllKinds, rec.proc());
  ASSERT_NE(held, nullptr);
  QWidget* window = dynamic_cast<QtDialog&>(*held).window();
  const std::vector<int> laid_out = {11, 13, 12, 14, 18, 15, 16, 19, 20, 21, 1, 2};
  std::vector<int> chain;
  for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
    const QVariant id = w->property("kolmId");
    if (!id.isValid()) continue;
    if (std::find(laid_out.begin(), laid_out.end(), id.toInt()) == laid_out.end()) continue;
    if (std::find(chain.begin(), chain.end(), id.toInt()) == chain.end()) chain.push_back(id.toInt());
  }
  EXPECT_EQ(chain, laid_out);
  click(*held, 2);  // Cancel: the recorder ends it
}

// A box the program fills (an error list) shows its whole text when it fits two thirds of the screen,
// and scrolls past that.
TEST_F(DialogHost, EditBoxGrowsWithItsTextUpToAPartOfTheScreen) {
  Recorder rec;
  std::shared_ptr<Dialog> held = open_modeless_dialog(kAllKinds, rec.proc());
  ASSERT_NE(held, nullptr);
  auto* box = qobject_cast<QPlainTextEdit*>(dynamic_cast<QtDialog&>(*held).control_widget(12));
  ASSERT_NE(box, nullptr);
  const QSize limit = box->screen()->availableGeometry().size() * 2 / 3;
  const QFontMetrics metrics(box->font());
  const QString line = QStringLiteral("Line 9: wrong number of fields.");
  std::string six;
  for (int n = 1; n <= 6; ++n) six += "Line " + std::to_string(n) + ": wrong number of fields.\n";
  held->set_text(12, six);
  EXPECT_GT(box->minimumWidth(), metrics.horizontalAdvance(line)) << "the longest line shows whole";
  EXPECT_GT(box->minimumHeight(), 6 * metrics.lineSpacing()) << "six lines show without scrolling";

  std::string long_text;
  for (int n = 0; n < 400; ++n) long_text += "line " + std::to_string(n) + "\n";
  held->set_text(12, long_text);
  EXPECT_LE(box->minimumHeight(), limit.height()) << "past two thirds of the screen the box scrolls";
  click(*held, 2);  // Cancel: the recorder ends it
}

// A panel the program shows later keeps its room from the start: showing it, clearing its box and
// hiding it again move nothing else and do not change the window's size.
TEST_F(DialogHost, ShowingAHiddenPanelMovesNothingElse) {
  Recorder rec;
  std::shared_ptr<Dialog> held = open_modeless_dialog(std::string(KOLM_FIXTURES) + "/platform/Panels.dlg", rec.proc());
  ASSERT_NE(held, nullptr);
  auto& dialog = dynamic_cast<QtDialog&>(*held);
  QApplication::processEvents();
  const QRect list = dialog.control_widget(30)->geometry();
  const QRect ok = dialog.control_widget(1)->geometry();
  const QSize window = dialog.window()->size();
  for (const bool on : {true, false}) {
    for (int id : {31, 32, 33, 34}) held->show(id, on);
    held->set_text(34, "");
    dialog.window()->layout()->activate();
    QApplication::processEvents();
    EXPECT_EQ(dialog.control_widget(30)->geometry(), list) << "panel shown: " << on;
    EXPECT_EQ(dialog.control_widget(1)->geometry(), ok) << "panel shown: " << on;
    EXPECT_EQ(dialog.window()->size(), window) << "panel shown: " << on;
  }
  EXPECT_TRUE(dialog.control_widget(31)->isHidden());
  click(*held, 2);  // Cancel: the recorder ends it
}

// A control the program disables still reads on the dialog's grey ground (the toolkit's own
// disabled grey is close to that ground): its text keeps a contrast of at least 3 to 1.
TEST_F(DialogHost, DisabledTextsStayReadable) {
  Recorder rec;
  std::shared_ptr<Dialog> held = open_modeless_dialog(kAllKinds, rec.proc());
  ASSERT_NE(held, nullptr);
  auto& dialog = dynamic_cast<QtDialog&>(*held);
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const QColor ground = dialog.window()->palette().color(QPalette::Window);
  for (int id : {10, 14}) {  // a label and a check box
    held->enable(id, false);
    const QWidget* w = dialog.control_widget(id);
    const QColor text = w->palette().color(QPalette::Disabled, QPalette::WindowText);
    const double lighter = std::max(luminance(text), luminance(ground));
    const double darker = std::min(luminance(text), luminance(ground));
    EXPECT_GE((lighter + 0.05) / (darker + 0.05), 3.0) << "control " << id << ": " << text.name().toStdString()
                                                       << " on " << ground.name().toStdString();
  }
  click(*held, 2);  // Cancel: the recorder ends it
}

TEST_F(DialogHost, ModelessDialogIsFoundDrivenAndMayBeDroppedFromItsOwnEvent) {
  Recorder rec;
  std::shared_ptr<Dialog> held = open_modeless_dialog(kAllKinds, rec.proc());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(find_modeless_dialog("AllKinds"), held);
  EXPECT_EQ(find_modeless_dialog("Other"), nullptr);
  click(*held, 14);
  click(*held, 1);  // the recorder ends it
  EXPECT_EQ(rec.events, (std::vector<std::string>{"init", "14 clicked", "1 clicked"}));
  EXPECT_EQ(find_modeless_dialog("AllKinds"), nullptr);
  held.reset();

  // A procedure that drops the last handle to its own dialog while handling a click.
  std::shared_ptr<Dialog> self;
  self = open_modeless_dialog(kAllKinds, [&](Dialog& d, const DialogEvent& e) {
    if (e.kind == DialogEventKind::Command && e.id == 13) {
      d.end(DIALOG_OK);
      self.reset();
    }
    return true;
  });
  ASSERT_NE(self, nullptr);
  click(*self, 13);
  EXPECT_EQ(self, nullptr);
  QApplication::processEvents();  // the widget itself goes on the next turn of the loop
}

// Esc and the window's X reach the procedure from inside the widget's own event handlers; a
// procedure that lets go of its dialog there must not have the widget deleted under them.
TEST_F(DialogHost, ModelessDialogMayBeDroppedWhenTheUserClosesIt) {
  enum class Way { CloseBox, Escape };
  for (Way way : {Way::CloseBox, Way::Escape}) {
    SCOPED_TRACE(way == Way::CloseBox ? "close box" : "Esc");
    std::shared_ptr<Dialog> self;
    bool closed = false;
    self = open_modeless_dialog(kAllKinds, [&](Dialog&, const DialogEvent& e) {
      if (e.kind != DialogEventKind::Close) return false;
      closed = true;
      self.reset();  // not handled: the host ends it as cancelled
      return false;
    });
    ASSERT_NE(self, nullptr);
    QPointer<QDialog> window = dynamic_cast<QtDialog&>(*self).window();
    window->show();
    QApplication::processEvents();
    if (way == Way::CloseBox) {
      window->close();
    } else {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(window, &esc);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(self, nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull()) << "the widget goes once its handlers have returned";
  }
}

// A modeless dialog opened over a modal one belongs to it and goes with it; what is left of it is
// an ended dialog without controls.
TEST_F(DialogHost, ModelessDialogGoesWithTheWindowItWasOpenedOver) {
  std::shared_ptr<Dialog> box;
  QPointer<QDialog> owner_window;
  bool parented = false;
  push_dialog_script([&](Dialog& d) {
    owner_window = dynamic_cast<QtDialog&>(d).window();
    owner_window->activateWindow();
    QApplication::processEvents();
    box = open_modeless_dialog(kAllKinds, [](Dialog&, const DialogEvent&) { return false; });
    parented = box != nullptr && dynamic_cast<QtDialog&>(*box).window()->parentWidget() == owner_window.data();
    d.end(DIALOG_OK);
  });
  EXPECT_EQ(run_modal_dialog(kAllKinds, [](Dialog&, const DialogEvent&) { return false; }), DIALOG_OK);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(parented) << "opened over the active modal dialog";
  EXPECT_TRUE(owner_window.isNull());
  auto& host = dynamic_cast<QtDialog&>(*box);
  EXPECT_TRUE(host.ended());
  EXPECT_EQ(host.window(), nullptr);
  EXPECT_EQ(find_modeless_dialog("AllKinds"), nullptr);
  box->set_text(11, "gone");  // reported as a missing control, not a write into freed memory
  box->set_title("gone");
  click(*box, 1);
  EXPECT_FALSE(box->has_control(11));
  box.reset();
}

TEST_F(DialogHost, HelpForAControlUsesTheTopicMap) {
  test::ScopedScriptedUi ui;
  set_control_topic_resolver([](int id) { return id == 11 ? 1011 : 0; });
  set_help_path_provider([] { return std::string("/help/KOLMENG.html"); });
  push_dialog_script([](Dialog& d) {
    auto& host = dynamic_cast<QtDialog&>(d);
    host.window()->activateWindow();
    d.set_focus(11);
    QApplication::processEvents();
    host.help_for_focus();
    d.set_help_topic(3400);
    d.set_focus(14);  // not in the map: the dialog's own topic
    QApplication::processEvents();
    host.help_for_focus();
    d.end(1);
  });
  run_modal_dialog(kAllKinds, Recorder().proc());
  EXPECT_EQ(ui->help_calls, (std::vector<std::pair<std::string, int>>{{"/help/KOLMENG.html", 1011},
                                                                      {"/help/KOLMENG.html", 3400}}));
}

}  // namespace
}  // namespace kolm
