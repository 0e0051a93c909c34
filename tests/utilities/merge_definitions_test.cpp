// The merge job behind the new-variables dialog: the lines that name definitions, entries freed
// and taken again, the release, and the kolmbatch script of a merge, replayed by kolmbatch into
// the same values.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_set_fixture.h"
#include "datasets/param_file.h"
#include "support/batch_run.h"
#include "utilities/merge_definitions.h"
#include "utilities/merge_replay.h"

namespace kolm {
namespace {

using test::DataSetTest;

// The order of the VARIABLE lines sets the references used below: Person is A1, Income A2, Region
// A3 and age A4.
const char* const PEOPLE_PARAM =
    "FIELD_DELIMITER COMMA\nMISSING_VALUE -9999\n"
    "VARIABLE \"Person\" ID ID\n"
    "VARIABLE \"Income\" INC QUANTITATIVE\nDECIMALS 2\n"
    "VARIABLE \"Region\" REG CATEGORIAL 3\nVAL N \"North\"\nVAL C \"Centre\"\nVAL S \"South\"\n"
    "VARIABLE \"age\" AGE COUNT\n";
// Ten cases. The empty fields leave P02 without an income and P06 without an age, so missing
// values pass through the merges below.
const char* const PEOPLE_DATA =
    "P01,1200.5,N,34\nP02,,S,51\nP03,980,C,29\nP04,2500,N,62\nP05,310,N,18\nP06,3100.25,S,\nP07,450,C,50\n"
    "P08,1800,N,30\nP09,2210,C,44\nP10,760.75,S,23\n";
// Named second, these variables become B1 (Rooms) and B2 (Heating).
const char* const HOMES_PARAM =
    "FIELD_DELIMITER COMMA\nMISSING_VALUE -9999\n"
    "VARIABLE \"Rooms\" ROOMS COUNT\n"
    "VARIABLE \"Heating\" HEAT CATEGORIAL 3\nVAL G \"Gas\"\nVAL E \"Electric\"\nVAL W \"Wood\"\n";
// Ten cases again, since data sets can be merged only when their numbers of cases agree. The third
// has 0 rooms, so an income divided by rooms has no value for P03.
const char* const HOMES_DATA = "3,G\n2,E\n0,W\n5,G\n1,E\n4,W\n2,G\n3,E\n6,G\n2,W\n";

using MergeJobTest = DataSetTest;

// Numbers in the lines start at 1 and entries at 0: "N3" names entry 2 and "L12" entry 11. N0 and
// a letter without a number are therefore refused, as is a number run together with other text.
TEST_F(MergeJobTest, LinesNameTheirDefinitionsByLetterAndNumber) {
  struct Case {
    const char* line;
    bool sound;
    char kind;
    // A copy line has no definition: its kind is 'C', whatever the letter of its data set, and its
    // entry is -1.
    int entry;
  };
  const Case cases[] = {
      {"N3 \"Income x2\"", true, 'N', 2}, {"L12 \"Age group\"", true, 'L', 11}, {"R1 \"Hours\"", true, 'R', 0},
      {"A3  \"AGE\"", true, 'C', -1},     {"B12 \"ROOMS\"", true, 'C', -1},     {"N0 \"x\"", false, 0, 0},
      {"N \"x\"", false, 0, 0},           {"N3x \"x\"", false, 0, 0},           {"", false, 0, 0},
      {"L7", true, 'L', 6},
  };
  for (const Case& c : cases) {
    char kind = 0;
    // A start value the function has no reason to return, so that the -1 of a copy line must
    // really have been written.
    int entry = -5;
    EXPECT_EQ(line_definition(c.line, kind, entry), c.sound) << c.line;
    // What a refused line leaves in the two outputs is not part of the contract, so it goes
    // unchecked.
    if (!c.sound) continue;
    EXPECT_EQ(kind, c.kind) << c.line;
    EXPECT_EQ(entry, c.entry) << c.line;
  }
}

// A deleted line frees its entry, which the next definition takes; the other lines keep naming
// theirs, and a line naming a freed entry is refused when the request is made.
TEST_F(MergeJobTest, AFreedEntryIsTakenAgainAndNoLongerNamed) {
  const int a = open_set("people", PEOPLE_PARAM, PEOPLE_DATA);
  // A reference to the one job that the dialog code shares, not a copy; changes made here are seen
  // by the functions under test.
  MergeJob& job = merge_job();
  job.named = {a};
  // Each entry is filled before the next is taken, because an entry whose formula is empty counts
  // as free and would be handed out again.
  for (const char* formula : {"A2 * 2", "A4 + 1", "A2 / A4"}) {
    const int entry = take_formula_entry(job);
    job.formulas[static_cast<size_t>(entry)] = FormulaDefinition{formula, formula, QUANTITATIVE, 1};
  }
  ASSERT_EQ(job.formulas.size(), 3u);
  // The lines number from 1, so N1 to N3 name entries 0 to 2, and A1 resolves to variable 0 of the
  // first data set.
  const std::vector<std::string> lines = {"A1  \"ID\"", "N1 \"x\"", "N2 \"y\"", "N3 \"z\""};
  std::vector<MergeColumn> columns;
  ASSERT_TRUE(merge_columns(job, lines, columns)) << diagnostics().text();
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0].source, ColumnSource::Copy);
  EXPECT_EQ(columns[0].variable, 0);
  EXPECT_EQ(columns[3].source, ColumnSource::Formula);
  EXPECT_EQ(columns[3].definition, 2);

