#pragma once
// Common ground of the cross-tabulation and correlation tests: the English message table, the
// scripted Ui, a scratch folder and small data sets written straight into a column cache.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_set.h"
#include "platform/byte_io.h"
#include "support/program_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace kolm::test {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  // A message keeps its line breaks as carriage returns; a report line has none.
  for (std::string line; std::getline(s, line);) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

class TableTest : public ProgramTest {
 protected:

  static Variable categorial(const std::string& name, std::vector<std::string> labels) {
    Variable v = numeric(name, CATEGORIAL);
    v.n_classes = static_cast<int>(labels.size());
    for (size_t c = 0; c < labels.size(); ++c) v.category_codes.push_back(std::to_string(c + 1));
    v.category_labels = std::move(labels);
    return v;
  }
  static Variable numeric(const std::string& name, int kind) {
    Variable v;
    v.long_name = name;
    v.short_name = name.substr(0, MAX_SHORT_NAME);
    v.kind = kind;
    v.width = 8;
    return v;
  }

  // A data set whose cache holds rows[u][i] for variable i; the counts of missing and invalid
  // values and the means are set as the load would set them (codes of the settings).
  DataSet& add_data_set(const std::string& name, std::vector<Variable> vars,
                        const std::vector<std::vector<double>>& rows) {
    EXPECT_TRUE(new_data_set_slot());
    DataSet& ds = *current_data_set();
    ds.name = name;
    ds.vars = std::move(vars);
    ds.n_vars = static_cast<int>(ds.vars.size());
    ds.n_units = static_cast<std::int32_t>(rows.size());
    ds.cache_name = name + ".BIN";
    EXPECT_TRUE(compute_value_offsets(ds));
    const Settings& s = shell().settings;
    for (size_t i = 0; i < ds.vars.size(); ++i) {
      Variable& v = ds.vars[i];
      double sum = 0;
      for (const auto& row : rows) {
        const double x = row[i];
        if (x == s.missing_value_code) ++v.n_missing;
        else if (x == s.invalid_value_code) ++v.n_invalid;
        else ++v.n_valid, sum += x;
      }
      v.mean = v.n_valid > 0 ? sum / v.n_valid : 0.0;
    }
    std::vector<unsigned char> record(static_cast<size_t>(ds.record_size));
    std::ofstream out(cache_path(ds), std::ios::binary);
    for (const auto& row : rows) {
      for (size_t i = 0; i < ds.vars.size(); ++i) {
        unsigned char* at = record.data() + ds.value_offsets[i];
        if (ds.vars[i].kind == QUANTITATIVE) put_le_double(at, row[i]);
        else put_le32(at, static_cast<std::int32_t>(row[i]));
      }
      out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
    ++data_sets().n_open_data_sets;
    return ds;
  }

  std::string read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ScopedScriptedUi ui;
};

}  // namespace kolm::test
