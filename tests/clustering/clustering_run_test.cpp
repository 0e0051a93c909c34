// Whole clustering runs through the port, on small objects written as a factorial analysis leaves
// them: the groups found, the inertia reported against a separate computation, the supplementary
// objects, repeatability, cancel, the points the run settles itself, and the files of a choice.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "analyses/crosstab_chi_square.h"
#include "cluster_fixture.h"
#include "support/batch_run.h"
#include "datasets/data_set.h"
#include "datasets/load_data_set.h"
#include "formats/cluster_levels_file.h"

namespace kolm {
namespace {

namespace fs = std::filesystem;
using test::choose;
using test::FixtureObject;
using test::PcsFixture;
using test::RecordingPort;

// A message as the report holds it: its line breaks as '\n'.
std::string as_in_report(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

class ClusteringRun : public test::ClusteringTest {
 protected:
  std::string pcs;
  ClusteringResult run(const PcsFixture& fx, int runs, int kept, int classes, RecordingPort& port) {
    pcs = test::write_pcs_fixture(out.dir(), "objs", fx);
    return run_clustering(request_for(pcs, runs, kept, classes), port);
  }
  // The number after the text of message number in the report, e.g. "Between-class inertia: %f".
  double reported(const std::string& report, int number) {
    std::string head = message(number);
    head = head.substr(0, head.find('%'));
    const size_t at = report.rfind(head);
    EXPECT_NE(at, std::string::npos) << head;
    return at == std::string::npos ? NAN : std::atof(report.c_str() + at + head.size());
  }
  // object label -> class from NGCLASnn.CSV
  std::map<std::string, int> class_list(int n) {
    std::map<std::string, int> classes;
    std::istringstream in(out.read("NGCLAS0" + std::to_string(n) + ".CSV"));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      const size_t q = line.find('"', 1);
      classes[line.substr(1, q - 1)] = std::atoi(line.c_str() + line.rfind(',') + 1);
    }
    return classes;
  }
};

TEST_F(ClusteringRun, RecoversSeparatedGroupsAndReportsTheirInertia) {
  PcsFixture fx = test::three_groups(5);
  RecordingPort port;
  port.answers = {choose({3})};
  const ClusteringResult result = run(fx, 6, 2, 4, port);
  ASSERT_EQ(result.status, STATUS_OK) << result.message;
  ASSERT_EQ(result.written, std::vector<int>{3});
  // The three groups, each whole.
  const std::map<std::string, int> classes = class_list(3);
  std::map<char, std::set<int>> by_group;
  for (const auto& [label, c] : classes) by_group[label[1]].insert(c);
  ASSERT_EQ(by_group.size(), 3u);
  std::set<int> used;
  for (const auto& [group, cs] : by_group) {
    ASSERT_EQ(cs.size(), 1u) << "group " << group << " split";
    used.insert(*cs.begin());
  }
  EXPECT_EQ(used, (std::set<int>{1, 2, 3}));
  // Within- and between-class inertia computed here from the objects and their classes.
  std::map<int, std::vector<double>> sums;
  std::map<int, double> masses;
  std::vector<double> g(2, 0.0);
  for (const FixtureObject& o : fx.active) {
    const int c = classes.at(o.label);
    sums[c].resize(2);
    for (int i = 0; i < 2; ++i) {
      sums[c][i] += o.mass * o.coords[i];
      g[i] += o.mass * o.coords[i];
    }
    masses[c] += o.mass;
  }
  double within = 0, between = 0;
  for (const FixtureObject& o : fx.active) {
    const int c = classes.at(o.label);
    for (int i = 0; i < 2; ++i) within += o.mass * std::pow(o.coords[i] - sums[c][i] / masses[c], 2);
  }
  for (const auto& [c, s] : sums)
    for (int i = 0; i < 2; ++i) between += masses[c] * std::pow(s[i] / masses[c] - g[i], 2);
  const std::string report = test::slurp(result.report_path);
  EXPECT_NEAR(reported(report, 721), within, 1e-6);
  // While the classes were chosen, the report so far was readable in the scratch folder, in a
  // read-only copy named as one, and what it held then opens the final report.
  ASSERT_FALSE(port.asked.empty());
  const std::string& shown = port.asked.front().report_path;
  const std::filesystem::path report_name = std::filesystem::path(result.report_path).filename();
  EXPECT_EQ(shown, scratch.file(report_name.stem().string() + " (copy, deleted at exit)" + report_name.extension().string()));
  EXPECT_EQ(std::filesystem::status(shown).permissions(), std::filesystem::perms::owner_read);
  const std::string so_far = test::slurp(shown);
  ASSERT_FALSE(so_far.empty());
  EXPECT_EQ(report.substr(0, so_far.size()), so_far);
  EXPECT_NEAR(reported(report, 722), between, 1e-6);
  EXPECT_NEAR(reported(report, 724), between / (between + within), 1e-6);
  // The level of 3 classes in the list of levels carries the same share.
  const auto level = std::find(result.level_classes.begin(), result.level_classes.end(), 3);
  ASSERT_NE(level, result.level_classes.end());
  EXPECT_NEAR(result.level_shares[static_cast<size_t>(level - result.level_classes.begin())], between / (between + within), 1e-12);
  EXPECT_EQ(result.level_classes.back(), 2);
}

TEST_F(ClusteringRun, SupplementaryObjectsGetAClassAtEveryLevelAndMoveNoCentre) {
  PcsFixture fx = test::three_groups(4);
  RecordingPort plain_port;
  const ClusteringResult plain = run(fx, 4, 2, 5, plain_port);
  ASSERT_EQ(plain.status, STATUS_OK);
  const std::string plain_levels = test::slurp(cluster_levels_path(scratch.dir()));

  PcsFixture with_supp = fx;
  with_supp.supp = {{"S1", 0, {9.0, 0.5}, {0, 0}}, {"S2", 0, {40, 40}, {0, 0}}};
  with_supp.inertia = test::total_inertia(fx);
  RecordingPort port;
  const ClusteringResult result = run(with_supp, 4, 2, 5, port);
  ASSERT_EQ(result.status, STATUS_OK);
  ASSERT_EQ(result.level_classes, plain.level_classes);
  ASSERT_EQ(result.level_shares, plain.level_shares);
  const FilePtr with = open_file(cluster_levels_path(scratch.dir()), "rb");
  const std::string plain_copy = out.file("plain.PAR");
  out.write("plain.PAR", plain_levels);
  const FilePtr without = open_file(plain_copy, "rb");
  const std::int64_t a = static_cast<std::int64_t>(fx.active.size());
  for (int n : result.level_classes) {
    ClusterLevel l1, l2;
    ASSERT_EQ(read_cluster_level(without.get(), 2, a, n, l1), LevelSearch::FOUND);
    ASSERT_EQ(read_cluster_level(with.get(), 2, a + 2, n, l2), LevelSearch::FOUND);
    EXPECT_EQ(l2.centres, l1.centres) << n << " classes";
    EXPECT_EQ(l2.masses, l1.masses);
    EXPECT_EQ(std::vector<std::uint16_t>(l2.classes.begin(), l2.classes.begin() + a), l1.classes);
    // Each supplementary object is in the class of its nearest centre, and counted there.
    for (int s = 0; s < 2; ++s) {
      const std::vector<double>& x = with_supp.supp[static_cast<size_t>(s)].coords;
      int nearest = 0;
      double best = INFINITY;
      for (int c = 0; c < n; ++c) {
        const double d = std::pow(x[0] - l2.centres[2 * c], 2) + std::pow(x[1] - l2.centres[2 * c + 1], 2);
        if (d < best) best = d, nearest = c + 1;
      }
      EXPECT_EQ(l2.classes[static_cast<size_t>(a + s)], nearest) << n << " classes, object S" << s + 1;
    }
    std::int32_t counted = 0;
    for (std::int32_t c : l2.counts) counted += c;
    EXPECT_EQ(counted, a + 2);
  }
}

TEST_F(ClusteringRun, RandomStartZeroRepeatsEveryOutputByteForByte) {
  PcsFixture fx = test::three_groups(6);
  fx.supp = {{"S1", 0, {5, 5}, {1, 2}}};
  const auto outputs = [&](const ClusteringResult& result) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(out.path())) {
      const std::string name = entry.path().filename().string();
      const bool report = name.size() == 9 && name.substr(5) == ".TXT";  // NGnnn.TXT, compared below
      if (name.rfind("NG", 0) == 0 && !report) files[name] = out.read(name);
    }
    std::string report = test::slurp(result.report_path);
    files["report"] = report.substr(report.find('\n'));  // without the date line
    files["levels"] = test::slurp(cluster_levels_path(scratch.dir()));
    files["tree"] = test::slurp(cluster_tree_path(scratch.dir()));
    return files;
  };
  RecordingPort first_port, second_port;
  first_port.answers = second_port.answers = {choose({2, 4})};
  const ClusteringResult first = run(fx, 8, 3, 6, first_port);
  ASSERT_EQ(first.status, STATUS_OK) << first.message;
  const auto first_files = outputs(first);
  const ClusteringResult second = run(fx, 8, 3, 6, second_port);
  ASSERT_EQ(second.status, STATUS_OK);
  EXPECT_NE(first.report_path, second.report_path);  // NG000.TXT, then NG001.TXT
  EXPECT_EQ(outputs(second), first_files);
  EXPECT_EQ(first_files.count("NGCLAS04_XLS.CSV"), 1u);
  EXPECT_EQ(first_files.count("NG02.vnt"), 1u);
}

