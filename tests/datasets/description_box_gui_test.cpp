// The load dialog with a data file that describes itself: the description shown before loading,
// its edits, its saving as a parameter file, and the load that follows.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/diagnostics.h"
#include "data_set_fixture.h"
#include "datasets/ui/description_box.h"
#include "datasets/ui/load_data_box.h"
#include "platform/dialog.h"
#include "platform/qt/dialog_host.h"

namespace kolm {
namespace {

using test::DataSetTest;
namespace box = description_box;
namespace load = load_data_box;

class DescriptionBoxTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    reset_dialog_host();
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
    ASSERT_TRUE(new_data_set_slot());
    files.write("people.csv",
                "Name,Age,Town of birth,Score\n"
                "Ann,34,Rome,1.5\n"
                "Bob,,Milan,2\n"
                "Cy,51,Rome,NA\n");
  }
  void TearDown() override {
    reset_dialog_host();
    DataSetTest::TearDown();
  }
  // The load dialog: choose the data file, press OK; the description box then runs script.
  // cancel_after: the load dialog is still open after the box and is cancelled.
  int run_with(const DialogScript& script, bool cancel_after = false) {
    ui->file_answers.push_back({files.file("people.csv")});
    push_dialog_script([cancel_after](Dialog& d) {
      click(d, load::CHOOSE_DATA);
      EXPECT_EQ(d.text(load::PARAM_PATH), "");
      EXPECT_EQ(d.text(load::NAME), "people");
      click(d, load::OK_BUTTON);
      if (cancel_after) click(d, load::CANCEL_BUTTON);
    });
    push_dialog_script(script);
    return run_load_data_box();
  }
};

TEST_F(DescriptionBoxTest, ResourceHoldsEveryControlTheProcedureUses) {
  const std::pair<int, ControlKind> expected[] = {
      {box::SUMMARY, ControlKind::Label},          {box::GRID_HEADING, ControlKind::Label},
      {box::VARIABLES, ControlKind::List},         {box::SHORT_LABEL, ControlKind::Label},
      {box::SHORT_NAME, ControlKind::Edit},        {box::LONG_LABEL, ControlKind::Label},
      {box::LONG_NAME, ControlKind::Edit},         {box::KIND_LABEL, ControlKind::Label},
      {box::KIND, ControlKind::Combo},             {box::APPLY, ControlKind::Button},
      {box::CATEGORIES_LABEL, ControlKind::Label}, {box::CATEGORIES, ControlKind::EditBox},
      {box::SAVE_DESCRIPTION, ControlKind::Button}, {box::LOAD, ControlKind::DefaultButton},
      {box::CANCEL, ControlKind::Button},          {box::HELP_BUTTON, ControlKind::Button}};
  const std::vector<ControlInfo> controls = dialog_resource_controls("DescriptionBox");
  for (const auto& [id, kind] : expected) {
    const auto it = std::find_if(controls.begin(), controls.end(), [id = id](const ControlInfo& c) { return c.id == id; });
    ASSERT_NE(it, controls.end()) << id;
    EXPECT_EQ(it->kind, kind) << id;
  }
}

TEST_F(DescriptionBoxTest, ShowsTheVariablesAndLoadsWithTheEditedDescription) {
  std::vector<std::string> lines;
  std::string categories;
  const int result = run_with([&](Dialog& d) {
    for (int i = 0; i < d.item_count(box::VARIABLES); ++i) lines.push_back(d.item_text(box::VARIABLES, i));
    choose_item(d, box::VARIABLES, 2);
    categories = d.text(box::CATEGORIES);
    // Age becomes categorial (two values) under another short name.
    choose_item(d, box::VARIABLES, 1);
    type_text(d, box::SHORT_NAME, "AGE");
    choose_item(d, box::KIND, 2);
    click(d, box::APPLY);
    EXPECT_NE(d.item_text(box::VARIABLES, 1).find("CATEGORIAL"), std::string::npos);
    ui->box_answers.push_back(ANSWER_NO);  // load without saving the changed description
    click(d, box::LOAD);
  });
  EXPECT_EQ(result, DIALOG_OK);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("1   Name", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("Ann, Bob, Cy"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("COUNT"), std::string::npos) << lines[1];
  EXPECT_NE(lines[3].find("QUANTITATIVE"), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find("NA"), std::string::npos) << lines[3];
  EXPECT_EQ(categories, "Milan = Milan\nRome = Rome\n");
  // The question about the unsaved change, then the load.
  ASSERT_FALSE(ui->boxes.empty());
  EXPECT_EQ(ui->boxes[0].text, message(993));
  const DataSet& set = *current_data_set();
  EXPECT_EQ(set.name, "people");
  EXPECT_TRUE(set.param_path.empty());
  EXPECT_EQ(set.n_units, 3);
  EXPECT_EQ(set.vars[1].short_name, "AGE");
  EXPECT_EQ(set.vars[1].kind, CATEGORIAL);
  EXPECT_EQ(set.vars[1].category_codes, (std::vector<std::string>{"34", "51"}));
  EXPECT_EQ(set.vars[1].n_missing, 1);
  EXPECT_EQ(set.vars[3].n_missing, 1);
}

TEST_F(DescriptionBoxTest, SavedDescriptionBecomesTheParameterFile) {
  const std::string saved = files.file("people.TXT");
  const int result = run_with([&](Dialog& d) {
    // Texts cannot be quantitative: refused, the kind stays.
    choose_item(d, box::VARIABLES, 0);
    choose_item(d, box::KIND, 0);
    click(d, box::APPLY);
    EXPECT_NE(d.item_text(box::VARIABLES, 0).find("CATEGORIAL"), std::string::npos);
    ui->file_answers.push_back({saved});
    click(d, box::SAVE_DESCRIPTION);
    click(d, box::LOAD);
  });
  EXPECT_EQ(result, DIALOG_OK);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(format_message(message(992), "QUANTITATIVE", "Name")), std::string::npos)
      << ui->boxes[0].text;
  const DataSet& set = *current_data_set();
  EXPECT_EQ(set.param_path, saved);  // a project or a later load reads the saved description
  EXPECT_EQ(set.vars[0].kind, CATEGORIAL);  // three names: few enough for categories
  EXPECT_EQ(set.vars[2].long_name, "Town of birth");
  EXPECT_EQ(set.n_units, 3);
}

TEST_F(DescriptionBoxTest, CancelReturnsToTheLoadDialog) {
  const int result = run_with([](Dialog& d) { click(d, box::CANCEL); }, true);
  EXPECT_EQ(result, DIALOG_CANCEL);
  EXPECT_EQ(current_data_set()->cache_name, "");
}

}  // namespace
}  // namespace kolm
