// The data view as the user opens it from a data-set dialog: the main program writes the view and its
// legend from a loaded data set, and the editor reads them back with every name and category label.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_set.h"
#include "datasets/data_text_writer.h"
#include "datasets/legend_file.h"
#include "datasets/load_data_set.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "tools/didovida/data_table_model.h"
#include "tools/didovida/legend.h"

namespace kolm::test {
namespace {

TEST(DidovidaDataView, ReadsTheLegendTheMainProgramWrites) {
  reset_shell();
  TempDir scratch;
  ScopedScriptedUi ui;
  shell().program_dir = std::string(KOLM_BIN_DIR) + "/";
  ASSERT_EQ(load_string_table(), STATUS_OK);
  shell().scratch_dir = scratch.dir();
  shell().user_dir = scratch.dir();
  reset_data_sets();

  const std::string examples = std::string(KOLM_FIXTURES) + "/../../examples/";
  ASSERT_TRUE(new_data_set_slot());
  DataSet& set = *current_data_set();
  ASSERT_EQ(load_data_set(set, {examples + "survey.csv", examples + "survey.TXT", "survey"}).outcome,
            LoadOutcome::Loaded);
  const std::string view = cache_path(set) + ".dat";
  ASSERT_TRUE(write_data_text(set, cache_path(set), view, ','));
  ASSERT_TRUE(write_legend_file(didovida::legend_path_for(view)));

  didovida::Legend legend;
  std::string error;
  ASSERT_TRUE(didovida::read_legend(didovida::legend_path_for(view), legend, error)) << error;
  ASSERT_EQ(legend.variables.size(), set.vars.size());
  bool has_other_kinds = false;
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const Variable& v = set.vars[i];
    const didovida::LegendVariable& read = legend.variables[i];
    SCOPED_TRACE(v.long_name);
    EXPECT_EQ(read.name, v.long_name);
    EXPECT_EQ(read.kind, v.kind);
    if (v.kind != CATEGORIAL) {
      has_other_kinds = true;
      continue;
    }
    ASSERT_EQ(read.categories.size(), v.category_codes.size());
    for (size_t c = 0; c < v.category_codes.size(); ++c) {
      ASSERT_NE(didovida::category_label(read, v.category_codes[c]), nullptr) << v.category_codes[c];
      EXPECT_EQ(*didovida::category_label(read, v.category_codes[c]), v.category_labels[c]);
    }
  }
  EXPECT_TRUE(has_other_kinds);  // the case the legend writes without a class count

  // The view's cells show the labels of the data set's own categories.
  std::ifstream in(view, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  didovida::DataTableModel model(legend, ',');
  model.set_text(text.str());
  ASSERT_GT(model.rowCount(), 1);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QString("Region of residence"));
  EXPECT_EQ(model.cell_text(1, 1), QString("C"));  // the second respondent lives in the Centre
  EXPECT_EQ(model.cell_label(1, 1), QString("Centre"));

  reset_data_sets();
  free_string_table();
}

}  // namespace
}  // namespace kolm::test