TEST_F(ClusteringRun, CancelEndsTheRunWithoutAClassChoice) {
  for (int cancel_at : {1, 4, 12}) {
    RecordingPort port;
    port.cancel_at_step = cancel_at;
    const ClusteringResult result = run(test::three_groups(5), 5, 2, 4, port);
    EXPECT_TRUE(result.cancelled) << cancel_at;
    EXPECT_NE(result.status, STATUS_OK);
    EXPECT_TRUE(result.message.empty());
    EXPECT_TRUE(port.asked.empty());
    EXPECT_TRUE(port.engine_done_called);
    EXPECT_EQ(port.finished_calls, 1);
    EXPECT_EQ(port.finished_result.status, result.status);
    EXPECT_EQ(port.cancel_checks, cancel_at);  // stopped at the first check that said so
  }
  // Cancel in the class choice before any choice counts as a cancel; after one it does not.
  RecordingPort early, late;
  early.answers = {ClassChoiceAnswer{ClassChoiceAnswer::CANCEL, {}}};
  late.answers = {choose({2}), ClassChoiceAnswer{ClassChoiceAnswer::CANCEL, {}}};
  EXPECT_TRUE(run(test::three_groups(5), 5, 2, 4, early).cancelled);
  const ClusteringResult after_choice = run(test::three_groups(5), 5, 2, 4, late);
  EXPECT_FALSE(after_choice.cancelled);
  EXPECT_EQ(after_choice.status, STATUS_OK);
}

