#pragma once
// Common ground of the factorial engine tests: the English message table, the scripted Ui,
// scratch and output folders, small data sets written straight into a column cache, a factor-count
// port with fixed answers, and an independent eigen solver (cyclic Jacobi) for the expectations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/program_state.h"
#include "analyses/factorial_engine.h"
#include "analyses/factorial_params.h"
#include "platform/byte_io.h"
#include "datasets/cache_layout.h"
#include "datasets/data_set.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "support/program_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace kolm::test {

// Answers the factor counts with fixed numbers and keeps what the run held at that moment.
class FixedCounts : public FactorCountPort {
 public:
  int saved = 0, objects = 0, variables = 0, plane = 0;
  bool cancel = false;
  std::function<void(FactorialRun&)> before_answer;  // e.g. a preview, or damage to a file
  std::vector<double> eigenvalues;
  int available = 0;
  std::string shown_report;
  int shown_line = 0;

  void show_report(const std::string& path, int line) override {
    shown_report = path;
    shown_line = line;
  }
  Status choose_factor_counts(FactorialRun& run) override {
    eigenvalues = run.eigenvalues;
    available = run.factors_available();
    if (before_answer) before_answer(run);
    if (cancel) return STATUS_CANCELLED;
    FactorialParams& p = factorial().params;
    p.n_factors_saved = static_cast<std::int16_t>(saved);
    p.n_factors_objects = static_cast<std::int16_t>(objects);
    p.n_factors_variables = static_cast<std::int16_t>(variables);
    p.n_factors_plane = static_cast<std::int16_t>(plane);
    return STATUS_OK;
  }
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

// Eigenvalues (decreasing) and unit eigenvectors (columns of vectors) of a symmetric matrix, by
// cyclic Jacobi rotations: a method unrelated to the engine's Householder + QL.
inline void jacobi(std::vector<std::vector<double>> a, std::vector<double>& values,
                   std::vector<std::vector<double>>& vectors) {
  const size_t n = a.size();
  vectors.assign(n, std::vector<double>(n, 0.0));
  for (size_t i = 0; i < n; ++i) vectors[i][i] = 1.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0;
    for (size_t p = 0; p < n; ++p)
      for (size_t q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
    if (off < 1e-30) break;
    for (size_t p = 0; p < n; ++p) {
      for (size_t q = p + 1; q < n; ++q) {
        if (std::fabs(a[p][q]) < 1e-300) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (size_t k = 0; k < n; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (size_t k = 0; k < n; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (size_t k = 0; k < n; ++k) {
          const double vkp = vectors[k][p], vkq = vectors[k][q];
          vectors[k][p] = c * vkp - s * vkq;
          vectors[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return a[x][x] > a[y][y]; });
  values.clear();
  std::vector<std::vector<double>> sorted(n, std::vector<double>(n));
  for (size_t i = 0; i < n; ++i) {
    values.push_back(a[order[i]][order[i]]);
    for (size_t k = 0; k < n; ++k) sorted[k][i] = vectors[k][order[i]];
  }
  vectors = sorted;
}

// The element lines of a plane file as numbers (name dropped).
inline std::vector<std::vector<long>> plane_numbers(const std::string& path, int skip_lines) {
  std::vector<std::vector<long>> out;
  const auto lines = lines_of(read_file(path));
  for (size_t i = static_cast<size_t>(skip_lines); i < lines.size(); ++i) {
    std::stringstream s(lines[i]);
    std::string name;
    s >> name;
    std::vector<long> row;
    for (long v; s >> v;) row.push_back(v);
    out.push_back(row);
  }
  return out;
}

class FactorialEngineTest : public ProgramTest {
 protected:
  static Variable variable(const std::string& name, int kind, std::vector<std::string> labels = {}) {
    Variable v;
    v.long_name = name;
    v.short_name = name;
    v.kind = kind;
    v.width = 8;
    v.display_width = 8;
    v.n_classes = static_cast<int>(labels.size());
    v.category_labels = std::move(labels);
    return v;
  }

  // A data set whose cache holds rows[u][i] for variable i (ID variables take labels[u]).
  DataSet& add_data_set(const std::string& name, std::vector<Variable> vars,
                        const std::vector<std::vector<double>>& rows,
                        const std::vector<std::string>& labels = {}) {
    EXPECT_TRUE(new_data_set_slot());
    DataSet& ds = *current_data_set();
    ds.name = name;
    ds.vars = std::move(vars);
    ds.n_vars = static_cast<int>(ds.vars.size());
    ds.n_units = static_cast<std::int32_t>(rows.size());
    ds.cache_name = name + ".BIN";
    EXPECT_TRUE(compute_value_offsets(ds));
    for (int i = 0; i < ds.n_vars; ++i) {
      Variable& v = ds.vars[static_cast<size_t>(i)];
      v.min = 1e300;
      v.max = -1e300;
      for (const auto& row : rows) {
        v.min = std::min(v.min, row[static_cast<size_t>(i)]);
        v.max = std::max(v.max, row[static_cast<size_t>(i)]);
      }
    }
    std::vector<unsigned char> record(static_cast<size_t>(ds.record_size));
    std::ofstream out(cache_path(ds), std::ios::binary);
    for (size_t u = 0; u < rows.size(); ++u) {
      std::fill(record.begin(), record.end(), 0);
      for (int i = 0; i < ds.n_vars; ++i) {
        unsigned char* at = record.data() + ds.value_offsets[static_cast<size_t>(i)];
        const int kind = ds.vars[static_cast<size_t>(i)].kind;
        if (kind == QUANTITATIVE) put_le_double(at, rows[u][static_cast<size_t>(i)]);
        else if (kind == ID) std::snprintf(reinterpret_cast<char*>(at), 9, "%s", labels[u].c_str());
        else put_le32(at, static_cast<std::int32_t>(rows[u][static_cast<size_t>(i)]));
      }
      out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
    ++data_sets().n_open_data_sets;
    return ds;
  }

  // A request over the current data set with the given 0-based active / supplementary variables.
  FactorialRequest request(bool pca, std::vector<int> active, std::vector<int> supp = {}) {
    FactorialRequest r;
    r.data_set_slot = data_sets().current_data_set;
    r.is_pca = pca;
    const DataSet& ds = *current_data_set();
    r.roles.assign(static_cast<size_t>(ds.n_vars), ROLE_NONE);
    for (int i : active) r.roles[static_cast<size_t>(i)] = ROLE_ACTIVE;
    for (int i : supp) r.roles[static_cast<size_t>(i)] = ROLE_SUPPLEMENTARY;
    r.n_active_objects = ds.n_units;
    r.output_dir = out.path().string();
    return r;
  }

  std::string output(const std::string& name) const { return out.file(name); }
  // The report without its first line (the date and time of the run).
  std::string report_body(const std::string& name) const {
    const std::string text = read_file(output(name));
    return text.substr(text.find('\n') + 1);
  }

  TempDir out;
  ScopedScriptedUi ui;
};

}  // namespace kolm::test
