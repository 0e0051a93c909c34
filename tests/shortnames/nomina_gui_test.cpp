// Loads the built Nomina library, calls __CallNomina as the factorial set-up does, and drives its
// window offscreen from timers that run inside the modal call.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared_library.h"
#include "shortnames/nomina_call.h"
#include "support/temp_dir.h"

namespace {

// The size counts the terminator, so a name holds at most 12 bytes.
constexpr int BUFFER = 13;      // short_name_size
constexpr int GUARD = 4;        // bytes past each name buffer that must stay untouched
// Differs from the zeros that fill the name buffers, so a stray terminator in a guard shows.
constexpr char CANARY = 0x5A;

// The categories count as columns only in the categorial mode; elsewhere a variable is one column,
// whatever they hold.
struct Var {
  std::string long_name, short_name;
  int16_t role;
  std::vector<std::string> categories;
};

// The caller's side of a call: variables, parameters, buffers and a message table whose texts say
// which message they are.
class Caller {
 public:
  // Builds the whole argument set. The structures and pointer tables filled here point into this
  // object's own members, so a Caller must stay where it was built and its variables and texts
  // must not change afterwards.
  Caller(std::vector<Var> vars, int16_t ca_mode, int16_t command_state) : vars_(std::move(vars)) {
    for (int n = 0; n < NOMINA_MESSAGE_COUNT; ++n) texts_.push_back(std::string("m").append(std::to_string(n)));
    // This text needs a place for a number, because the window puts the count of active columns
    // into it.
    texts_[775] = "Only %d active columns.";
    for (const Var& v : vars_) {
      labels_.emplace_back();
      for (const std::string& c : v.categories) labels_.back().push_back(c.c_str());
    }
    for (size_t i = 0; i < vars_.size(); ++i) {
      const Var& v = vars_[i];
      views_.push_back({v.long_name.c_str(), v.short_name.c_str(), labels_[i].data(),
                        static_cast<int16_t>(v.categories.size()), v.role});
      // A variable with three categories adds 3 columns in the categorial mode and 1 in the
      // others. A role that is neither active nor supplementary adds none.
      const int cols = ca_mode == NOMINA_CA_MODE_CATEGORIAL ? int(v.categories.size()) : 1;
      if (v.role == NOMINA_ROLE_ACTIVE) params.n_active_vars++, params.n_active_cols += cols;
      if (v.role == NOMINA_ROLE_SUPPLEMENTARY) params.n_supp_vars++, params.n_supp_cols += cols;
    }
    data_set_ = {int32_t(views_.size()), views_.data()};
    params.data_set = &data_set_;
    params.n_cols_total = params.n_active_cols + params.n_supp_cols;
    params.ca_mode = ca_mode;
    // 77 here and -1 in group_sizes are values no grouping gives, so a test can tell whether the
    // call wrote there.
    params.n_active_groups = params.n_supp_groups = 77;
    command = command_state;
    // One block holds the names, each with its guard behind it, 17 bytes a column: column 2 has
    // its name at bytes 34 to 46 and its guard at 47 to 50. The block gets its full size before
    // any address is taken, since growing it later could leave names pointing at freed memory.
    storage_.assign(size_t(params.n_cols_total) * (BUFFER + GUARD), CANARY);
    for (int c = 0; c < params.n_cols_total; ++c) {
      names.push_back(&storage_[size_t(c) * (BUFFER + GUARD)]);
      std::memset(names.back(), 0, BUFFER);
    }
    group_sizes.assign(size_t(params.n_cols_total), -1);
    for (const std::string& t : texts_) messages.push_back(t.c_str());
  }

  std::string name(int c) const { return names[size_t(c)]; }
  // Holds only while n_cols_total is still the count that storage_ was sized for.
  bool guards_intact() const {
    for (int c = 0; c < params.n_cols_total; ++c)
      for (int g = 0; g < GUARD; ++g)
        if (storage_[size_t(c) * (BUFFER + GUARD) + BUFFER + size_t(g)] != CANARY) return false;
    return true;
  }

  NominaParams params{};
  int16_t settings[4] = {6, 1, 31, BUFFER};
  int16_t command = 0;
  std::vector<int16_t> group_sizes;
  std::vector<char*> names;
  std::vector<const char*> messages;
  std::string help_path = "/nowhere/KOLMENG.html";

