// kolmbatch with conditions: a faulty condition ends the run with its message and the offending
// text marked; select refuses parallel data sets of another size and a condition no case
// satisfies; what select saves loads back with the same figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

using kolm::test::BatchRun;

// Runs kolmbatch on the report fixture with sound and faulty conditions, and checks the exit
// status, standard error and printed statistics. Each test owns a temporary folder, which this
// helper passes on with the arguments. on_report supplies the --param and --data pair, and the
// test puts the verb in front. The last test chains two runs: select writes a description and a
// data file, then stats reads them, so the first must succeed before the second means anything.
BatchRun kolmbatch(const kolm::test::TempDir& temp, const std::vector<std::string>& arguments) {
  return kolm::test::run_kolmbatch(arguments, temp.path().string(), temp.path().string());
}

const std::string FIXTURES = std::string(KOLM_FIXTURES) + "/datasets/";

// The verb is left to the caller, who puts it before the returned words. tail lands last, which
// lets a test end the command line with an option that lacks its value.
std::vector<std::string> on_report(std::vector<std::string> tail) {
  std::vector<std::string> words = {"--param", FIXTURES + "report.txt", "--data", FIXTURES + "report.csv"};
  words.insert(words.end(), tail.begin(), tail.end());
  return words;
}

TEST(KolmbatchCondition, FaultsEndWithTheirMessageAndPlace) {
  kolm::test::TempDir temp;
  // In the third row the marks must sit right under A9: the condition is echoed after two spaces
  // and A9 starts at offset 11 in it, so 13 spaces come before the carets.
  const struct {
    std::vector<std::string> arguments;
    const char* err;  // a piece of standard error
  } rows[] = {
      {{"stats", "--condition", "A3 > 2 AND (A4 < 1"}, "A parenthesis is not closed."},
      {{"stats", "--condition", "A3 > 2 AND A9 < 1", "--report", temp.file("r.stat")},
       "Variable number out of range: A9\n"},
      {{"select", "--condition", "A3 > 2 AND A9 < 1", "--name", "x"}, "  A3 > 2 AND A9 < 1\n             ^^\n"},
      {{"select", "--condition", "A3 > 100", "--name", "x"}, "No case satisfies the condition."},
      {{"select", "--with", FIXTURES + "report.txt," + FIXTURES + "report.csv", "--condition", "A3 > 1", "--name",
        "report"},
       "A data set with this name is already open."},
      {{"select", "--condition", "A3 > 1"}, "select needs"},
      {{"stats", "--condition"}, "--condition needs"},
  };
  for (const auto& row : rows) {
    // Splitting off the verb puts the fixture's files between it and the row's own options; in the
    // last row --condition thus stays the final word.
    std::vector<std::string> words = {row.arguments[0]};
    const std::vector<std::string> rest = on_report({row.arguments.begin() + 1, row.arguments.end()});
    words.insert(words.end(), rest.begin(), rest.end());
    const BatchRun run = kolmbatch(temp, words);
    EXPECT_EQ(run.status, 1) << row.err;
    EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

TEST(KolmbatchCondition, SelectReadsParallelDataSetsOfTheSameSizeOnly) {
  kolm::test::TempDir temp;
  temp.write("two.txt", "FIELD_DELIMITER COMMA\nVARIABLE \"x\" X COUNT\n");
  // Two cases only, and B1 is a variable this second data set does have, so the difference in size
  // is what is left to report.
  temp.write("two.csv", "1\n2\n");
  std::vector<std::string> words = {"select"};
  for (const std::string& w : on_report({"--with", temp.file("two.txt") + "," + temp.file("two.csv"), "--condition",
                                         "B1 > 1", "--name", "x"}))
    words.push_back(w);
  const BatchRun run = kolmbatch(temp, words);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("different numbers of cases"), std::string::npos) << run.err;
}

TEST(KolmbatchCondition, WhatSelectSavesLoadsBackWithTheSameFigures) {
  kolm::test::TempDir temp;
  std::vector<std::string> select = {"select"};
  for (const std::string& w : on_report({"--condition", "A3 <> MISSING AND A4 >= 2", "--name", "busy", "--save-param",
                                         temp.file("busy.txt"), "--save-data", temp.file("busy.csv")}))
    select.push_back(w);
  const BatchRun made = kolmbatch(temp, select);
  ASSERT_EQ(made.status, 0) << made.err;
  const BatchRun back = kolmbatch(temp, {"stats", "--param", temp.file("busy.txt"), "--data", temp.file("busy.csv"),
                                         "--report", temp.file("busy.stat")});
  ASSERT_EQ(back.status, 0) << back.err;
  // Saved data hold no invalid values (they are written as the missing code): compare the
  // numeric columns' valid counts and figures, which saving keeps.
  // Every field of the numeric lines but n_missing and n_invalid.
  const auto numeric_lines = [](const std::string& out) {
    std::vector<std::vector<std::string>> kept;
    for (size_t at = 0; at < out.size();) {
      const size_t end = out.find('\n', at);
      std::vector<std::string> fields;
      const std::string line = out.substr(at, end - at);
      // The <= lets a line that ends in a tab yield its last, empty field; for the final field tab
      // is line.size(), so f passes the end and the loop stops.
      for (size_t f = 0; f <= line.size();) {
        const size_t tab = std::min(line.find('\t', f), line.size());
        fields.push_back(line.substr(f, tab - f));
        f = tab + 1;
      }
      if (fields.size() == 10 && (fields[2] == "QUANTITATIVE" || fields[2] == "COUNT")) {
        // Indexes 4 and 5 are n_missing and n_invalid. An invalid value saved as the missing code
        // moves from one count to the other, so these two may differ between the runs.
        fields.erase(fields.begin() + 4, fields.begin() + 6);
        kept.push_back(fields);
      }
      at = end == std::string::npos ? out.size() : end + 1;
    }
    return kept;
  };
  // Without this check, two outputs with no numeric line at all would compare equal.
  ASSERT_FALSE(numeric_lines(made.out).empty()) << made.out;
  EXPECT_EQ(numeric_lines(back.out), numeric_lines(made.out));
}

}  // namespace
