// The merge over two parallel data sets: a 10-variable data set (four copies, two formulas, an
// IF ... VAL variable, a class recode, a group recode and a copied category) built from data sets
// A (4 QUANTITATIVE, 1 CATEGORIAL) and B (2 QUANTITATIVE, 1 CATEGORIAL) of the same units,
// against loading both data sets. With a python3 that has pandas, the same column arithmetic,
// numpy.select and pandas.cut from data in memory are timed in the same run for comparison.
//
//   merge_bench [units] [python3] [runs]   (default 1000000, /usr/bin/python3 and 5; files under TMPDIR)

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_reader.h"
#include "datasets/param_file.h"
#include "platform/ui_port.h"
#include "utilities/merge_job.h"
#include "bench/quiet_ui.h"

// Times a ten-column merge of two generated data sets against the time taken to load them, then
// hands the same CSV files to a pandas script. main writes the descriptions and data, loads both
// sets, builds one request from their slots and runs it repeatedly under changing names. The
// request refers to the loaded sets by slot and reads their variables, so both loads must come
// first, and the sources stay open until every merge is done. The slots made along the way are
// freed together at the end.
extern char** environ;

namespace {

// A's group draws from all six codes and B's heating from the first three, matching the VAL lists
// in PARAM_A and PARAM_B.
const char* const CODES[] = {"A", "B", "C", "D", "E", "F"};

void write_text(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), out);
  std::fclose(out);
}

// Variables stand in the order in which write_data prints the columns, and DECIMALS matches its
// formats: 2 for income, 1 for hours, 2 for score. The data files have no heading line, so
// position alone ties a value to its variable.
const char* const PARAM_A =
    "FIELD_DELIMITER COMMA\n"
    "VARIABLE \"Income\" INC QUANTITATIVE\nDECIMALS 2\nVARIABLE \"Age\" AGE QUANTITATIVE\n"
    "VARIABLE \"Hours\" HRS QUANTITATIVE\nDECIMALS 1\nVARIABLE \"Score\" SCO QUANTITATIVE\nDECIMALS 2\n"
    "VARIABLE \"Group\" GRP CATEGORIAL 6\nVAL A \"a\"\nVAL B \"b\"\nVAL C \"c\"\nVAL D \"d\"\nVAL E \"e\"\nVAL F \"f\"\n";
const char* const PARAM_B =
    "FIELD_DELIMITER COMMA\n"
    "VARIABLE \"Rent\" RENT QUANTITATIVE\nDECIMALS 2\nVARIABLE \"Rooms\" ROOMS QUANTITATIVE\n"
    "VARIABLE \"Heating\" HEAT CATEGORIAL 3\nVAL A \"gas\"\nVAL B \"electric\"\nVAL C \"wood\"\n";