 private:
  std::vector<Var> vars_;
  std::vector<std::vector<const char*>> labels_;
  std::vector<NominaVariable> views_;
  NominaDataSet data_set_{};
  std::vector<std::string> texts_;
  std::vector<char> storage_;
};

// Hidden windows are passed over, so a script does not get a window that exists but is not shown
// yet.
QWidget* visible_top_level(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == name) return w;
  return nullptr;
}

QMessageBox* visible_box() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) return box;
  return nullptr;
}

// Runs act once find() gives a widget; polled from the event loop of whatever modal call runs.
// The poller goes with its owner, so one whose widget never came cannot act in a later test.
void when_shown(QObject* owner, std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(owner);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, find, act] {
    if (QWidget* w = find()) {
      // The timer stops before act runs, because act may open another modal loop, in which a
      // running timer would fire again and act twice.
      timer->stop();
      // Deletion waits for the event loop, since deleting the timer here would destroy the lambda
      // that is still running.
      timer->deleteLater();
      act(w);
    }
  });
  timer->start();
}

struct Box {
  std::string caption, text;
};

// Answers the next message box with the given button and records it.
void answer_next_box(QObject* owner, QMessageBox::StandardButton answer, std::vector<Box>& seen) {
  // To be armed before the press that raises the box, as that press does not return while the box
  // is up. seen is held by reference and must outlive the poller; answer must be a button the box
  // has.
  when_shown(owner, [] { return visible_box(); }, [answer, &seen](QWidget* w) {
    auto* box = static_cast<QMessageBox*>(w);
    seen.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
    box->button(answer)->click();
  });
}

struct Form {
  QWidget* window;
  QTableWidget* grid;
  // click() runs the window's handler at once, with any modal box inside it, so the next line of a
  // script sees the finished result.
  void press(const char* button) { window->findChild<QPushButton*>(button)->click(); }
  // A cell without an item reads as empty, while edit() needs the item to be there.
  std::string text(int row, int col) const {
    const QTableWidgetItem* item = grid->item(row, col);
    return item != nullptr ? item->text().toStdString() : "";
  }
  void edit(int row, int col, const std::string& text) { grid->item(row, col)->setText(QString::fromStdString(text)); }
};

// Loads the library, calls it with script running on its window, releases it.
int16_t call_nomina(Caller& c, std::function<void(Form&)> script, bool* window_seen = nullptr) {
  // Declared first, so it is destroyed last, after the timers and the script they hold.
  kolm::SharedLibrary lib;
  // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns a
  // value; the null check below ends the call instead.
  EXPECT_TRUE(lib.load(KOLM_BIN_DIR "/libNomina.so")) << lib.error();
  auto fn = lib.find_function<CallNominaFunction>("__CallNomina");
  EXPECT_NE(fn, nullptr) << lib.error();
  if (fn == nullptr) return 0;
  auto seen = std::make_shared<bool>(false);
  // Going out of scope, it drops the poller that is still waiting when the call was refused
  // without a window.
  QObject pollers;
  when_shown(&pollers, [] { return visible_top_level("TForm1"); }, [script, seen](QWidget* w) {
    *seen = true;
    Form form{w, w->findChild<QTableWidget*>("StringGrid1")};
    script(form);
  });
  QTimer guard;  // a script that leaves the window open must not hang the run
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = visible_top_level("TForm1")) w->close();
  });
  guard.start(20000);
  char scratch_a[BUFFER] = {}, scratch_b[8192] = {};
  // Blocks until the window is gone, so the flag in seen is final on the next line.
  const int16_t status = fn(nullptr, &c.params, c.settings, c.messages.data(), c.help_path.c_str(), 1, &c.command,
                            c.group_sizes.data(), c.names.data(), scratch_a, scratch_b);
  if (window_seen != nullptr) *window_seen = *seen;
  return status;
}

// The roles are mixed to show that rows are sorted: active INCOME, Age and REG first, then
// supplementary EDUC and xshort. The second variable has neither role and gets no row. Age has no
// short name, so its long one is proposed.
std::vector<Var> pca_vars() {
  return {{"Income of household", "INCOME", NOMINA_ROLE_ACTIVE, {}},
          {"Unused", "UNUSED", 1, {}},
          {"Age", "", NOMINA_ROLE_ACTIVE, {}},
          {"Education level", "EDUC", NOMINA_ROLE_SUPPLEMENTARY, {}},
          {"Region", "REG", NOMINA_ROLE_ACTIVE, {}},
          {"Extra", "xshort", NOMINA_ROLE_SUPPLEMENTARY, {}}};
}

