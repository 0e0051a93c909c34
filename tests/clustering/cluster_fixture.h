#pragma once
// Common ground of the clustering tests: the English message table, scratch and output folders,
// the files a factorial analysis leaves (a .PCS file with object coordinates, its analysis matrix
// file and plane file) written straight from a small table of objects, and a port that records
// what the run says and answers the class choice from a script.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "analyses/analysis_guard.h"
#include "analyses/clustering.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "formats/pcs_file.h"
#include "platform/byte_io.h"
#include "support/program_fixture.h"
#include "support/temp_dir.h"

namespace kolm::test {

struct FixtureObject {
  std::string label;
  double mass = 0;              // relative mass; 0 for a supplementary object
  std::vector<double> coords;   // f factors
  std::vector<double> values;   // one per column of the analysis matrix file
};

struct PcsFixture {
  bool pca = true;
  int f = 2;
  std::vector<std::string> columns = {"X1", "X2"};
  std::vector<FixtureObject> active, supp;
  std::vector<double> spreads = {1.0, 1.0};
  int digits = 2, decimals = 2;
  double inertia = -1;  // negative: the total inertia of the active objects' coordinates
  int label_width = 8;  // Lo: labels longer than it are cut
};

// Total inertia of the active objects around their mass-weighted centre.
inline double total_inertia(const PcsFixture& fx) {
  std::vector<double> g(static_cast<size_t>(fx.f), 0.0);
  for (const FixtureObject& o : fx.active)
    for (int i = 0; i < fx.f; ++i) g[static_cast<size_t>(i)] += o.mass * o.coords[static_cast<size_t>(i)];
  double sum = 0;
  for (const FixtureObject& o : fx.active)
    for (int i = 0; i < fx.f; ++i) {
      const double d = o.coords[static_cast<size_t>(i)] - g[static_cast<size_t>(i)];
      sum += o.mass * d * d;
    }
  return sum;
}

// Writes name.PCS, name.tmp and name.vnt into dir; returns the .PCS path.
inline std::string write_pcs_fixture(const std::string& dir, const std::string& name, const PcsFixture& fx) {
  const std::string pcs_path = dir + name + ".PCS", matrix_path = dir + name + ".tmp", plane_path = dir + name + ".vnt";
  const int label_width = fx.label_width;
  const int columns = static_cast<int>(fx.columns.size());
  FactorialParams p;
  p.is_pca = fx.pca ? 1 : 0;
  p.n_active_vars = static_cast<std::int16_t>(columns);
  p.n_active_cols = static_cast<std::int16_t>(columns);
  p.n_vars_total = static_cast<std::int16_t>(columns);
  p.n_cols_total = static_cast<std::int16_t>(columns);
  p.n_active_groups = fx.pca ? 0 : 1;
  p.ca_mode = fx.pca ? CA_MODE_UNDECIDED : CA_MODE_CATEGORIAL;
  p.tmp_record_size = static_cast<std::int16_t>(label_width + 8 + 8 * columns);
  p.n_active_objects = static_cast<std::int32_t>(fx.active.size());
  p.n_supp_objects = static_cast<std::int32_t>(fx.supp.size());
  p.n_factors_saved = static_cast<std::int16_t>(fx.f);
  std::vector<ColumnName> names;
  for (const std::string& c : fx.columns) {
    ColumnName n{};
    for (size_t i = 0; i < c.size() && i < 12; ++i) n[i] = c[i];
    names.push_back(n);
  }
  std::vector<const FixtureObject*> all;
  for (const FixtureObject& o : fx.active) all.push_back(&o);
  for (const FixtureObject& o : fx.supp) all.push_back(&o);
  {
    FilePtr file = open_file(pcs_path, "wb");
    EXPECT_TRUE(write_pcs_head(file.get(), matrix_path, plane_path, p, names));
    ByteWriter out(file.get());
    out.f64(fx.inertia >= 0 ? fx.inertia : total_inertia(fx));
    out.i16(label_width);
    out.i16(static_cast<std::int16_t>(fx.digits));
    out.i16(static_cast<std::int16_t>(fx.decimals));
    out.i16(static_cast<std::int16_t>(label_width + 8 * fx.f + 9));
    for (const FixtureObject* o : all) {
      std::string label(static_cast<size_t>(label_width + 1), '\0');
      label.replace(0, std::min(o->label.size(), static_cast<size_t>(label_width)), o->label.substr(0, label_width));
      out.bytes(label.data(), label.size());
      out.f64(o->mass);
      for (double c : o->coords) out.f64(c);
    }
    if (fx.pca)
      for (double s : fx.spreads) out.f64(s);
    EXPECT_TRUE(out.flush());
  }
  {
    FilePtr file = open_file(matrix_path, "wb");
    ByteWriter out(file.get());
    out.i16(label_width);
    out.i16(p.tmp_record_size);
    out.f64(1.0);
    for (const FixtureObject* o : all) {
      std::string label(static_cast<size_t>(label_width), '\0');
      label.replace(0, std::min(o->label.size(), static_cast<size_t>(label_width - 1)), o->label.substr(0, label_width - 1));
      out.bytes(label.data(), label.size());
      out.f64(o->mass);
      for (int j = 0; j < columns; ++j) out.f64(j < static_cast<int>(o->values.size()) ? o->values[static_cast<size_t>(j)] : 0.0);
    }
    EXPECT_TRUE(out.flush());
  }
  {
    FilePtr file = open_file(plane_path, "w");
    std::fprintf(file.get(), "%d %zu %zu %d 0 0\n", fx.f, fx.active.size(), fx.supp.size(), columns);
    for (int k = 0; k < fx.f; ++k) std::fprintf(file.get(), "%4.1f\n", 50.0);
    for (const FixtureObject* o : all) {
      std::fprintf(file.get(), "%s 0", o->label.c_str());
      for (double c : o->coords) std::fprintf(file.get(), " %6d", static_cast<int>(c * 1000));
      for (int k = 0; k < 2 * fx.f; ++k) std::fprintf(file.get(), " %4d", 7);
      std::fputs("\n", file.get());
    }
    for (const std::string& c : fx.columns) {
      std::fprintf(file.get(), "%s 0", c.c_str());
      for (int k = 0; k < 3 * fx.f; ++k) std::fprintf(file.get(), " %d", 1);
      std::fputs("\n", file.get());
    }
  }
  return pcs_path;
}

// Records the run's calls; answers the class choice from answers (FINISH once they run out).
class RecordingPort : public ClusteringPort {
 public:
  std::vector<std::pair<ProgressLine, std::string>> lines;
  std::vector<ClassChoiceAnswer> answers;
  std::vector<ClassChoiceState> asked;
  int cancel_at_step = -1;  // cancelled() answers true from this call on (1-based)
  int cancel_checks = 0;
  bool engine_done_called = false;
  int finished_calls = 0;
  ClusteringResult finished_result;