  // Freeing empties the entry in place and does not close the gap, because N3 must go on meaning
  // entry 2.
  release_line_definition(job, "N2 \"y\"");
  EXPECT_TRUE(job.formulas[1].formula.empty());
  EXPECT_EQ(job.formulas[2].formula, "A2 / A4");
  diagnostics().clear();
  // The list still holds the line N2, whose entry is now empty, so the request cannot be made.
  EXPECT_FALSE(merge_columns(job, lines, columns));
  EXPECT_EQ(diagnostics().text(), message(74));
  const int taken = take_formula_entry(job);
  EXPECT_EQ(taken, 1);
  // Filling the entry takes it out of the free ones; otherwise the next call would return 1 again.
  job.formulas[static_cast<size_t>(taken)].formula = "A4 - 1";
  EXPECT_EQ(take_formula_entry(job), 3);  // none free: the list grows
  EXPECT_FALSE(merge_columns(job, {"C1  \"X\""}, columns));  // no data set C
}

// The job owns its definitions, while the data set made outlives it unless the caller asks to drop
// it. Dropping covers the slot, the cache file and the count of open data sets.
TEST_F(MergeJobTest, ReleaseKeepsOrDropsTheDataSetMade) {
  const int a = open_set("people", PEOPLE_PARAM, PEOPLE_DATA);
  // The second round reuses the job emptied by the first, so a release that left something behind
  // would show here as well.
  for (const bool drop : {false, true}) {
    MergeJob& job = merge_job();
    job.named = {a};
    job.formulas.push_back(FormulaDefinition{"A2 * 2", "Twice", QUANTITATIVE, 2});
    // Takes no part in the merge; it is there so that the release has an IF ... VAL definition to
    // clear.
    job.if_vals.emplace_back().text = "IF A4 < 30 VAL = young";
    MergeRequest request;
    request.named = job.named;
    request.name = drop ? "dropped" : "kept";
    // A column gives its source, data set, variable and definition in that order. For a formula
    // the last number is the one that counts, here entry 0.
    request.columns = {{ColumnSource::Formula, 0, 0, 0}};
    request.formulas = job.formulas;
    diagnostics().clear();
    const MergeResult result = run_merge(request);
    ASSERT_EQ(result.status, STATUS_OK) << diagnostics().text();
    // The release finds the data set to drop through this slot; -1 means there is none.
    job.result = result.slot;
    // Taken before the release, as a dropped data set can no longer be asked for its path.
    const std::string cache = cache_path(*data_set_at(result.slot));
    const int open = data_sets().n_open_data_sets;
    release_merge_job(job, drop);
    EXPECT_EQ(data_set_at(result.slot) == nullptr, drop);
    EXPECT_EQ(std::filesystem::exists(cache), !drop);
    EXPECT_EQ(data_sets().n_open_data_sets, open - (drop ? 1 : 0));
    EXPECT_TRUE(job.named.empty() && job.formulas.empty() && job.if_vals.empty() && job.recodes.empty());
    EXPECT_EQ(job.result, -1);
    // After a first release that kept the data set, this one asks for a drop. The set must
    // survive, because the job no longer holds its slot.
    release_merge_job(job, true);  // twice is harmless
    EXPECT_EQ(data_sets().n_open_data_sets, open - (drop ? 1 : 0));
  }
}

