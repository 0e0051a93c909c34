// Loading a delimited file with a heading line and no parameter file (its description inferred from
// every value) against loading the same file with its description written out. The file is
// generated deterministically: units x 25 columns (14 QUANTITATIVE with decimals, 5 COUNT,
// 5 CATEGORIAL texts, one ID), comma-separated, with a few empty cells.
//
//   headed_csv_bench [units] [runs]     (default 1000000 units, best of 3 runs; files under TMPDIR)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include "bench/quiet_ui.h"
#include "core/shell_state.h"
#include "datasets/content_description.h"
#include "datasets/load_data_set.h"
#include "platform/ui_port.h"

namespace {

// Generates one CSV, then times three things on it: inferring its description, loading it with a
// saved description and loading it without one. main must write the data before describing it, and
// save the description before the first round, because each step reads the previous one's file.
// Each round runs all three measurements, and timed_load gives each load a slot of its own. The
// best figures gather in Timing objects that start huge and only go down.
constexpr int N_QUANTITATIVE = 14;
constexpr int N_COUNT = 5;
constexpr int N_CATEGORIAL = 5;
// The seven entries match the random() % 7 in write_data, so change both together.
const char* const LEVELS[] = {"North", "South", "Centre", "Islands", "North-east", "Abroad", "Unknown town"};

// Writes the heading line, then one row per unit built in a single buffer. The fixed seed repeats
// the same sequence on each run, so timings of one build compare like with like.
void write_data(const std::string& path, long units) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::fputs("Respondent", out);
  for (int q = 0; q < N_QUANTITATIVE; ++q) std::fprintf(out, ",Measure %d", q + 1);
  for (int c = 0; c < N_COUNT; ++c) std::fprintf(out, ",Count %d", c + 1);
  for (int c = 0; c < N_CATEGORIAL; ++c) std::fprintf(out, ",Group %d", c + 1);
  std::fputc('\n', out);
  std::mt19937_64 random(12345);
  std::normal_distribution<double> normal(500.0, 150.0);
  char line[1024];
  for (long u = 0; u < units; ++u) {
    int n = std::snprintf(line, sizeof line, "R%07ld,", u + 1);
    // Captures n by reference, so each call gives the space left after the cells written so far.
    const auto room = [&n] { return sizeof line - static_cast<size_t>(n); };
    for (int q = 0; q < N_QUANTITATIVE; ++q) {
      // About one cell in a hundred is left empty, as a lone comma. The normal value is drawn only
      // for filled cells.
      n += random() % 100 == 0 ? std::snprintf(line + n, room(), ",") : std::snprintf(line + n, room(), "%.2f,", normal(random));
    }
    for (int c = 0; c < N_COUNT; ++c) n += std::snprintf(line + n, room(), "%d,", static_cast<int>(random() % 40));
    for (int c = 0; c < N_CATEGORIAL; ++c) n += std::snprintf(line + n, room(), "%s,", LEVELS[random() % 7]);
    // Every cell ends in a comma, so the last one becomes the line end and no empty 26th column
    // appears.
    line[n - 1] = '\n';
    std::fwrite(line, 1, static_cast<size_t>(n), out);
  }
  std::fclose(out);
}

// std::clock counts the CPU time of the whole process, so with several threads working the figure
// can exceed the wall time.
double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Timing {
  // Larger than any real time, so the first std::min always replaces it. The two minima are kept
  // separately and may come from different runs.
  double wall = 1e300;
  double cpu = 1e300;
};

// One load into a fresh slot, timed; the slot is freed after.
bool timed_load(const std::string& data, const std::string& param, Timing& best) {
  kolm::new_data_set_slot();
  const int slot = kolm::data_sets().current_data_set;
  kolm::LoadRequest request{data, param, "bench"};
  const auto start = std::chrono::steady_clock::now();
  const double cpu = cpu_seconds();
  const kolm::LoadResult result = kolm::load_data_set(*kolm::data_set_at(slot), request);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  best.wall = std::min(best.wall, wall);
  best.cpu = std::min(best.cpu, cpu_seconds() - cpu);
  // A load that finishes but reports data errors counts as failed, since its time would not be
  // comparable.
  const bool ok = result.outcome == kolm::LoadOutcome::Loaded && result.data_errors == 0;
  kolm::free_data_set(slot);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const long units = argc > 1 ? std::atol(argv[1]) : 1000000;
  // At least one run, as with none the figures would stay at 1e300.
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  QuietUi quiet;
  kolm::set_ui(&quiet);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kolm-headed-csv-bench";
  std::filesystem::create_directories(folder);
  kolm::shell().scratch_dir = folder.string() + "/";
  const std::string data = (folder / "headed.csv").string();
  const std::string param = (folder / "headed.TXT").string();
  write_data(data, units);
  kolm::data_sets();
  // The written description is the one inferred, so both loads read the same data set.
  kolm::ContentDescription description;
  if (kolm::describe_data_file(data, description) != kolm::STATUS_OK) return 1;
  if (!kolm::write_description_file(description.set, param)) return 1;
  const double megabytes = static_cast<double>(std::filesystem::file_size(data)) / 1e6;

  Timing described, inferred, inference;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpu_seconds();
    kolm::ContentDescription alone;
    if (kolm::describe_data_file(data, alone) != kolm::STATUS_OK) return 1;
    inference.wall = std::min(inference.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    inference.cpu = std::min(inference.cpu, cpu_seconds() - cpu);
    // The description file is passed first, and nothing in its place second; a failure of the
    // first skips the second.
    if (!timed_load(data, param, described) || !timed_load(data, std::string(), inferred)) {
      std::fputs("headed_csv_bench: a load failed\n", stderr);
      return 1;
    }
  }
  // The 25 is a literal: 1 ID + 14 + 5 + 5. Change it with the constants.
  std::printf("units %ld x 25 columns, file %.1f MB, best of %d runs\n", units, megabytes, runs);
  std::printf("with its parameter file:       %.2f s wall, %.2f s CPU\n", described.wall, described.cpu);
  std::printf("described from its content:   %.2f s wall, %.2f s CPU\n", inferred.wall, inferred.cpu);
  std::printf("  of which the inference pass: %.2f s wall, %.2f s CPU\n", inference.wall, inference.cpu);
  // Ratio of the two best times: 1.5 s against 1.2 s prints 1.250, meaning inference makes the
  // load a quarter longer.
  std::printf("ratio (content / parameter):   %.3f wall, %.3f CPU\n", inferred.wall / described.wall,
              inferred.cpu / described.cpu);
  std::filesystem::remove(data);
  std::filesystem::remove(param);
  return 0;
}