  void progress(ProgressLine line, const std::string& text) override { lines.emplace_back(line, text); }
  bool cancelled() override { return cancel_at_step > 0 && ++cancel_checks >= cancel_at_step; }
  void engine_done() override { engine_done_called = true; }
  ClassChoiceAnswer choose_classes(const ClassChoiceState& state) override {
    asked.push_back(state);
    if (asked.size() > answers.size()) return {};
    return answers[asked.size() - 1];
  }
  void finished(const ClusteringResult& result) override {
    ++finished_calls;
    finished_result = result;
  }
};

inline ClassChoiceAnswer choose(std::vector<int> classes) {
  ClassChoiceAnswer a;
  a.kind = ClassChoiceAnswer::CHOOSE;
  a.classes = std::move(classes);
  return a;
}

class ClusteringTest : public ProgramTest {
 protected:
  TempDir out;

  ClusteringRequest request_for(const std::string& pcs, int runs, int kept, int classes) {
    ClusteringSetup setup;
    setup.pcs_path = pcs;
    setup.runs = std::to_string(runs);
    setup.kept = std::to_string(kept);
    setup.classes = std::to_string(classes);
    ClusteringRequest r;
    EXPECT_EQ(build_clustering_request(setup, scratch.dir(), r), STATUS_OK) << diagnostics().text();
    return r;
  }
};

// Three well-separated groups of a few objects each around (0,0), (10,0) and (0,10), equal masses.
inline PcsFixture three_groups(int per_group = 4) {
  PcsFixture fx;
  const double centres[3][2] = {{0, 0}, {10, 0}, {0, 10}};
  const double offsets[6][2] = {{0.3, 0.1}, {-0.2, 0.4}, {0.1, -0.3}, {-0.3, -0.2}, {0.25, 0.25}, {-0.1, 0.05}};
  const int n = 3 * per_group;
  for (int g = 0; g < 3; ++g)
    for (int i = 0; i < per_group; ++i) {
      FixtureObject o;
      o.label.append("G").append(std::to_string(g + 1)).append("_").append(std::to_string(i + 1));
      o.mass = 1.0 / n;
      o.coords = {centres[g][0] + offsets[i][0], centres[g][1] + offsets[i][1]};
      o.values = {o.coords[0] * 2 + 1, o.coords[1] - 3};
      fx.active.push_back(o);
    }
  return fx;
}

}  // namespace kolm::test