TEST(Nomina, PrincipalComponentsRowsAndConfirmedNames) {
  Caller c(pca_vars(), NOMINA_CA_MODE_UNDECIDED, NOMINA_COMMAND_PCA);
  std::vector<std::string> numbers, proposed, heading, buttons;
  int height = 0;
  const int16_t status = call_nomina(c, [&](Form& f) {
    height = f.window->height();
    for (const char* name : {"Button1", "Button3", "Button2"})
      buttons.push_back(f.window->findChild<QPushButton*>(name)->text().toStdString());
    for (int col = 0; col < 3; ++col) heading.push_back(f.text(0, col));
    // Row 0 is the heading, so row r belongs to name buffer r - 1.
    for (int row = 1; row < f.grid->rowCount(); ++row) {
      numbers.push_back(f.text(row, 0));
      proposed.push_back(c.name(row - 1));  // written by the window before any edit
    }
    f.edit(2, 2, "AGE_IN_YEARS_X");   // 14 characters
    f.edit(3, 2, "*Zone");            // a mark outside a table of counts is dropped
    f.edit(4, 2, "educ");             // letter case only
    // The limit counts bytes: these 14 are cut to 12, which is six letters, although seven would
    // fit a limit of 12 characters.
    f.edit(5, 2, "\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89");  // 7 two-byte letters
    // Typed into the cell editor open on the first name, not yet committed when OK is pressed.
    QLineEdit* editor = f.grid->findChild<QLineEdit*>();
    // A failure here leaves only the script; the window then stays open until the guard timer
    // closes it.
    ASSERT_NE(editor, nullptr);
    editor->setText("Revenue");
    f.press("Button1");
  });
  EXPECT_EQ(status, NOMINA_STATUS_OK);
  // Every word of the window comes from the message table, in the program's language.
  EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "m930", "m929"}));
  // Numbers run over the listed variables, padded to three places; m931 stands behind the active
  // ones and m932 behind the supplementary ones.
  EXPECT_EQ(numbers, (std::vector<std::string>{"  1 m931", "  2 m931", "  3 m931", "  4 m932", "  5 m932"}));
  EXPECT_EQ(proposed, (std::vector<std::string>{"INCOME", "Age", "REG", "EDUC", "xshort"}));
  EXPECT_EQ(heading, (std::vector<std::string>{"  Var #", "m816", "m817"}));
  // With one row per variable the window is 465 high, 120 less than in the category test.
  EXPECT_EQ(height, 585 - 120);
  const std::vector<std::string> expected = {"Revenue", "AGE_IN_YEARS", "Zone", "EDUC",
                                             "\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(c.name(k), expected[size_t(k)]) << "column " << k;
  EXPECT_TRUE(c.guards_intact());
  EXPECT_EQ(c.group_sizes, std::vector<int16_t>(5, -1));  // groups belong to tables of counts
  EXPECT_EQ(c.params.n_active_groups, 77);
}

TEST(Nomina, BackOrClosingKeepsTheProposedNames) {
  struct Case {
    const char* how;
    int16_t status;
  };
  for (const Case& k : {Case{"Button3", NOMINA_STATUS_BACK}, Case{"close", NOMINA_STATUS_FAIL}}) {
    SCOPED_TRACE(k.how);
    Caller c(pca_vars(), NOMINA_CA_MODE_UNDECIDED, NOMINA_COMMAND_PCA);
    const std::string how = k.how;
    EXPECT_EQ(call_nomina(c, [how](Form& f) {
                // The edit reaches only the grid. The buffer got INCOME when the window opened,
                // and neither way out may copy the edit over it.
                f.edit(1, 2, "CHANGED");
                if (how == "close") f.window->close();
                else f.press(how.c_str());
              }),
              k.status);
    EXPECT_EQ(c.name(0), "INCOME");
  }
}

TEST(Nomina, HelpOpensThePageAtTheWindowsTopic) {
  kolm::test::TempDir dir;
  dir.write("KOLMENG.html", "<html><body><a id=\"t2027\">Short names</a></body></html>");
  Caller c(pca_vars(), NOMINA_CA_MODE_UNDECIDED, NOMINA_COMMAND_PCA);
  c.help_path = dir.file("KOLMENG.html");
  std::string shown;
  EXPECT_EQ(call_nomina(c, [&](Form& f) {
              // Armed before Button2 is pressed, because that click may not return until the help
              // window closes.
              when_shown(f.window, [] { return visible_top_level("NominaHelp"); }, [&](QWidget* help) {
                shown = help->findChild<QTextBrowser*>("HelpBrowser")->source().toString().toStdString();
                help->close();
              });
              f.press("Button2");
              f.press("Button3");
            }),
            NOMINA_STATUS_BACK);
  EXPECT_EQ(shown, "file://" + dir.file("KOLMENG.html") + "#t2027");
}

