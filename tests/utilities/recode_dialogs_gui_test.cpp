// The recoding dialogs driven as a user would: classes of QUANTITATIVE variables with their
// default names, grouping of categories with renumbering, the refusals each dialog shows, the
// change of an existing definition, and the sources' class settings given back whatever happens.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_set_fixture.h"
#include "datasets/param_file.h"
#include "platform/dialog.h"
#include "support/batch_run.h"
#include "utilities/ui/category_names_box.h"
#include "utilities/ui/category_names_c_box.h"
#include "utilities/ui/recode_c_box.h"
#include "utilities/ui/recode_dialogs.h"
#include "utilities/ui/recode_q_box.h"

namespace kolm {
namespace {

using test::DataSetTest;
namespace q = recode_q_box;
namespace c = recode_c_box;
namespace qn = category_names_box;
namespace cn = category_names_c_box;

// Variables: 0 Person (ID), 1 age (QUANTITATIVE, no decimals, 18..70), 2 x (QUANTITATIVE, one
// decimal, 0.5..3.9), 3 w (COUNT), 4 kind (CATEGORIAL a, b, c).
constexpr int AGE = 1, X = 2, KIND = 4;
// AGE, X and KIND index these VARIABLE lines from 0, so a line added or moved here shifts the
// constants. DECIMALS 1 belongs to x alone; age has no decimals, and the default class names
// depend on that.
const char* const PARAM =
    "FIELD_DELIMITER COMMA\n"
    "VARIABLE \"Person\" ID ID\n"
    "VARIABLE \"age\" AGE QUANTITATIVE\n"
    "VARIABLE \"x\" X QUANTITATIVE\nDECIMALS 1\n"
    "VARIABLE \"w\" W COUNT\n"
    "VARIABLE \"kind\" KIND CATEGORIAL 3\nVAL a \"Apple\"\nVAL b \"Bean\"\nVAL c \"Corn\"\n";
// Fields come in the order of the VARIABLE lines. The tests lean on these values: the smallest age
// 18 and smallest x 0.5 open the first class, the largest x 3.9 limits the thresholds accepted,
// and the ten values of x are all different.
const char* const DATA =
    "P1,18,0.5,1,a\nP2,25,1.2,2,b\nP3,29,1.5,1,c\nP4,30,2.0,3,a\nP5,41,2.4,1,b\n"
    "P6,50,2.5,2,c\nP7,63,3.1,1,a\nP8,70,3.9,2,b\nP9,35,1.0,1,c\nP10,55,2.7,4,a\n";

// A copy of a variable's class settings, taken before the dialogs run and compared afterwards. It
// holds values, not references, so the dialogs cannot change it while they try other classes.
struct ClassSettings {
  int n_classes, threshold_type, weight;
  std::vector<double> thresholds;
  // Compares all four members, the thresholds as exact doubles. Bounds that were recomputed with a
  // rounding difference would therefore fail the test; they have to come back as they were.
  bool operator==(const ClassSettings&) const = default;
};

// Each test queues its scripts first and then calls run(). A script plays when a dialog opens, in
// the order of queuing, and a click that opens a second dialog plays that one's script to its end
// before the first script goes on. The scripts capture locals by reference, so those are filled
// only once run() has returned.
class RecodeDialogsTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    reset_dialog_host();
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
    DataSet& set = new_set("people", PARAM, DATA);
    // The slot is kept rather than the reference, and var() and settings() look the data set up
    // again through it at each call.
    slot_ = data_sets().current_data_set;
    // The parameter file describes the fields, so it is read before the data. A fatal failure here
    // leaves SetUp at once, and the test body is then not run.
    ASSERT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
    ASSERT_EQ(read_data_file(set), 0) << diagnostics().text();
    // Reached only when both reads succeeded, so a data set that failed to load is not counted as
    // open.
    ++data_sets().n_open_data_sets;
  }
  void TearDown() override {
    reset_dialog_host();
    DataSetTest::TearDown();
  }
  Variable& var(int v) { return data_set_at(slot_)->vars[static_cast<size_t>(v)]; }
  // Copies only the first n_classes thresholds, so values left behind them do not count in a
  // comparison. The variable must hold at least that many.
  ClassSettings settings(int v) {
    const Variable& s = var(v);
    return {s.n_classes, s.threshold_type, s.weight,
            std::vector<double>(s.thresholds.begin(), s.thresholds.begin() + s.n_classes)};
  }
  // The last number of a target is the index of the definition to change, or -1 for a new one. The
  // definitions stay in the fixture between calls, so a second run in the same test starts from
  // what the first one made.
  std::vector<RecodeLineChange> run(const std::vector<RecodeTarget>& targets) {
    return run_recode_dialogs({slot_}, targets, definitions);
  }
  // The texts of the boxes shown since the last call.
  std::vector<std::string> boxes() {
    std::vector<std::string> texts;
    for (size_t i = seen_; i < ui->boxes.size(); ++i) texts.push_back(ui->boxes[i].text);
    seen_ = ui->boxes.size();
    return texts;
  }
  static std::vector<std::string> items(Dialog& d, int id) {
    std::vector<std::string> all;
    for (int i = 0; i < d.item_count(id); ++i) all.push_back(d.item_text(id, i));
    return all;
  }
  // Splits at line feeds and keeps empty lines in the middle. A line feed at the very end adds no
  // empty line: "a\nb\n" gives "a" and "b", because the position is then already at the end of the
  // text.
  static std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      // Without this a last line with no line feed would leave the end at npos; adding 1 wraps to
      // 0 and the loop would start over for ever.
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }

  int slot_ = -1;
  // Number of boxes already handed out by boxes(), which moves it to the end of the host's list at
  // every call.
  size_t seen_ = 0;
  // Read and changed by the dialogs. A test may fill it before run() to have a definition changed,
  // or clear it to start afresh.
  std::vector<RecodeDefinition> definitions;
};