TEST_F(ClusteringRun, SettlesFewRunsManyClassesAndASingleGroup) {
  // Q larger than P: only the one run made is crossed, and the report says its classes are the groups.
  RecordingPort few_runs;
  const ClusteringResult one_run = run(test::three_groups(4), 1, 3, 3, few_runs);
  ASSERT_EQ(one_run.status, STATUS_OK) << one_run.message;
  ASSERT_EQ(few_runs.asked.size(), 1u);
  EXPECT_EQ(few_runs.asked[0].kept, 1);
  EXPECT_NE(test::slurp(one_run.report_path).find(as_in_report(format_message(message(708), 1))), std::string::npos);

  // More classes than active objects: every object starts a class, and the report says so.
  PcsFixture four = test::three_groups(1);
  four.active.push_back({"X", 0.25, {5, 5}, {0, 0}});
  for (FixtureObject& o : four.active) o.mass = 0.25;
  RecordingPort many;
  const ClusteringResult small = run(four, 3, 2, 10, many);
  ASSERT_EQ(small.status, STATUS_OK) << small.message;
  EXPECT_EQ(small.level_classes.front(), 4);
  EXPECT_NE(test::slurp(small.report_path).find(as_in_report(format_message(message(866), 4, 4))), std::string::npos);

  // One stable group: the choice is told so, nothing can be written.
  PcsFixture same;
  for (int i = 0; i < 5; ++i) same.active.push_back({"O" + std::to_string(i), 0.2, {1, 1}, {0, 0}});
  same.inertia = 1;
  RecordingPort single;
  single.answers = {choose({2})};
  const ClusteringResult alone = run(same, 3, 2, 3, single);
  ASSERT_FALSE(single.asked.empty());
  EXPECT_TRUE(single.asked[0].single_group);
  EXPECT_TRUE(alone.level_classes.empty());
  EXPECT_TRUE(alone.written.empty());
  EXPECT_FALSE(fs::exists(out.file("NGCLAS02.CSV")));
}

