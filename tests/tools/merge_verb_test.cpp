// kolmbatch merge: a script builds the new data set and SAVE writes files beside the script that
// load back; every faulty script names its line and the message the dialog would show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

using kolm::test::BatchRun;
using kolm::test::TempDir;

const char* const PARAM =
    "FIELD_DELIMITER COMMA\nMISSING_VALUE -9999\n"
    "VARIABLE \"Person\" ID ID\n"
    "VARIABLE \"Income\" INC QUANTITATIVE\nDECIMALS 1\n"
    "VARIABLE \"Region\" REG CATEGORIAL 3\nVAL N \"North\"\nVAL C \"Centre\"\nVAL S \"South\"\n"
    "VARIABLE \"Age\" AGE COUNT\n";
const char* const DATA = "P1,1000,N,20\nP2,2000,C,40\nP3,,S,60\nP4,4000,N,\n";

class MergeVerb : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.write("people.txt", PARAM);
    temp.write("people.csv", DATA);
  }
  BatchRun run(const std::string& script, std::vector<std::string> more = {}) {
    temp.write("script.txt", "DATASET people.txt people.csv\nDATASET people.txt people.csv\nNAME made\n" + script);
    std::vector<std::string> arguments = {"merge", "--script", temp.file("script.txt")};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return kolm::test::run_kolmbatch(arguments, "", temp.path().string());
  }
  TempDir temp;
};

TEST_F(MergeVerb, SaveWritesFilesBesideTheScriptThatLoadBack) {
  const BatchRun made = run(
      "COPY A1 B3\n"
      "FORMULA QUANTITATIVE 1 \"? doubled\" = A? * 2 FOR A2,A4\n"
      "IFVAL \"Band\"\nIF A4 < 30 VAL = young\n# a comment keeps its line\nELSE VAL = \"older people\"\n"
      "CATEGORY older \"Thirty and over\"\nEND\n"
      "RECODE A4 \"Age class\" THRESHOLDS 30 50\n"
      "RECODE A3 \"Part\" GROUPS n / c,S NAMES \"North\" \"Elsewhere\"\n"
      "SAVE made.txt made.csv\n");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(temp.read("made.csv"),
            "P1 N  2000.0    40.0 young     1 1\n"
            "P2 C  4000.0    80.0 older     2 2\n"
            "P3 S   -9999   120.0 older     3 2\n"
            "P4 N  8000.0   -9999 -9999 -9999 1\n");  // no age: IF A4 < 30 has no value
  const BatchRun loaded = kolm::test::run_kolmbatch(
      {"stats", "--param", temp.file("made.txt"), "--data", temp.file("made.csv"), "--report", temp.file("made.stat")}, "", temp.path().string());
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(loaded.out.substr(loaded.out.find('\n') + 1), made.out.substr(made.out.find('\n') + 1));
  EXPECT_NE(temp.read("made.txt").find("\"Income doubled\""), std::string::npos);
  EXPECT_NE(temp.read("made.txt").find("\"Thirty and over\""), std::string::npos);
}