// Checks that each listed control exists in its resource with the expected kind. A control in the
// resource that is missing from the table goes unnoticed.
TEST_F(RecodeDialogsTest, TheResourcesHoldEveryControlTheProceduresUse) {
  const struct {
    const char* resource;
    std::vector<std::pair<int, ControlKind>> controls;
  } dialogs[] = {
      {"RecodeQBox",
       {{q::CAPTION, ControlKind::Label}, {q::CLASSES_LABEL, ControlKind::Label}, {q::CLASSES, ControlKind::Edit},
        {q::TYPE_LABEL, ControlKind::Label}, {q::TYPE_LIST, ControlKind::List}, {q::WEIGHT_LABEL, ControlKind::Label},
        {q::WEIGHT, ControlKind::Combo}, {q::THRESHOLDS_LABEL, ControlKind::Label}, {q::THRESHOLDS, ControlKind::Edit},
        {q::NAME_LABEL, ControlKind::Label}, {q::NAME, ControlKind::Edit}, {q::PREVIEW, ControlKind::Button},
        {q::DEFINE, ControlKind::DefaultButton}, {q::SKIP, ControlKind::Button},
        {q::CANCEL_BUTTON, ControlKind::Button}, {q::HELP_BUTTON, ControlKind::Button}}},
      {"CategoryNamesBox",
       {{qn::CAPTION, ControlKind::Label}, {qn::CODE_LABEL, ControlKind::Label}, {qn::NAME_LABEL, ControlKind::Label},
        {qn::LINES, ControlKind::EditBox}, {qn::OK_BUTTON, ControlKind::DefaultButton},
        {qn::CANCEL_BUTTON, ControlKind::Button}}},
      {"RecodeCBox",
       {{c::CAPTION, ControlKind::Label}, {c::LEFT_LABEL, ControlKind::Label}, {c::LEFT, ControlKind::MultiList},
        {c::PUT, ControlKind::Button}, {c::GROUPS_LABEL, ControlKind::Label}, {c::GROUPS, ControlKind::List},
        {c::MEMBERS_LABEL, ControlKind::Label}, {c::MEMBERS, ControlKind::MultiList}, {c::TAKE_OUT, ControlKind::Button},
        {c::NAME_LABEL, ControlKind::Label}, {c::NAME, ControlKind::Edit}, {c::DEFINE, ControlKind::DefaultButton},
        {c::HELP_BUTTON, ControlKind::Button}, {c::CANCEL_BUTTON, ControlKind::Button}}},
      {"CategoryNames_C_Box",
       {{cn::CAPTION, ControlKind::Label}, {cn::CODE_LABEL, ControlKind::Label}, {cn::LINES, ControlKind::EditBox},
        {cn::NAME_LABEL, ControlKind::Label}, {cn::MEMBERS, ControlKind::List}, {cn::OK_BUTTON, ControlKind::DefaultButton},
        {cn::BACK_BUTTON, ControlKind::Button}, {cn::HELP_BUTTON, ControlKind::Button}}},
  };
  for (const auto& dialog : dialogs) {
    const std::vector<ControlInfo> controls = dialog_resource_controls(dialog.resource);
    ASSERT_FALSE(controls.empty()) << dialog_error();
    for (const auto& [id, kind] : dialog.controls) {
      const auto it = std::find_if(controls.begin(), controls.end(), [id = id](const ControlInfo& i) { return i.id == id; });
      // Fatal, because the next check reads through the iterator.
      ASSERT_NE(it, controls.end()) << dialog.resource << " " << id;
      EXPECT_EQ(it->kind, kind) << dialog.resource << " " << id;
    }
  }
}