TEST(Nomina, CountTableGroupsFromMarkedColumns) {
  struct Case {
    int n_active, n_supp;
    std::vector<int> marked;  // 1-based columns whose name gets "*"
    // One entry per OK press: the button that answers the box it raises, or NoButton.
    std::vector<QMessageBox::StandardButton> presses;
    std::vector<std::string> boxes;
    std::vector<int16_t> groups;
    int16_t active_groups, supp_groups;
  };
  // Messages 775 to 777 joined without separators. %1 stands where the message table has %d, so
  // span(4) begins with: Only 4 active columns.
  const std::string spanning = "Only %1 active columns.m776m777";
  const std::string unmarked = "m847m848m849m850";
  auto span = [&](int n) { return QString::fromStdString(spanning).arg(n).toStdString(); };
  // A mark closes a group at its column: marks 3, 5 and 8 give sizes 3, 5 - 3 = 2 and 8 - 5 = 3.
  // In the second case the mark is on the last active column, so the two supplementary ones form
  // their own group. In the third the group after mark 3 covers columns 4 to 6, across the border
  // behind 4; a box warns once, the next OK accepts it, and it counts as active.
  const Case cases[] = {
      {8, 0, {3, 5, 8}, {QMessageBox::NoButton}, {}, {3, 2, 3}, 3, 0},
      {2, 2, {2}, {QMessageBox::NoButton}, {}, {2, 2}, 1, 1},
      {4, 2, {3}, {QMessageBox::Ok, QMessageBox::NoButton}, {span(4)}, {3, 3}, 2, 0},
      {3, 0, {}, {QMessageBox::No, QMessageBox::Yes}, {unmarked, unmarked}, {3}, 1, 0},
      {2, 2, {}, {QMessageBox::Ok, QMessageBox::Yes}, {span(2), unmarked}, {4}, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.n_active << "+" << k.n_supp << " marks " << k.marked.size());
    std::vector<Var> vars;
    for (int i = 0; i < k.n_active + k.n_supp; ++i)
      vars.push_back({"Count " + std::to_string(i + 1), "C" + std::to_string(i + 1),
                      int16_t(i < k.n_active ? NOMINA_ROLE_ACTIVE : NOMINA_ROLE_SUPPLEMENTARY), {}});
    Caller c(vars, NOMINA_CA_MODE_COUNT, NOMINA_COMMAND_CORRESPONDENCES);
    std::vector<Box> seen;
    const int16_t status = call_nomina(c, [&](Form& f) {
      // Row and 1-based column number agree, since row 0 is the heading.
      for (int col : k.marked) f.edit(col, 2, std::string("*").append(f.text(col, 2)));
      // Without marks, No keeps the window open and the next OK asks again, while Yes makes one
      // group of all columns. The warning about a spanning group comes first and also leaves the
      // window open.
      for (QMessageBox::StandardButton answer : k.presses) {
        if (answer != QMessageBox::NoButton) answer_next_box(f.window, answer, seen);
        f.press("Button1");
      }
    });
    EXPECT_EQ(status, NOMINA_STATUS_OK);
    // Fatal, since the loop below indexes k.boxes by the entries of seen.
    ASSERT_EQ(seen.size(), k.boxes.size());
    for (size_t b = 0; b < seen.size(); ++b) {
      EXPECT_EQ(seen[b].caption, "WARNING!");
      EXPECT_EQ(seen[b].text, k.boxes[b]);
    }
    // Only as many entries as there are groups are compared; those behind them are left open.
    EXPECT_EQ(std::vector<int16_t>(c.group_sizes.begin(), c.group_sizes.begin() + long(k.groups.size())), k.groups);
    EXPECT_EQ(c.params.n_active_groups, k.active_groups);
    EXPECT_EQ(c.params.n_supp_groups, k.supp_groups);
    // The mark is a signal to the window and not part of the name: *C3 comes back as C3.
    for (int col = 0; col < k.n_active + k.n_supp; ++col) EXPECT_EQ(c.name(col), "C" + std::to_string(col + 1));
  }
}