TEST_F(MergeVerb, AFaultNamesTheScriptLineAndTheMessage) {
  const struct {
    std::string script;
    std::string shown;  // on standard error
  } rows[] = {
      {"COPY A9\n", "line 4: A9 names no variable"},
      {"FORMULA QUANTITATIVE 2 \"x\" = A2 +\n", "line 4: A2 +: "},
      {"FORMULA QUANTITATIVE 2 \"x\" = A? * 2\n", "line 4: a formula with the ? wildcard"},
      {"FORMULA TEXT 2 \"x\" = A2\n", "line 4: a formula variable is QUANTITATIVE or COUNT"},
      {"IFVAL \"x\"\nIF A4 < 30 VAL = a\n\nIF A4 > 30 VAL b\nEND\n", "line 7: Line 3: = expected after VAL"},
      {"IFVAL \"x\"\nIF A4 < 30 VAL = a\n", "line 4: IFVAL without its END"},
      {"IFVAL \"x\"\nIF A4 < 30 VAL = a\nCATEGORY z \"Zed\"\nEND\n", "line 4: z: A code cannot be changed"},
      {"RECODE A3 \"x\" CLASSES 3 EQUAL_WIDTH\n", "line 4: A3 is CATEGORIAL"},
      // A bad threshold names the variable being cut, not the new one.
      {"RECODE A2 \"x\" THRESHOLDS 1 abc\n", "line 4: Variable Income: the threshold abc is not a valid number."},
      // Faults the merge finds while it compiles the definitions name their line too.
      {"IFVAL \"x\"\nIF A4 < 30 VAL = a\n\nIF A3 = Z VAL = b\nEND\n", "line 7: Z is not a category code of the variable Region."},
      {"IFVAL \"x\"\nIF A4 + 1 VAL = a\nEND\n", "line 5: The condition must contain a comparison."},
      {"IFVAL \"x\"\nIF A1 = 3 VAL = a\nEND\n", "line 5: The ID variable"},
      // A letter past the data sets of the script: the list's message, not the selection's.
      {"FORMULA QUANTITATIVE 2 \"x\" = C2 + 1\n", "Number of data sets of the list: 2;"},
      {"FORMULA QUANTITATIVE 2 \"x\" = V1 + A2\n", "line 4: V1 + A2: Auxiliary variable not defined."},
      {"IFVAL \"x\"\nIF V0 > 1 VAL = a\nEND\n", "line 5: Auxiliary variable not defined."},
      {"IFVAL \"x\"\nIF A4 > 1 VAL = \"\"\nEND\n", "line 5: Line 1: the label after VAL = is empty."},
      {"RECODE A2 \"x\" CLASSES 600 EQUAL_WIDTH\n", "line 4: The number of classes must be a whole number"},
      {"RECODE A3 \"x\" GROUPS N / C\n", "line 4: Every category must belong to a group."},
      {"RECODE A3 \"x\" GROUPS N,S / C,n\n", "line 4: the category n is in two groups"},
      {"RECODE A3 \"x\" GROUPS N,S,C NAMES \"a\" \"b\"\n", "line 4: NAMES gives 2 names for 1 categories"},
      {"RECODE A1 \"x\" GROUPS N\n", "line 4: ID variables cannot be recoded."},
      {"SORT A1\n", "line 4: unknown statement SORT"},
      {"", "The new data set has no variables."},
  };
  for (const auto& row : rows) {
    const BatchRun failed = run(row.script);
    EXPECT_EQ(failed.status, 1) << row.script;
    EXPECT_NE(failed.err.find(row.shown), std::string::npos) << row.script << "\n" << failed.err;
    EXPECT_EQ(failed.out, "") << row.script;
  }
}

// Free thresholds outside the variable's values: message 291, said once with its line.
TEST_F(MergeVerb, ThresholdsOutsideTheValuesAreRefusedOnce) {
  const BatchRun failed = run("COPY A1\nRECODE A2 \"x\" THRESHOLDS 4000\n");
  EXPECT_EQ(failed.status, 1);
  const std::string said = "No threshold lies between the minimum and the maximum.";
  ASSERT_NE(failed.err.find("line 5: " + said), std::string::npos) << failed.err;
  EXPECT_EQ(failed.err.find(said), failed.err.rfind(said)) << failed.err;
}

// A formula value beyond what a data file may hold (1e99) has no value in the new data set, as in
// its saved copy: both give the same statistics.
TEST_F(MergeVerb, AValueBeyondTheLoadersLimitIsMissingInTheSetAndItsSavedCopy) {
  const BatchRun made = run("COPY A1\nFORMULA QUANTITATIVE 0 \"power\" = 10 ^ ((A4 - 20) * 5)\nSAVE made.txt made.csv\n");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("\tQUANTITATIVE\t1\t3\t0\t1\t1\t"), std::string::npos) << made.out;  // 1; 1e100, 1e200, none
  const BatchRun loaded = kolm::test::run_kolmbatch(
      {"stats", "--param", temp.file("made.txt"), "--data", temp.file("made.csv"), "--report", temp.file("made.stat")}, "",
      temp.path().string());
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(loaded.out, made.out);
}

}  // namespace