// Refused are an empty list, a list that is too long (ten slots here) and data sets with different
// numbers of cases. The message about the cases names the later data set first, then the one it is
// compared with.
TEST_F(MergeJobTest, NamedDataSetsAreCheckedBeforeAnythingIsDefined) {
  const int a = open_set("people", PEOPLE_PARAM, PEOPLE_DATA);
  const int b = open_set("homes", HOMES_PARAM, HOMES_DATA);
  // One case against the ten of "people".
  const int c = open_set("short", HOMES_PARAM, "1,G\n");
  struct Case {
    std::vector<int> slots;
    // Empty for a sound list, so this one field gives both the expected result and the expected
    // diagnostics.
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, format_message(message(78), message(341))},
      {std::vector<int>(10, a), format_message(message(75), message(341))},
      {{a, c}, format_message(message(258), "short", "people")},
      {{a, b}, ""},
  };
  for (const Case& k : cases) {
    diagnostics().clear();
    std::vector<const DataSet*> named;
    EXPECT_EQ(named_data_sets_sound(k.slots, named), k.message.empty());
    EXPECT_EQ(diagnostics().text(), k.message);
  }
}

// The script of a merge that uses every kind of variable, run by kolmbatch, makes a data set
// whose values are those of the merge itself. Short names in formulas and conditions are
// written as references.
TEST_F(MergeJobTest, TheScriptOfAMergeReplaysIntoTheSameValues) {
  const int a = open_set("people", PEOPLE_PARAM, PEOPLE_DATA);
  const int b = open_set("homes", HOMES_PARAM, HOMES_DATA);
  // Parsing works on the data sets themselves while the request stores slots. Both lists must have
  // the same order, since it decides which is A and which is B.
  const std::vector<const DataSet*> named = {data_set_at(a), data_set_at(b)};
  MergeRequest request;
  request.named = {a, b};
  request.name = "derived";
  // The first formula is typed over two lines and the second uses short names, one with its data
  // set's letter in front. The script must turn them into references, as "A4 * 2 + B1" below
  // shows.
  request.formulas = {{"A2 /\nB1", "Income per room", QUANTITATIVE, 3}, {"Age * 2 + B.rooms", "Twice age", COUNT, 0}};
  IfValDefinition profile;
  // The lines mix references with short names, contain a blank line and end in an ELSE, so the
  // parser's freedoms also have to survive the way through the script.
  ASSERT_TRUE(parse_if_val_lines(program_expr_context(ExprUse::MergeCondition, named, false),
                                 "IF AGE < 30 VAL = young\n  \nIF B1 >= 3 VAL = \"large home\"\nELSE VAL = other\n", profile)
                  .ok());
  profile.name = "Profile";
  // Label 1 belongs to the second category, the one for three rooms or more.
  profile.labels[1] = "Three rooms or more";
  request.if_vals = {profile};
  RecodeDefinition income;
  income.name = "Income quarter";
  ClassRequest quarters;
  quarters.n_classes = 4;
  quarters.threshold_type = THRESHOLD_FREQUENCY;
  // Variable 1 of "people" is Income, divided into four classes by frequency.
  ASSERT_TRUE(make_class_recode(*data_set_at(a), 1, quarters, true, income)) << diagnostics().text();
  RecodeDefinition heat;
  heat.data_set = 1;
  heat.variable = 1;
  // One group number for each category of Heating: Gas and Wood go to group 0 and Electric to
  // group 1, which is also the order of the two labels below.
  ASSERT_TRUE(make_group_recode(data_set_at(b)->vars[1], {0, 1, 0}, heat));
  heat.name = "Heating group";
  heat.labels = {"Fuel", "Electric"};
  request.recodes = {income, heat};
  // Seven columns. The last number counts within the list of its own kind, so {Formula, 0, 0, 1}
  // is "Twice age" and {Recode, 0, 0, 1} is the heating group, while {Copy, 1, 1, 0} is B2.
  request.columns = {{ColumnSource::Copy, 0, 0, 0},    {ColumnSource::Formula, 0, 0, 0}, {ColumnSource::Copy, 1, 1, 0},
                     {ColumnSource::Formula, 0, 0, 1}, {ColumnSource::IfVal, 0, 0, 0},   {ColumnSource::Recode, 0, 0, 0},
                     {ColumnSource::Recode, 0, 0, 1}};
  diagnostics().clear();
  const MergeResult result = run_merge(request);
  ASSERT_EQ(result.status, STATUS_OK) << diagnostics().text();
  const DataSet& made = *data_set_at(result.slot);

  const std::string script = merge_batch_script(request);
  ASSERT_FALSE(script.empty());
  EXPECT_NE(script.find("\"Twice age\" = A4 * 2 + B1\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\nIF A4 < 30 VAL = young\n"), std::string::npos) << script;
  files.write("derived.merge", script);
  const test::BatchRun run = test::run_kolmbatch(
      {"merge", "--script", files.file("derived.merge"), "--save-param", files.file("again.par"), "--save-data",
       files.file("again.txt")},
      files.dir(), scratch.dir());
  // The replay has to succeed before its files are read back; the script is shown along with the
  // error since it is the likely cause.
  ASSERT_EQ(run.status, 0) << run.err << "\n" << script;

  // The replayed data set is opened step by step from the saved files: a slot, the paths, the
  // parameter file, then the data, which can be read only once the variables are known.
  ASSERT_TRUE(new_data_set_slot());
  DataSet& again = *current_data_set();
  again.name = "again";
  again.param_path = files.file("again.par");
  again.data_path = files.file("again.txt");
  ASSERT_EQ(read_parameter_file(again), STATUS_OK) << diagnostics().text();
  ASSERT_GE(read_data_file(again), 0) << diagnostics().text();
  // These steps do not count the data set as open, so the test does it once both files have been
  // read.
  ++data_sets().n_open_data_sets;
  ASSERT_EQ(again.n_vars, made.n_vars);
  for (int v = 0; v < made.n_vars; ++v) {
    const Variable& x = made.vars[static_cast<size_t>(v)];
    const Variable& y = again.vars[static_cast<size_t>(v)];
    EXPECT_EQ(y.long_name, x.long_name);
    EXPECT_EQ(y.kind, x.kind);
    EXPECT_EQ(y.category_codes, x.category_codes) << x.long_name;
    EXPECT_EQ(y.category_labels, x.category_labels) << x.long_name;
  }
  const std::vector<std::vector<double>> want = cache_values(made);
  const std::vector<std::vector<double>> got = cache_values(again);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    for (size_t v = 1; v < want[i].size(); ++v) {  // the copied ID reads as 0 in both
      // "Income per room" has three decimals, and rounding to three moves a value by at most
      // 0.0005: 1200.5 / 3 is 400.1667, saved as 400.167.
      EXPECT_NEAR(got[i][v], want[i][v], 0.5e-3) << "case " << i << " variable " << v;
    }
  }
}