TEST_F(ClusteringRun, RefusesAChoiceOutsideTheStoredLevels) {
  RecordingPort port;
  port.answers = {choose({1}), choose({99}), choose({3})};
  const ClusteringResult result = run(test::three_groups(4), 4, 2, 4, port);
  ASSERT_EQ(port.asked.size(), 4u);
  for (int i : {1, 2}) {
    EXPECT_EQ(port.asked[static_cast<size_t>(i)].last_status, STATUS_FAIL);
    EXPECT_EQ(port.asked[static_cast<size_t>(i)].last_message,
              format_message(message(937), port.asked[static_cast<size_t>(i)].last_classes,
                             port.asked[static_cast<size_t>(i)].largest));
    EXPECT_FALSE(port.asked[static_cast<size_t>(i)].any_written);
  }
  EXPECT_EQ(port.asked[3].last_status, STATUS_OK);
  EXPECT_TRUE(port.asked[3].any_written);
  EXPECT_EQ(result.status, STATUS_OK);
  EXPECT_EQ(result.written, std::vector<int>{3});
  EXPECT_FALSE(fs::exists(out.file("NGCLAS99.CSV")));
}

TEST_F(ClusteringRun, IsRefusedWhileAnotherAnalysisRuns) {
  ASSERT_TRUE(claim_analysis(AnalysisKind::FACTORIAL));
  RecordingPort port;
  const ClusteringResult result = run(test::three_groups(3), 2, 1, 3, port);
  EXPECT_NE(result.status, STATUS_OK);
  EXPECT_EQ(result.message, message(865));
  EXPECT_EQ(port.finished_calls, 0);
  EXPECT_EQ(running_analysis(), AnalysisKind::FACTORIAL);
  release_analysis(AnalysisKind::FACTORIAL);
  EXPECT_EQ(run(test::three_groups(3), 2, 1, 3, port).status, STATUS_OK);
  EXPECT_EQ(running_analysis(), AnalysisKind::NONE);  // the run gave its claim back
}

