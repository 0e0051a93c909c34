#pragma once
// Common ground of the data-set tests: the program's start (a scratch folder, the English message
// table, default settings, no data sets), the scripted Ui and a folder for the test's files.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/program_state.h"
#include "core/diagnostics.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_set.h"
#include "datasets/param_file.h"
#include "formats/cache_format.h"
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

  // A data set read from its parameter and data texts and counted among the open ones, as loading
  // leaves it; its slot. Faulty values are listed, not refused.
  int open_set(const std::string& name, const std::string& param_text, const std::string& data_text) {
    DataSet& set = new_set(name, param_text, data_text);
    const int slot = data_sets().current_data_set;
    EXPECT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
    EXPECT_GE(read_data_file(set), 0) << diagnostics().text();
    ++data_sets().n_open_data_sets;
    return slot;
  }

  // Every value of a data set's cache, case by case, as a double (IDs as 0).
  static std::vector<std::vector<double>> cache_values(const DataSet& set) {
    std::vector<std::vector<double>> out;
    CacheReader reader;
    EXPECT_TRUE(reader.open(cache_path(set), set.record_size));
    for (std::int32_t i = 0; i < set.n_units; ++i) {
      const unsigned char* record = reader.next();
      if (record == nullptr) break;
      out.emplace_back();
      for (int v = 0; v < set.n_vars; ++v) out.back().push_back(record_value(set, record, v));
    }
    return out;
  }

  std::string listing() const { return scratch.read("errors"); }

  static std::string fixture(const std::string& name) {
    return std::string(KOLM_FIXTURES) + "/datasets/" + name;
  }

  TempDir files;
  ScopedScriptedUi ui;
};

}  // namespace kolm::test
