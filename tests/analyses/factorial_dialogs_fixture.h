#pragma once
// Common ground of the factorial dialog tests: the English message table, the scripted Ui, a
// scratch folder, and a small data set in memory with every kind of variable.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_state.h"
#include "analyses/factorial_params.h"
#include "analyses/ui/afatt_dlg_box.h"
#include "datasets/data_set.h"
#include "platform/dialog.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "support/program_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace kolm::test {

class FactorialDialogTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
  }

  static Variable variable(const std::string& long_name, const std::string& short_name, int kind,
                           std::vector<std::string> labels = {}) {
    Variable v;
    v.long_name = long_name;
    v.short_name = short_name;
    v.kind = kind;
    v.n_classes = static_cast<int>(labels.size());
    v.category_labels = std::move(labels);
    return v;
  }

  // Ten units; variables 0..6: Code (ID), Income, Age (QUANTITATIVE), Sex (2 categories),
  // Region (3 categories), Children (COUNT), Weight (QUANTITATIVE).
  DataSet& add_survey(const std::string& name = "survey") {
    EXPECT_TRUE(new_data_set_slot());
    DataSet& set = *current_data_set();
    set.name = name;
    set.n_units = 10;
    set.vars = {variable("Code", "CODE", ID),
                variable("Income", "INC", QUANTITATIVE),
                variable("Age", "AGE", QUANTITATIVE),
                variable("Sex", "SEX", CATEGORIAL, {"Male", "Female"}),
                variable("Region", "REG", CATEGORIAL, {"North", "Centre", "South"}),
                variable("Children", "KIDS", COUNT),
                variable("Weight", "WGT", QUANTITATIVE)};
    set.n_vars = static_cast<int>(set.vars.size());
    set.saved = true;
    ++data_sets().n_open_data_sets;
    return set;
  }

  static std::vector<std::string> items(Dialog& d, int id) {
    std::vector<std::string> out;
    for (int i = 0; i < d.item_count(id); ++i) out.push_back(d.item_text(id, i));
    return out;
  }

  // Selects the given lines of a multiple-selection list, as the user's clicks would.
  static void select_lines(Dialog& d, int list, std::vector<int> lines) {
    d.set_selection(list, -1);
    for (int line : lines) d.set_item_selected(list, line, true);
  }

  TempDir out;
  ScopedScriptedUi ui;
};

}  // namespace kolm::test
