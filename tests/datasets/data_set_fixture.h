#pragma once
// Common ground of the data-set tests: the program's start (a scratch folder, the English message
// table, default settings, no data sets), the scripted Ui and a folder for the test's files.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/program_state.h"
#include "datasets/data_set.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "support/program_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace kolm::test {

class DataSetTest : public ProgramTest {
 protected:
  // A fresh data set in a new slot, with its files named (paths inside the scratch folder).
  DataSet& new_set(const std::string& name, const std::string& param_text, const std::string& data_text,
                   const std::string& data_name = "data.txt") {
    EXPECT_TRUE(new_data_set_slot());
    DataSet& set = *current_data_set();
    set.name = name;
    files.write(name + ".par", param_text);
    files.write(name + "-" + data_name, data_text);
    set.param_path = files.file(name + ".par");
    set.data_path = files.file(name + "-" + data_name);
    return set;
  }

  std::string listing() const { return scratch.read("errors"); }

  static std::string fixture(const std::string& name) {
    return std::string(KOLM_FIXTURES) + "/datasets/" + name;
  }

  TempDir files;
  ScopedScriptedUi ui;
};

}  // namespace kolm::test