// Free thresholds 30 50 on ages from 18: three classes named from their bounds, codes 1 to 3.
TEST_F(RecodeDialogsTest, FreeThresholdsMakeThreeNamedClasses) {
  const ClassSettings before = settings(AGE);
  std::string caption, names;
  push_dialog_script([&](Dialog& d) {
    caption = d.text(q::CAPTION);
    EXPECT_EQ(d.text(q::CLASSES), std::to_string(before.n_classes));
    EXPECT_TRUE(d.enabled(q::WEIGHT));  // QUANTITATIVE
    // The constant serves as the position in the list, so the entries of the type list must stand
    // in the order of the THRESHOLD_ values.
    choose_item(d, q::TYPE_LIST, THRESHOLD_EXPLICIT);
    EXPECT_TRUE(d.enabled(q::THRESHOLDS));
    EXPECT_EQ(d.text(q::NAME), "age (" + std::to_string(before.n_classes) + " categ)");
    type_text(d, q::CLASSES, "3");
    // Two numbers are enough for three classes: the lower bound of the first is the smallest age,
    // 18, which gives 18, 30 and 50.
    type_text(d, q::THRESHOLDS, "30 50");
    // The default labels are built from this name. With the proposed one left in place they would
    // begin with "age (" and the number of classes.
    type_text(d, q::NAME, "age");
    click(d, q::HELP_BUTTON);
    click(d, q::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {
    names = d.text(qn::LINES);
    EXPECT_EQ(d.text(qn::CAPTION), format_message(message(371), "age", 3));
    click(d, qn::OK_BUTTON);
  });
  const std::vector<RecodeLineChange> lines = run({{0, AGE, -1}});
  EXPECT_EQ(caption, format_message(message(361), "age", "QUANTITATIVE"));
  // With no decimals a class ends one below the next threshold: 30 - 1 = 29 and 50 - 1 = 49. The
  // last class has no upper bound in its name.
  EXPECT_EQ(text_lines(names), (std::vector<std::string>{"     \"1\"      \"age 18-29\"", "     \"2\"      \"age 30-49\"",
                                                         "     \"3\"     \"age>=50\""}));
  ASSERT_EQ(lines.size(), 1u);
  // The number after R is the position in the definitions plus one, so the first entry gives R1.
  EXPECT_EQ(lines[0].line, "R1 \"age\"");
  EXPECT_TRUE(lines[0].is_new);
  ASSERT_EQ(definitions.size(), 1u);
  const RecodeDefinition& made = definitions[0];
  EXPECT_EQ(made.thresholds, (std::vector<double>{18, 30, 50}));
  EXPECT_EQ(made.codes, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(made.labels, (std::vector<std::string>{"age 18-29", "age 30-49", "age>=50"}));
  EXPECT_EQ(made.threshold_type, THRESHOLD_EXPLICIT);
  EXPECT_EQ(made.variable, AGE);
  EXPECT_FALSE(made.groups);
  // The classes hold the ages as the merge will class them: 29 in the first, 50 in the last.
  EXPECT_EQ(recode_class(made.thresholds, 29), 0);
  // A value equal to a threshold belongs to the class that threshold opens, so 50 falls in class 2
  // and not in class 1.
  EXPECT_EQ(recode_class(made.thresholds, 50), 2);
  EXPECT_EQ(settings(AGE), before);
  ASSERT_EQ(ui->help_calls.size(), 1u);
  EXPECT_EQ(ui->help_calls[0].second, q::HELP_TOPIC);
  EXPECT_TRUE(boxes().empty());
}

// The name the dialog proposes follows the classes formed (Preview or Define); a typed name stays.
TEST_F(RecodeDialogsTest, TheProposedNameFollowsTheNumberOfClasses) {
  std::string proposed, after_four, after_typing;
  push_dialog_script([&](Dialog& d) {
    choose_item(d, q::TYPE_LIST, THRESHOLD_FREQUENCY);
    type_text(d, q::CLASSES, "4");
    // Read before Preview and used only in the failure text; the test does not require the name to
    // follow the typing itself.
    proposed = d.text(q::NAME);
    click(d, q::PREVIEW);
    after_four = d.text(q::NAME);
    type_text(d, q::NAME, "my age");
    type_text(d, q::CLASSES, "3");
    click(d, q::PREVIEW);
    // Three classes have been formed by now, so a name that still followed the classes would have
    // changed here.
    after_typing = d.text(q::NAME);
    click(d, q::CANCEL_BUTTON);
  });
  run({{0, AGE, -1}});
  EXPECT_EQ(after_four, format_message(message(369), "age", 4)) << "was " << proposed;
  EXPECT_EQ(after_typing, "my age");
}

// One decimal: bounds at two decimals. Ten classes or more: the numbers from 10 lose the blank
// that lines up the ones below.
TEST_F(RecodeDialogsTest, DefaultNamesFollowTheDecimalsAndTheClassNumber) {
  const struct {
    int type;
    const char* classes;
    const char* thresholds;
    // Left empty where only the last line and the two lines picked out further down are compared.
    std::vector<std::string> first_lines;  // the lines expected first, then the last line
    std::string last_line;
  } rows[] = {
      {THRESHOLD_EXPLICIT, "3", "1.5 2.5", {"     \"1\"      \"x 0.50-1.49\"", "     \"2\"      \"x 1.50-2.49\""},
       "     \"3\"     \"x>=2.50\""},
      {THRESHOLD_WIDTH, "12", "", {}, "    \"12\"     \"x>=3.62\""},
  };
  for (const auto& row : rows) {
    std::vector<std::string> names;
    push_dialog_script([&](Dialog& d) {
      choose_item(d, q::TYPE_LIST, row.type);
      type_text(d, q::CLASSES, row.classes);
      // The thresholds are typed for the explicit type only; for equal widths the bounds come from
      // the range of x and the number of classes.
      if (row.type == THRESHOLD_EXPLICIT) type_text(d, q::THRESHOLDS, row.thresholds);
      type_text(d, q::NAME, "x");
      click(d, q::DEFINE);
    });
    push_dialog_script([&](Dialog& d) {
      names = text_lines(d.text(qn::LINES));
      click(d, qn::OK_BUTTON);
    });
    // Each round defines a new recode of the same variable, so the one from the round before is
    // dropped first.
    definitions.clear();
    run({{0, X, -1}});
    // Fatal, since the lines below index the names and take the last one, which an empty list does
    // not allow.
    ASSERT_FALSE(names.empty()) << row.classes;
    for (size_t i = 0; i < row.first_lines.size(); ++i) EXPECT_EQ(names[i], row.first_lines[i]);
    // For twelve equal widths the last class opens at 0.5 + 11 * 0.28333 = 3.6167, shown as 3.62.
    // For the free thresholds it opens at the typed 2.5.
    EXPECT_EQ(names.back(), row.last_line);
    if (row.type == THRESHOLD_WIDTH) {
      // Width (3.9 - 0.5) / 12: class 9 opens at 0.5 + 8 * 0.28333 = 2.7667 (shown 2.77) and
      // ends just below class 10's 3.05.
      ASSERT_EQ(names.size(), 12u);
      EXPECT_EQ(names[8], "     \"9\"      \"x 2.77-3.04\"");
      // Class 11 would open at 0.5 + 10 * 0.28333 = 3.3333, shown as 3.33, so class 10 ends one
      // hundredth below it at 3.32.
      EXPECT_EQ(names[9], "    \"10\"      \"x 3.05-3.32\"");
    }
  }
  EXPECT_TRUE(boxes().empty());
}

// Each refusal shows its message and keeps the dialog on the variable.
TEST_F(RecodeDialogsTest, RefusedSettingsShowTheirMessages) {
  const ClassSettings before = settings(X);
  std::vector<std::pair<std::string, std::string>> seen;  // what was expected, what was shown
  // Must be called after every refusal, since boxes() returns what was shown since the last call.
  // Anything but exactly one box is stored as a count in brackets, which cannot contain the wanted
  // message and so fails the comparison after the run.
  const auto expect = [&](const std::string& wanted) {
    const std::vector<std::string> shown = boxes();
    seen.emplace_back(wanted, shown.size() == 1 ? shown[0] : "(" + std::to_string(shown.size()) + " boxes)");
  };
  std::string classes_after_128, classes_after_290, classes_after_331;
  int beeps = 0;
  push_dialog_script([&](Dialog& d) {
    d.set_selection(q::TYPE_LIST, -1);
    click(d, q::DEFINE);
    expect(message(127));
    choose_item(d, q::TYPE_LIST, THRESHOLD_WIDTH);
    type_text(d, q::CLASSES, "x7");
    click(d, q::PREVIEW);
    expect(message(128));
    // Read right after the refusal: a number of classes that is no number is also wiped from the
    // field. The next click on Define thus meets an empty field and gets a different message.
    classes_after_128 = d.text(q::CLASSES);
    click(d, q::DEFINE);
    expect(message(129));
    choose_item(d, q::TYPE_LIST, THRESHOLD_EXPLICIT);
    type_text(d, q::THRESHOLDS, "");
    click(d, q::DEFINE);
    expect(message(217));
    // The thresholds must rise; 2 before 1 is refused with the variable's name.
    type_text(d, q::THRESHOLDS, "2 1");
    click(d, q::DEFINE);
    expect(format_message(message(288), "x"));
    type_text(d, q::THRESHOLDS, "1 9");  // above the largest x
    click(d, q::DEFINE);
    expect(format_message(message(287), "x", "9"));
    // Five classes asked, three given: a warning, and the three are kept.
    type_text(d, q::CLASSES, "5");
    // The smallest x, 0.5, is added in front, so two typed numbers make the three classes 0.5, 1
    // and 2.
    type_text(d, q::THRESHOLDS, "1 2");
    click(d, q::PREVIEW);
    expect(format_message(message(936), 3, 5, 3));
    classes_after_290 = d.text(q::CLASSES);
    // Ten values cannot make twenty classes of equal frequency: one class per value.
    choose_item(d, q::TYPE_LIST, THRESHOLD_FREQUENCY);
    type_text(d, q::CLASSES, "20");
    // The refusals before may have beeped too, so only the difference over this one click is
    // counted.
    const int beeps_before = ui->beeps;
    click(d, q::PREVIEW);
    beeps = ui->beeps - beeps_before;
    expect(message(331));
    classes_after_331 = d.text(q::CLASSES);
    // A name of blanks counts as no name. The classes are valid by now, so Define gets as far as
    // checking it.
    type_text(d, q::NAME, "  ");
    click(d, q::DEFINE);
    expect(message(368));
    click(d, q::CANCEL_BUTTON);
  });
  EXPECT_TRUE(run({{0, X, -1}}).empty());
  // The message is searched for within the box text, so the box may show more around it.
  for (const auto& [wanted, shown] : seen) EXPECT_NE(shown.find(wanted), std::string::npos) << shown << " / wanted: " << wanted;
  EXPECT_EQ(classes_after_128, "");
  EXPECT_EQ(classes_after_290, "3");
  EXPECT_EQ(classes_after_331, "10");
  EXPECT_GE(beeps, 1);
  EXPECT_TRUE(definitions.empty());
  EXPECT_EQ(settings(X), before);
}

// The names dialog refuses a repeated code (without regard to case) and a code over five
// characters, and stays open on them.
TEST_F(RecodeDialogsTest, TheNamesDialogChecksTheCodes) {
  std::vector<std::string> shown;
  bool cancelled_stays = false;
  push_dialog_script([&](Dialog& d) {
    choose_item(d, q::TYPE_LIST, THRESHOLD_EXPLICIT);
    type_text(d, q::CLASSES, "3");
    type_text(d, q::THRESHOLDS, "30 50");
    type_text(d, q::NAME, "age");
    // The whole second script plays inside this click. Its Cancel leads back here with nothing
    // defined, and the Define below opens the names dialog again for the third script.
    click(d, q::DEFINE);  // cancelled below: the dialog stays on age
    cancelled_stays = d.text(q::NAME) == "age";
    click(d, q::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {
    type_text(d, qn::LINES, "\"y\" \"young\"\n\"m\" \"middle\"\n\"Y\" \"old\"\n");
    click(d, qn::OK_BUTTON);
    // "middle" has six characters, one more than a code may have.
    type_text(d, qn::LINES, "\"y\" \"young\"\n\"middle\" \"middle\"\n\"o\" \"old\"\n");
    click(d, qn::OK_BUTTON);
    type_text(d, qn::LINES, "\"y\" \"young\"\n\"m\" \"middle\"\n");
    click(d, qn::OK_BUTTON);
    type_text(d, qn::LINES, "\"y\" \"young\"\n\"m\" \"mid dle\n\"o\" \"old\"\n");
    click(d, qn::OK_BUTTON);
    shown = boxes();
    click(d, qn::CANCEL_BUTTON);
  });
  push_dialog_script([&](Dialog& d) {
    // The empty line is skipped and does not count as a class, so these are still three lines for
    // three classes.
    type_text(d, qn::LINES, "\"y\" \"young\"\n\n\"m\" \"middle aged\"\n\"o\" \"old\"\n");
    click(d, qn::OK_BUTTON);
  });
  const std::vector<RecodeLineChange> lines = run({{0, AGE, -1}});
  EXPECT_TRUE(cancelled_stays);
  // All four refusals are collected in one call, in the order they were shown. The check is fatal
  // because the entries are indexed below.
  ASSERT_EQ(shown.size(), 4u) << testing::PrintToString(shown);
  EXPECT_NE(shown[0].find(format_message(message(374), 3, "Y")), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find(format_message(message(375), 5)), std::string::npos) << shown[1];
  EXPECT_NE(shown[2].find(format_message(message(86), 3)), std::string::npos) << shown[2];
  EXPECT_NE(shown[3].find(format_message(message(474), 2)), std::string::npos) << shown[3];
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(definitions[0].codes, (std::vector<std::string>{"y", "m", "o"}));
  EXPECT_EQ(definitions[0].labels, (std::vector<std::string>{"young", "middle aged", "old"}));
}

// Whatever way the dialog leaves a variable, the variable's own classes come back; the preview
// shows the classes being tried.
TEST_F(RecodeDialogsTest, TheSourcesGetTheirClassesBackAfterDefineSkipAndCancel) {
  const ClassSettings age = settings(AGE), x = settings(X);
  std::string report;
  // One script serves both variables: after Define the dialog stays open and goes on to the next
  // target.
  push_dialog_script([&](Dialog& d) {
    choose_item(d, q::TYPE_LIST, THRESHOLD_EXPLICIT);
    type_text(d, q::THRESHOLDS, "30 50");
    choose_item(d, q::WEIGHT, 1);  // the first weight candidate: age itself
    click(d, q::DEFINE);
    // Now on x: tried, previewed, skipped.
    EXPECT_EQ(d.text(q::CAPTION), format_message(message(361), "x", "QUANTITATIVE"));
    choose_item(d, q::TYPE_LIST, THRESHOLD_WIDTH);
    type_text(d, q::CLASSES, "2");
    click(d, q::PREVIEW);
    // Preview writes its report next to the data set's cache file. It is read here, while the
    // dialog still stands on x.
    report = test::slurp(cache_path(*data_set_at(slot_)) + ".stat");
    click(d, q::SKIP);
  });
  // Only age reaches the names dialog, since x is skipped, so a single names script is enough.
  push_dialog_script([&](Dialog& d) { click(d, qn::OK_BUTTON); });
  const std::vector<RecodeLineChange> lines = run({{0, AGE, -1}, {0, X, -1}});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(definitions[0].weight, AGE);
  EXPECT_EQ(settings(AGE), age);
  EXPECT_EQ(settings(X), x);
  EXPECT_TRUE(var(X).classes_changed);  // six classes tried as two: the arrays are made again
  // A report with a second class and no third one shows that it was made from the two classes
  // being tried and not from the variable's own six.
  EXPECT_NE(report.find("CL02 "), std::string::npos) << report;
  EXPECT_EQ(report.find("CL03 "), std::string::npos) << report;
  EXPECT_EQ(ui->launches.size(), 1u);  // the report opened in the editor

  push_dialog_script([&](Dialog& d) {
    choose_item(d, q::TYPE_LIST, THRESHOLD_FREQUENCY);
    type_text(d, q::CLASSES, "4");
    click(d, q::PREVIEW);
    click(d, q::CANCEL_BUTTON);
  });
  // Cancel on x ends the whole run, so age, the second target, is never shown and needs no script.
  EXPECT_TRUE(run({{0, X, -1}, {0, AGE, -1}}).empty());  // cancel closes at once
  EXPECT_EQ(settings(X), x);
  EXPECT_EQ(settings(AGE), age);
  // Still the definition of age from the first run; the cancelled one added nothing.
  EXPECT_EQ(definitions.size(), 1u);
}

// Changing a definition: the dialog starts from its classes and name, its own names are offered
// while the classes stay, and its line is replaced.
TEST_F(RecodeDialogsTest, AChangedDefinitionStartsFromItsOwnSettings) {
  RecodeDefinition made;
  made.name = "age groups";
  // No number of classes is given: the two thresholds and the smallest age settle it at three. The
  // codes and labels set below differ from the default ones, so the test can tell which the dialog
  // offers.
  ASSERT_TRUE(make_class_recode(*data_set_at(slot_), AGE, ClassRequest{0, THRESHOLD_EXPLICIT, -1, {30, 50}}, true, made));
  made.codes = {"y", "m", "o"};
  made.labels = {"young", "middle", "old"};
  made.variable = AGE;
  // The definition to change stands at index 1, which is why its line is R2 below.
  definitions = {RecodeDefinition{}, made};  // the first entry is free
  const ClassSettings age = settings(AGE);
  std::string classes, thresholds, name, names;
  int type = -1;
  push_dialog_script([&](Dialog& d) {
    classes = d.text(q::CLASSES);
    thresholds = d.text(q::THRESHOLDS);
    name = d.text(q::NAME);
    type = d.selection(q::TYPE_LIST);
    click(d, q::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {
    names = d.text(qn::LINES);
    click(d, qn::OK_BUTTON);
  });
  std::vector<RecodeLineChange> lines = run({{0, AGE, 1}});
  EXPECT_EQ(classes, "3");
  // The dialog lists every lower bound, including the 18 that was not typed, each followed by a
  // blank.
  EXPECT_EQ(thresholds, "18 30 50 ");
  EXPECT_EQ(name, "age groups");
  EXPECT_EQ(type, THRESHOLD_EXPLICIT);
  EXPECT_EQ(text_lines(names), (std::vector<std::string>{"    \"y\"            \"young\"", "    \"m\"            \"middle\"",
                                                         "    \"o\"            \"old\""}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, "R2 \"age groups\"");
  EXPECT_FALSE(lines[0].is_new);
  EXPECT_EQ(lines[0].definition, 1);
  EXPECT_EQ(definitions[1].labels, made.labels);
  EXPECT_EQ(settings(AGE), age);

  // Other classes: default names again; a new definition takes the free entry.
  push_dialog_script([&](Dialog& d) {
    // Only 18 and 40 remain as bounds. The three old names no longer fit two classes, so the
    // default ones come back, built from the recode's name "age groups".
    type_text(d, q::THRESHOLDS, "40");
    click(d, q::DEFINE);
    // The second target, a new definition of the same variable.
    type_text(d, q::NAME, "age again");
    click(d, q::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {
    names = d.text(qn::LINES);
    click(d, qn::OK_BUTTON);
  });
  // Names dialog of the second target. It does not read the lines, so names keeps those of the
  // changed definition.
  push_dialog_script([&](Dialog& d) { click(d, qn::OK_BUTTON); });
  lines = run({{0, AGE, 1}, {0, AGE, -1}});
  EXPECT_EQ(text_lines(names), (std::vector<std::string>{"     \"1\"      \"age groups 18-39\"",
                                                         "     \"2\"     \"age groups>=40\""}));
  ASSERT_EQ(lines.size(), 2u);
  // The new definition went into the free entry at index 0, so it is R1 although its line comes
  // second, and the list does not grow.
  EXPECT_EQ(lines[1].line, "R1 \"age again\"");
  EXPECT_TRUE(lines[1].is_new);
  EXPECT_EQ(definitions.size(), 2u);
}

// Categories a, b, c into {a, c} and {b}: two groups, a and c in the first.
TEST_F(RecodeDialogsTest, GroupingPutsTakesOutAndNamesTheGroups) {
  std::vector<std::string> after_first, groups_after_first, groups_after_all, members_0, members_1;
  std::string names, caption;
  push_dialog_script([&](Dialog& d) {
    caption = d.text(c::CAPTION);
    EXPECT_EQ(items(d, c::GROUPS), (std::vector<std::string>{message(382)}));
    EXPECT_EQ(d.text(c::NAME), "kind");
    // Refused with a message, checked after the run as the only box shown; the dialog stays open.
    click(d, c::DEFINE);  // nothing grouped yet
    choose_item(d, c::LEFT, 0);
    // The list takes several selections: this adds c to a instead of replacing it, and Put moves
    // both into one new group.
    choose_item(d, c::LEFT, 2);
    click(d, c::PUT);
    after_first = items(d, c::LEFT);
    groups_after_first = items(d, c::GROUPS);
    EXPECT_EQ(items(d, c::MEMBERS), (std::vector<std::string>{"a  Apple", "c  Corn"}));
    // After Put the group just made is the selected one, as its members shown above tell. Without
    // this choice b would join a and c.
    choose_item(d, c::GROUPS, 0);  // the new-group entry
    double_click_item(d, c::LEFT, 0);
    // With no category left to place, the new-group entry is gone and the groups move up to
    // position 0.
    groups_after_all = items(d, c::GROUPS);
    type_text(d, c::NAME, "kind grouped");
    click(d, c::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {
    names = d.text(cn::LINES);
    point_at_line(d, cn::LINES, 1);
    members_1 = items(d, cn::MEMBERS);
    point_at_line(d, cn::LINES, 0);
    members_0 = items(d, cn::MEMBERS);
    click(d, cn::OK_BUTTON);
  });
  const std::vector<RecodeLineChange> lines = run({{0, KIND, -1}});
  EXPECT_EQ(caption, format_message(message(376), "kind"));
  EXPECT_EQ(after_first, (std::vector<std::string>{"b  Bean"}));
  EXPECT_EQ(groups_after_first, (std::vector<std::string>{message(382), format_message(message(383), 1)}));
  EXPECT_EQ(groups_after_all, (std::vector<std::string>{format_message(message(383), 1), format_message(message(383), 2)}));
  EXPECT_EQ(text_lines(names), (std::vector<std::string>{"\"1\"  \"" + format_message(message(383), 1) + "\"",
                                                         "\"2\"  \"" + format_message(message(383), 2) + "\""}));
  EXPECT_EQ(members_0, (std::vector<std::string>{"a  Apple", "c  Corn"}));
  EXPECT_EQ(members_1, (std::vector<std::string>{"b  Bean"}));
  const std::vector<std::string> shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(message(388)), std::string::npos);
  ASSERT_EQ(lines.size(), 1u);
  // The line of a grouping carries the name without quotes, unlike the line of a class recode.
  EXPECT_EQ(lines[0].line, "R1 kind grouped");
  ASSERT_EQ(definitions.size(), 1u);
  EXPECT_TRUE(definitions[0].groups);
  // Indexed by the category of the source, holding the group from 0: a and c go to group 0, b to
  // group 1.
  EXPECT_EQ(definitions[0].category_map, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(definitions[0].variable, KIND);
}

// Taking the only category out of group 1 of three removes it and renumbers the others; Cancel
// drops what was begun and goes on with the next variable; Back returns to the grouping.
TEST_F(RecodeDialogsTest, TakingOutRenumbersAndCancelDropsTheGrouping) {
  std::vector<std::string> groups, members, left;
  push_dialog_script([&](Dialog& d) {
    // Both choices stay at 0: the new-group entry is first while categories are left, and each Put
    // shortens the left list, so a, b and c are taken in turn.
    for (int i = 0; i < 3; ++i) {
      choose_item(d, c::GROUPS, 0);
      choose_item(d, c::LEFT, 0);
      click(d, c::PUT);
    }
    choose_item(d, c::GROUPS, 0);  // group 1, holding a
    double_click_item(d, c::MEMBERS, 0);
    groups = items(d, c::GROUPS);
    left = items(d, c::LEFT);
    // Taking a out brought the new-group entry back at position 0, so the groups are one lower in
    // the list than their numbers suggest: position 2 is group 2.
    choose_item(d, c::GROUPS, 2);  // now group 2, holding c
    members = items(d, c::MEMBERS);
    click(d, c::CANCEL_BUTTON);
    // The second target: every category in one group, then Back from the names and Define again.
    choose_item(d, c::LEFT, 0);
    choose_item(d, c::LEFT, 1);
    choose_item(d, c::LEFT, 2);
    click(d, c::PUT);
    click(d, c::DEFINE);
    // Back from the names has kept the grouping, so Define can be clicked again without building
    // it anew.
    EXPECT_EQ(items(d, c::MEMBERS).size(), 3u);
    click(d, c::DEFINE);
  });
  push_dialog_script([&](Dialog& d) { click(d, cn::BACK_BUTTON); });
  push_dialog_script([&](Dialog& d) {
    type_text(d, cn::LINES, "\"all\" \"Everything\"\n");
    click(d, cn::OK_BUTTON);
  });
  const std::vector<RecodeLineChange> lines = run({{0, KIND, -1}, {0, KIND, -1}});
  EXPECT_EQ(groups, (std::vector<std::string>{message(382), format_message(message(383), 1),
                                              format_message(message(383), 2)}));
  EXPECT_EQ(left, (std::vector<std::string>{"a  Apple"}));
  EXPECT_EQ(members, (std::vector<std::string>{"c  Corn"}));
  // Two targets but one line: the cancelled grouping leaves no definition behind, and the second
  // one takes R1.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, "R1 kind");
  ASSERT_EQ(definitions.size(), 1u);
  EXPECT_EQ(definitions[0].category_map, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(definitions[0].codes, (std::vector<std::string>{"all"}));
}

// Classes come first, then groups, whatever the order of the targets; an edited grouping starts
// from its groups and keeps its names while they stay.
TEST_F(RecodeDialogsTest, ClassesComeBeforeGroupsAndAnEditedGroupingStartsFromItsGroups) {
  RecodeDefinition grouped;
  grouped.name = "two kinds";
  // The map puts b in group 0 and both a and c in group 1, so the first group is not the one
  // holding the first category.
  ASSERT_TRUE(make_group_recode(var(KIND), {1, 0, 1}, grouped));
  grouped.variable = KIND;
  grouped.codes = {"B", "AC"};
  grouped.labels = {"Beans", "Others"};
  definitions = {grouped};
  std::vector<std::string> order, groups, members, names;
  push_dialog_script([&](Dialog& d) {
    order.push_back(d.resource_name());
    // Skip opens no names dialog, so the next script queued belongs to the grouping.
    click(d, q::SKIP);
  });
  push_dialog_script([&](Dialog& d) {
    order.push_back(d.resource_name());
    groups = items(d, c::GROUPS);
    // Read without choosing a group: the dialog opens with the first group selected, which holds
    // b.
    members = items(d, c::MEMBERS);
    EXPECT_EQ(d.text(c::NAME), "two kinds");
    click(d, c::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {
    names = text_lines(d.text(cn::LINES));
    click(d, cn::OK_BUTTON);
  });
  // The grouping is given first on purpose; the order in which the dialogs open must not follow
  // the targets.
  const std::vector<RecodeLineChange> lines = run({{0, KIND, 0}, {0, AGE, -1}});
  EXPECT_EQ(order, (std::vector<std::string>{"RecodeQBox", "RecodeCBox"}));
  // A group with its own code and label shows them after its number. There is no new-group entry,
  // as every category is already placed.
  EXPECT_EQ(groups, (std::vector<std::string>{format_message(message(383), 1) + " - \"B\" \"Beans\"",
                                              format_message(message(383), 2) + " - \"AC\" \"Others\""}));
  EXPECT_EQ(members, (std::vector<std::string>{"b  Bean"}));
  EXPECT_EQ(names, (std::vector<std::string>{"\"B\"  \"Beans\"", "\"AC\"  \"Others\""}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, "R1 two kinds");
  EXPECT_FALSE(lines[0].is_new);
}

}  // namespace
}  // namespace kolm
