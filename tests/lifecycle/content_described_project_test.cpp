// A data set loaded without a parameter file: the project lists it with an empty parameter file and
// loads it again to the same data set, and the logged kolmbatch commands name its data file alone.

#include <gtest/gtest.h>

#include "analyses/batch_command.h"
#include "core/diagnostics.h"
#include "datasets/data_set_fixture.h"
#include "datasets/data_set_save.h"
#include "datasets/load_data_set.h"
#include "shell/data_set_closing.h"
#include "shell/project_file.h"

namespace kolm {
namespace {

using test::DataSetTest;

std::string example(const std::string& name) { return std::string(KOLM_SOURCE_DIR) + "/examples/" + name; }

TEST_F(DataSetTest, ProjectReloadsADataFileThatDescribesItself) {
  ASSERT_TRUE(new_data_set_slot());
  DataSet& set = *current_data_set();
  ASSERT_EQ(load_data_set(set, LoadRequest{example("commuters.csv"), "", "commuters"}).outcome, LoadOutcome::Loaded)
      << diagnostics().text();
  ++data_sets().n_open_data_sets;
  const DataSet loaded = set;
  ASSERT_EQ(write_project_file(files.file("p.APF")), STATUS_OK);
  EXPECT_EQ(files.read("p.APF"), "\"" + example("commuters.csv") + "\" \"\" \"commuters\"\n");

  SaveRequest save;
  save.output_path = "/tmp/out.dat";
  EXPECT_EQ(save_batch_command(loaded, save),
            "kolmbatch save --data " + shell_word(example("commuters.csv")) + " --to /tmp/out.dat --delimiter SPACE");
  EXPECT_EQ(data_file_options(loaded), " --data " + shell_word(example("commuters.csv")));

  reset_data_sets();
  ProjectLoad project;
  ASSERT_EQ(load_project_file(files.file("p.APF"), project), PROJECT_LOADED) << diagnostics().text();
  const DataSet& again = *data_set_at(project.slots.at(0));
  EXPECT_TRUE(again.param_path.empty());
  ASSERT_EQ(again.n_vars, loaded.n_vars);
  EXPECT_EQ(again.n_units, loaded.n_units);
  for (size_t i = 0; i < again.vars.size(); ++i) {
    EXPECT_EQ(again.vars[i].kind, loaded.vars[i].kind) << i;
    EXPECT_EQ(again.vars[i].category_codes, loaded.vars[i].category_codes) << i;
    EXPECT_EQ(again.vars[i].n_missing, loaded.vars[i].n_missing) << i;
    EXPECT_DOUBLE_EQ(again.vars[i].mean, loaded.vars[i].mean) << i;
  }
}

}  // namespace
}  // namespace kolm
