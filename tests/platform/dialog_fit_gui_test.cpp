// Dialogs as the user meets them: each one fits a 1366 x 768 or 1280 x 800 screen with its title
// bar and a task bar, in both languages; one too large for a smaller screen scrolls; a dialog opened
// while another program is active belongs to the main window and comes up in front; a label beside
// a captionless check box clicks it; a disabled control can say why.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/dialog.h"
#include "platform/qt/dialog_host.h"
#include "platform/program_state.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace kolm {
namespace {

// The smaller of the two screens less a 40-pixel task bar, less the title bar and frame.
constexpr int ROOM_WIDTH = 1280;
constexpr int ROOM_HEIGHT = 768 - 40 - TITLE_BAR_ALLOWANCE;

class DialogFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    shell().program_dir = std::string(KOLM_BIN_DIR) + "/";
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
  }
  void TearDown() override {
    reset_dialog_host();
    free_string_table();
    reset_program_state();
  }
};

TEST_F(DialogFitTest, EveryDialogFitsTheSmallestScreenInBothLanguages) {
  const QStringList names = QDir(QStringLiteral(":/dialogs")).entryList({QStringLiteral("*.dlg")});
  ASSERT_GE(names.size(), 25);
  for (int language : {LANGUAGE_ENGLISH, LANGUAGE_ITALIAN}) {
    shell().settings.language = language;
    ASSERT_EQ(load_string_table(), STATUS_OK);
    for (const QString& file : names) {
      const std::string name = file.chopped(4).toStdString();
      SCOPED_TRACE(name + (language == LANGUAGE_ENGLISH ? " (English)" : " (Italian)"));
      DialogResource resource;
      std::string error;
      ASSERT_TRUE(load_dialog_resource(name, resource, error)) << error;
      std::shared_ptr<QtDialog> dialog = make_dialog(resource, [](Dialog&, const DialogEvent&) { return false; });
      const QSize size = dialog->natural_size();
      EXPECT_LE(size.height(), ROOM_HEIGHT);
      EXPECT_LE(size.width(), ROOM_WIDTH);
      // No button is left in English in an Italian dialog: words come from the message table.
      if (language == LANGUAGE_ITALIAN) {
        for (QPushButton* b : dialog->window()->findChildren<QPushButton*>()) {
          const QString text = b->text().remove(QLatin1Char('&'));
          for (const char* english : {"Cancel", "Help", "Back", "Close", "Save", "Open"}) {
            EXPECT_NE(text, QLatin1String(english)) << b->objectName().toStdString();
          }
        }
      }
    }
  }
}

TEST_F(DialogFitTest, ADialogTallerThanTheScreenScrollsInsideAWindowThatFits) {
  test::TempDir dir;
  std::string text = "dialog Tall \"Tall\" 2 60\n";
  for (int r = 0; r < 59; ++r) text += std::to_string(100 + r) + " button " + std::to_string(r) + " 0 1 2 \"row\"\n";
  text += "1 default 59 0 1 2 \"OK\"\n";
  dir.write("Tall.dlg", text);
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  bool scrolls = false;
  int height = 0;
  push_dialog_script([&](Dialog& d) {
    auto& host = dynamic_cast<QtDialog&>(d);
    scrolls = host.scrolls();
    height = host.window()->height();
    click(d, 1);
  });
  run_modal_dialog(dir.file("Tall.dlg"), [](Dialog& d, const DialogEvent& e) {
    if (e.kind == DialogEventKind::Command && e.id == 1) d.end(DIALOG_OK);
    return e.kind == DialogEventKind::Command;
  });
  EXPECT_TRUE(scrolls) << "sixty rows do not fit a screen " << room.height() << " high";
  EXPECT_LE(height, room.height() - TITLE_BAR_ALLOWANCE);
  EXPECT_GT(height, 0);
}

TEST_F(DialogFitTest, ADialogOpenedWhileAnotherProgramIsActiveBelongsToTheMainWindowAndHasTheFocus) {
  QMainWindow main_window;
  main_window.show();
  // The editor, another program, has the focus: this program has no active window.
  QApplication::setActiveWindow(nullptr);
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  EXPECT_EQ(dialog_owner_window(), &main_window);
  QWidget* parent = nullptr;
  bool active = false;
  push_dialog_script([&](Dialog& d) {
    auto& host = dynamic_cast<QtDialog&>(d);
    parent = host.window()->parentWidget();
    QApplication::processEvents();
    active = host.window()->isActiveWindow();
    d.end(DIALOG_OK);
  });
  run_modal_dialog("AboutBox", [](Dialog&, const DialogEvent&) { return false; });
  EXPECT_EQ(parent, &main_window) << "it stays above the main window";
  EXPECT_TRUE(active) << "it comes up with the focus";
  // A dialog opened from a modal dialog belongs to that one.
  push_dialog_script([&](Dialog& outer) {
    EXPECT_EQ(dialog_owner_window(), dynamic_cast<QtDialog&>(outer).window());
    outer.end(DIALOG_OK);
  });
  run_modal_dialog("AboutBox", [](Dialog&, const DialogEvent&) { return false; });
}

TEST_F(DialogFitTest, TheLabelOfACaptionlessCheckBoxClicksItAndADisabledOneSaysWhy) {
  test::TempDir dir;
  dir.write("Boxes.dlg",
            "dialog Boxes \"Boxes\" 4 2\n"
            "10 label 0 0 1 3 \"Headings in the first line\"\n"
            "11 check 0 3 1 1 -\n"
            "12 check 1 0 1 1 -\n"
            "13 label 1 1 1 3 \"Compare IDs as numbers\"\n");
  std::vector<int> clicks;
  bool after_first = false, second_disabled = false;
  QString tip;
  push_dialog_script([&](Dialog& d) {
    auto& host = dynamic_cast<QtDialog&>(d);
    auto press_label = [&](int id) {
      QWidget* label = host.control_widget(id);
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), label->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), label->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(label, &press);
      QApplication::sendEvent(label, &release);
    };
    press_label(10);
    after_first = d.checked(11);
    d.enable(12, false);
    d.set_tooltip(12, "Choose a data set first.");
    press_label(13);  // the label right of its box; the box is disabled: nothing happens
    second_disabled = !d.checked(12);
    tip = host.control_widget(13)->toolTip();
    d.end(DIALOG_OK);
  });
  run_modal_dialog(dir.file("Boxes.dlg"), [&](Dialog&, const DialogEvent& e) {
    if (e.kind == DialogEventKind::Command) clicks.push_back(e.id);
    return true;
  });
  EXPECT_TRUE(after_first) << "a click on the label ticks the box";
  EXPECT_EQ(clicks, std::vector<int>{11}) << "and the procedure hears the box's click";
  EXPECT_TRUE(second_disabled);
  EXPECT_EQ(tip, "Choose a data set first.") << "the label says why, as the box does";
}

}  // namespace
}  // namespace kolm