// Each pass of the loop writes one row to each file, so row u describes the same unit in both,
// which the merge relies on. Both rows draw from one generator, so adding a draw to either changes
// the values that follow in both.
void write_data(const std::string& a_path, const std::string& b_path, long units) {
  std::FILE* a = std::fopen(a_path.c_str(), "w");
  std::FILE* b = std::fopen(b_path.c_str(), "w");
  std::mt19937_64 random(4242);
  std::normal_distribution<double> income(1800.0, 600.0);
  std::uniform_int_distribution<int> age(18, 90);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (long u = 0; u < units; ++u) {
    std::fprintf(a, "%.2f,%d,%.1f,%.2f,%s\n", income(random), age(random), 60 * unit(random), 100 * unit(random),
                 CODES[random() % 6]);
    // Rent runs from 300 to 1200. Rooms are 1 to 6 and never 0, which matters because the request
    // divides by them.
    std::fprintf(b, "%.2f,%d,%s\n", 300 + 900 * unit(random), static_cast<int>(1 + random() % 6),
                 CODES[random() % 3]);
  }
  std::fclose(a);
  std::fclose(b);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opens a slot, reads the description and then the data into it, and returns the slot number. Any
// failure, even a single data error, ends the program, so callers need no check.
int load(const std::string& name, const std::string& param, const std::string& data) {
  kolm::new_data_set_slot();
  const int slot = kolm::data_sets().current_data_set;
  ++kolm::data_sets().n_open_data_sets;
  kolm::DataSet& set = *kolm::data_set_at(slot);
  set.name = name;
  set.param_path = param;
  set.data_path = data;
  const int described = kolm::read_parameter_file(set);
  // The data are read only when the description was accepted; otherwise -2 stands in, so one test
  // for nonzero covers both failures.
  const int errors = described == kolm::STATUS_OK ? kolm::read_data_file(set) : -2;
  if (errors != 0) {
    std::fprintf(stderr, "%s: %s\n", data.c_str(), kolm::diagnostics().text().c_str());
    std::exit(1);
  }
  return slot;
}

// Builds the request for both loaded sets. In the expressions A is the first set and B the second,
// with variables counted from 1, whereas the C++ calls and the column list count from 0: A4 would
// be vars[3], the score.
kolm::MergeRequest request(int a, int b) {
  using namespace kolm;
  MergeRequest r;
  r.named = {a, b};
  r.name = "merged";
  // With income 1800 and 3 rooms the first formula gives 600. With 40 hours and a rent of 600 the
  // second gives 40 * 52 - 600 / 10 = 2020.
  r.formulas = {{"A1 / B2", "Income per room", QUANTITATIVE, 2}, {"A3 * 52 - B1 / 10", "Yearly balance", QUANTITATIVE, 1}};
  // The sets are listed in the same order as in r.named, so that A and B mean the same sets in
  // both places.
  const ExprContext context = program_expr_context(ExprUse::MergeCondition, {data_set_at(a), data_set_at(b)}, false);
  IfValDefinition band;
  // For example, age 25 with heating B gives young, age 40 with heating A gives gas, and age 40
  // with heating B gives other.
  parse_if_val_lines(context, "IF A2 < 30 VAL = young\nIF A2 < 65 AND B3 = A VAL = gas\nELSE VAL = other\n", band);
  band.name = "Band";
  r.if_vals = {band};
  RecodeDefinition score;
  score.name = "Score class";
  ClassRequest classes{5, THRESHOLD_WIDTH, -1, {}};
  make_class_recode(*data_set_at(a), 3, classes, true, score);
  RecodeDefinition group;
  group.name = "Group pair";
  group.variable = 4;
  // One target per category of the group variable: A and B go to 0, C and D to 1, E and F to 2.
  // The list needs six entries, as the variable has six categories.
  make_group_recode(data_set_at(a)->vars[4], {0, 0, 1, 1, 2, 2}, group);
  r.recodes = {score, group};
  // For a Copy the numbers after the source are data set and variable, so 1, 2 is B's heating. For
  // the other sources the last number picks the entry in formulas, if_vals or recodes, so
  // reordering those lists changes the columns.
  r.columns = {{ColumnSource::Copy, 0, 0, 0},    {ColumnSource::Copy, 0, 1, 0},    {ColumnSource::Copy, 1, 0, 0},
               {ColumnSource::Copy, 1, 2, 0},    {ColumnSource::Formula, 0, 0, 0}, {ColumnSource::Formula, 0, 0, 1},
               {ColumnSource::IfVal, 0, 0, 0},   {ColumnSource::Recode, 0, 0, 0},  {ColumnSource::Recode, 0, 0, 1},
               {ColumnSource::Copy, 0, 4, 0}};
  return r;
}

// The same work in pandas, from data already in memory.
void run_pandas(const std::string& python, const std::string& a, const std::string& b) {
  const std::string script = std::string(KOLM_SOURCE_DIR) + "/bench/merge_bench_pandas.py";
  std::vector<std::string> arguments = {python, script, a, b};
  // The pointers lead into the strings of arguments, which must stay alive and unchanged until the
  // spawn. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (std::string& s : arguments) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so python has to be a path to the program.
  if (posix_spawn(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::printf("pandas: %s could not be started\n", python.c_str());
    return;
  }
  int status = 0;
  // Waits so that the script's output is complete before main goes on. Its exit status is not
  // looked at, so a failing script leaves the benchmark's own result as it is.
  waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const long units = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string python = argc > 2 ? argv[2] : "/usr/bin/python3";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  QuietUi quiet;
  kolm::set_ui(&quiet);
  // The message table holds the keywords of parameter files (DECIMALS); it is in the program folder.
  kolm::shell().program_dir = (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin").string() + "/";
  // Must follow the setting of program_dir and precede the first load. For a binary at
  // /x/build/bench/merge_bench that folder is /x/build/bin/.
  if (kolm::load_string_table() != kolm::STATUS_OK) return 1;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kolm-merge-bench";
  std::filesystem::create_directories(folder);
  kolm::shell().scratch_dir = folder.string() + "/";
  const std::string pa = (folder / "a.txt").string(), da = (folder / "a.csv").string();
  const std::string pb = (folder / "b.txt").string(), db = (folder / "b.csv").string();
  write_text(pa, PARAM_A);
  write_text(pb, PARAM_B);
  write_data(da, db, units);

  auto start = std::chrono::steady_clock::now();
  const int a = load("a", pa, da);
  const int b = load("b", pb, db);
  const double load_time = seconds_since(start);

  // Best of several merges, as the pandas script takes its best of three.
  kolm::MergeRequest r = request(a, b);
  double merge_time = 1e30, merge_cpu = 1e30;
  std::vector<int> made;
  for (int run = 0; run < runs; ++run) {
    // Earlier results stay open, so each run gets its own name: merged0, merged1 and so on.
    r.name = "merged" + std::to_string(run);
    const auto start_run = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    const kolm::MergeResult result = kolm::run_merge(r);
    merge_time = std::min(merge_time, seconds_since(start_run));
    merge_cpu = std::min(merge_cpu, static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC);
    if (result.status != kolm::STATUS_OK) {
      std::fprintf(stderr, "merge: %s\n", kolm::diagnostics().text().c_str());
      return 1;
    }
    made.push_back(result.slot);
  }
  std::printf("units %ld\n", units);
  std::printf("loading A and B (read, statistics, classes): %.3f s\n", load_time);
  std::printf("merge of 10 variables (pass, statistics, classes; best of %d): %.3f s wall, %.3f s CPU (%.2f x loading)\n",
              runs, merge_time, merge_cpu, merge_time / load_time);
  // The script writes to the same standard output; without the flush, buffered lines could appear
  // after its own when output goes to a file or pipe.
  std::fflush(stdout);
  run_pandas(python, da, db);
  made.push_back(a);
  made.push_back(b);
  for (int slot : made) kolm::free_data_set(slot);
  return 0;
}