// A merge whose data sets were not read from files, or whose texts a script line cannot hold,
// has no script.
TEST_F(MergeJobTest, AMergeThatNoScriptCanHoldHasNone) {
  const int a = open_set("people", PEOPLE_PARAM, PEOPLE_DATA);
  MergeRequest request;
  request.named = {a};
  request.name = "derived";
  request.columns = {{ColumnSource::Formula, 0, 0, 0}};
  request.formulas = {{"A2 * 2", "plain", QUANTITATIVE, 2}};
  // The sound request has a script, so each empty result below comes from the change made just
  // before it.
  EXPECT_NE(merge_batch_script(request), "");
  request.formulas[0].name = "with \"quotes\"";
  EXPECT_EQ(merge_batch_script(request), "");
  // Put back so that the next refusal has only one possible cause.
  request.formulas[0].name = "plain";
  request.if_vals.emplace_back();
  request.if_vals[0].name = "lines";
  request.if_vals[0].text = "IF A4 < 30 VAL = young\nEND VAL = x\n";  // after an ELSE-less line: read as a keyword
  request.if_vals[0].codes = {"young"};
  request.columns.push_back({ColumnSource::IfVal, 0, 0, 0});
  EXPECT_EQ(merge_batch_script(request), "");
  // Takes the faulty variable out of the columns again before the data set's path is tested.
  request.columns.pop_back();
  // Without a path a script could not name the file to read the data from.
  data_set_at(a)->data_path.clear();
  EXPECT_EQ(merge_batch_script(request), "");
}

}  // namespace
}  // namespace kolm