TEST(Nomina, CategoryTableHasOneRowPerCategory) {
  // Categories are columns here: 3 + 2 active and 2 supplementary make 7 rows, with Level moved
  // ahead of Owner and Skipped left out.
  Caller c({{"Area", "AREA", NOMINA_ROLE_ACTIVE, {"North", "South", "Centre and islands"}},
            {"Owner", "OWN", NOMINA_ROLE_SUPPLEMENTARY, {"Yes", "No"}},
            {"Skipped", "SK", 0, {"a", "b"}},
            {"Level", "LEV", NOMINA_ROLE_ACTIVE, {"lo", "hi"}}},
           NOMINA_CA_MODE_CATEGORIAL, NOMINA_COMMAND_CORRESPONDENCES);
  std::vector<std::string> rows, heading;
  int height = 0;
  const int16_t status = call_nomina(c, [&](Form& f) {
    height = f.window->height();
    for (int col = 0; col < f.grid->columnCount(); ++col) heading.push_back(f.text(0, col));
    for (int row = 1; row < f.grid->rowCount(); ++row)
      rows.push_back(f.text(row, 0) + "|" + f.text(row, 1) + "|" + f.text(row, 2) + "|" + f.text(row, 3));
    // Names are in column 3 here and not in 2, because variable and category take a column each.
    f.edit(2, 3, "Sud");
    f.edit(4, 3, "LO");  // letter case only
    f.press("Button1");
  });
  EXPECT_EQ(status, NOMINA_STATUS_OK);
  EXPECT_EQ(height, 585);
  EXPECT_EQ(heading, (std::vector<std::string>{"  Var #", "m845", "m846", "m817"}));
  // The category label is the proposed name, cut to 12 bytes, and the rows of one variable repeat
  // its number.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "  1 m931|Area|North|North", "  1 m931|Area|South|South",
                      "  1 m931|Area|Centre and islands|Centre and i", "  2 m931|Level|lo|lo", "  2 m931|Level|hi|hi",
                      "  3 m932|Owner|Yes|Yes", "  3 m932|Owner|No|No"}));
  const std::vector<std::string> expected = {"North", "Sud", "Centre and i", "lo", "hi", "Yes", "No"};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(c.name(k), expected[size_t(k)]) << "column " << k;
  EXPECT_TRUE(c.guards_intact());
}

TEST(Nomina, SmallerNameBuffersAreNeverOverrun) {
  Caller c(pca_vars(), NOMINA_CA_MODE_UNDECIDED, NOMINA_COMMAND_PCA);
  // The storage still has 13 bytes per name, so it is the 5-character results, more than the
  // guards, that show the smaller size is obeyed.
  c.settings[3] = 6;  // the caller's buffers hold 5 characters and a terminator
  EXPECT_EQ(call_nomina(c, [](Form& f) {
              f.edit(2, 2, "ABCDEFGHIJKLMNOP");
              f.press("Button1");
            }),
            NOMINA_STATUS_OK);
  EXPECT_EQ(c.name(0), "INCOM");
  EXPECT_EQ(c.name(1), "ABCDE");
  EXPECT_TRUE(c.guards_intact());
}

TEST(Nomina, InconsistentCallsAreRefusedWithoutAWindow) {
  // Each entry spoils one thing in a valid call: a total of 6 against 3 + 2 columns, no
  // supplementary variables where the data set has two, 2 active columns where there are three, no
  // room even for a terminator, a missing buffer, a missing data set.
  const std::vector<std::function<void(Caller&)>> breakers = {
      [](Caller& c) { c.params.n_cols_total += 1; },
      [](Caller& c) { c.params.n_supp_vars = 0; },
      [](Caller& c) { c.params.n_active_cols -= 1; },
      [](Caller& c) { c.settings[3] = 0; },
      [](Caller& c) { c.names[2] = nullptr; },
      [](Caller& c) { c.params.data_set = nullptr; },
  };
  for (size_t i = 0; i < breakers.size(); ++i) {
    SCOPED_TRACE(i);
    Caller c(pca_vars(), NOMINA_CA_MODE_UNDECIDED, NOMINA_COMMAND_PCA);
    breakers[i](c);
    // Starts true, so the check below passes only if call_nomina really reported that no window
    // came.
    bool window = true;
    // The script presses OK so that a window that does open goes away without waiting for the
    // guard timer.
    EXPECT_EQ(call_nomina(c, [](Form& f) { f.press("Button1"); }, &window), NOMINA_STATUS_FAIL);
    EXPECT_FALSE(window);
    // Goes over names itself, because one entry above changes n_cols_total and another puts a null
    // into the table. The buffers must still be empty: a refused call proposes no names.
    for (char* name : c.names)
      if (name != nullptr) {
        EXPECT_STREQ(name, "");
      }
  }
}

}  // namespace