TEST_F(ClusteringRun, WritesTheClassListThePlaneFileAndAParameterFileThatLoads) {
  PcsFixture fx = test::three_groups(3);
  fx.supp = {{"S1", 0, {0.2, 9.5}, {0, 0}}};
  RecordingPort port;
  port.answers = {choose({3})};
  const ClusteringResult result = run(fx, 4, 2, 4, port);
  ASSERT_EQ(result.status, STATUS_OK) << result.message;
  const std::map<std::string, int> classes = class_list(3);
  EXPECT_EQ(classes.at("S1"), classes.at("G3_1"));  // placed with the group it lies in

  reset_data_sets();
  ASSERT_TRUE(new_data_set_slot());
  const LoadResult loaded =
      load_data_set(*current_data_set(), {out.file("NGCLAS03.CSV"), out.file("NGCLAS03.TXT"), "classes"});
  ASSERT_EQ(loaded.outcome, LoadOutcome::Loaded) << diagnostics().text();
  EXPECT_EQ(current_data_set()->n_units, 10);
  EXPECT_EQ(current_data_set()->n_vars, 3);
  reset_data_sets();

  // The plane file: one more supplementary column per class, the objects' classes, the centres.
  std::istringstream plane(out.read("NG03.vnt"));
  std::string line;
  std::getline(plane, line);
  EXPECT_EQ(line, "2 9 1 2 3 0");
  std::vector<std::string> lines;
  while (std::getline(plane, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u + 10u + 2u + 3u);
  EXPECT_EQ(lines[2], "G1_1 " + std::to_string(classes.at("G1_1")) + " 300 100 7 7 7 7 ");
  EXPECT_EQ(lines[11].substr(0, 5), "S1 " + std::to_string(classes.at("S1")) + " ");
  EXPECT_EQ(lines[12], "X1 0 1 1 1 1 1 1");
  const std::string cluster_line = lines[14 + classes.at("G2_1") - 1];
  // Centre of group 2: (10 + (0.3 - 0.2 + 0.1) / 3, (0.1 + 0.4 - 0.3) / 3) in thousandths, truncated.
  EXPECT_EQ(cluster_line, format_text("clas%02d %d 10066 66 10 10 10 10", classes.at("G2_1"), classes.at("G2_1")));
}

// With one partition kept, the report names the run it came from: the last of the runs with the
// largest criterion (a later run replaces the kept one when it is at least as good).
TEST_F(ClusteringRun, NamesTheKeptRunAndLeavesNoReportWhenNothingIsWritten) {
  PcsFixture fx = test::three_groups(6);
  for (size_t o = 0; o < fx.active.size(); ++o) fx.active[o].coords[0] += 0.37 * static_cast<double>(o % 5);
  RecordingPort port;
  const ClusteringResult result = run(fx, 9, 1, 5, port);
  ASSERT_EQ(result.status, STATUS_OK) << result.message;
  const std::string report = test::slurp(result.report_path);
  std::string head = message(706);
  head = head.substr(head.find("   ") + 3);
  head = head.substr(0, head.find('%'));
  std::vector<double> shares;
  for (size_t at = report.find(head); at != std::string::npos; at = report.find(head, at + 1))
    shares.push_back(std::atof(report.c_str() + at + head.size()));
  ASSERT_EQ(shares.size(), 9u);
  int kept = 0;
  for (size_t p = 0; p < shares.size(); ++p)
    if (kept == 0 || shares[p] >= shares[static_cast<size_t>(kept - 1)]) kept = static_cast<int>(p) + 1;
  EXPECT_NE(report.find(as_in_report(format_message(message(708), kept))), std::string::npos) << report;

  // Cancelled before any choice, and refused (nothing chosen), a run leaves no report.
  for (const ClassChoiceAnswer& answer : {ClassChoiceAnswer{ClassChoiceAnswer::CANCEL, {}}}) {
    RecordingPort cancelled;
    cancelled.answers = {answer};
    const ClusteringResult none = run(fx, 2, 1, 3, cancelled);
    EXPECT_TRUE(none.cancelled);
    EXPECT_FALSE(fs::exists(none.report_path)) << none.report_path;
  }
  RecordingPort stopped;
  stopped.cancel_at_step = 2;
  const ClusteringResult stopped_run = run(fx, 2, 1, 3, stopped);
  EXPECT_TRUE(stopped_run.cancelled);
  EXPECT_FALSE(fs::exists(stopped_run.report_path));
}

// The inertia of the factors used beside the analysis' total: for correspondences the trace of the
// row-profile matrix less 1, which is Pearson's chi-square of the active table over its total.
TEST_F(ClusteringRun, ReportsTheAnalysisTotalInertiaBesideTheFactorsUsed) {
  PcsFixture fx = test::three_groups(3);
  fx.pca = false;
  fx.columns = {"A", "B", "C"};
  const double table[9][3] = {{5, 1, 0}, {4, 2, 1}, {6, 0, 1}, {1, 7, 2}, {0, 5, 3}, {2, 6, 1}, {1, 1, 8}, {0, 2, 6}, {2, 0, 9}};
  double n = 0;
  for (const auto& row : table) n += row[0] + row[1] + row[2];
  for (size_t o = 0; o < 9; ++o) {
    const double r = table[o][0] + table[o][1] + table[o][2];
    fx.active[o].values = {table[o][0], table[o][1], table[o][2]};
    fx.active[o].mass = r;  // the matrix file's slot: the row total
  }
  fx.inertia = 0.42;
  RecordingPort port;
  port.answers = {choose({3})};
  const ClusteringResult result = run(fx, 4, 2, 4, port);
  ASSERT_EQ(result.status, STATUS_OK) << result.message;
  std::vector<double> cells(&table[0][0], &table[0][0] + 27);
  const double total = chi_square_test(cells.data(), 9, 3).chi2 / n;
  const std::string report = test::slurp(result.report_path);
  EXPECT_NE(report.find(as_in_report(format_message(message(723), 2, 0.42))), std::string::npos) << report;
  EXPECT_NEAR(reported(report, 1005), total, 1e-6);
  std::string share = message(1005);
  share = share.substr(share.find("%f") + 2);
  share = share.substr(0, share.find('%'));
  const size_t at = report.rfind(share);
  ASSERT_NE(at, std::string::npos) << share;
  EXPECT_NEAR(std::atof(report.c_str() + at + share.size()), 100 * 0.42 / total, 0.05);
}

}  // namespace
}  // namespace kolm
