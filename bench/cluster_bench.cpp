// Times a whole clustering in its stages (the k-means runs, the crossing into stable groups, the
// consolidated hierarchy) on generated coordinates: 100,000 objects x 5 factors with P = 20, Q = 2,
// k = 30 (small) and 1,000,000 x 5 with P = 10, Q = 1, k = 20 (large). The coordinates are also
// written as raw little-endian doubles (coords_<n>.f64) for bench/cluster_compare.py.
// Run by hand: cluster_bench [small|large|both] [folder].

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "analyses/clustering.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "formats/pcs_file.h"
#include "platform/byte_io.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace kolm;

double seconds_between(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// n objects around 40 centres in 5 factors, equal masses; the .PCS file with its two named files.
std::string make_objects(const std::string& folder, long n) {
  const int f = 5;
  // A fixed seed, so that repeated runs with the same library time the same objects.
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> place(-10, 10);
  std::normal_distribution<double> spread(0, 1.5);
  std::vector<double> centres(40 * f);
  for (double& c : centres) c = place(random);
  std::vector<double> coords(static_cast<size_t>(n) * f);
  double g[f] = {};
  for (long o = 0; o < n; ++o) {
    const int c = static_cast<int>(random() % 40);
    // The inner assignment stores the coordinate and its n-th part is added to g, so g is the
    // centre of gravity only once the loop has ended; the inertia therefore needs a second pass.
    for (int i = 0; i < f; ++i) g[i] += (coords[static_cast<size_t>(o) * f + i] = centres[c * f + i] + spread(random)) / n;
  }
  // The mean squared distance to g, over the factors together. Centres spread evenly over -10 to
  // 10 have a variance near 33.3 and the noise adds 2.25, so about 5 x 35.6 = 178 is to be
  // expected.
  double inertia = 0;
  for (long o = 0; o < n; ++o)
    for (int i = 0; i < f; ++i) inertia += std::pow(coords[static_cast<size_t>(o) * f + i] - g[i], 2) / n;
  const std::string base = folder + "/bench" + std::to_string(n);
  // The head written below names these two files, so both are created, with nothing in them.
  for (const char* ext : {".tmp", ".vnt"}) open_file(base + ext, "wb");
  FactorialParams p;
  p.n_active_objects = static_cast<std::int32_t>(n);
  p.n_factors_saved = f;
  FilePtr pcs = open_file(base + ".PCS", "wb");
  write_pcs_head(pcs.get(), base + ".tmp", base + ".vnt", p, {});
  ByteWriter out(pcs.get());
  out.f64(inertia);
  const int label_width = 8;
  out.i16(label_width);
  out.i16(4);
  out.i16(2);
  // The length of one object record: 9 bytes of label with its closing zero, 8 of mass and 8 per
  // factor, which is 57 for 5 factors. It must agree with the writes in the loop below.
  out.i16(label_width + 8 * f + 9);
  char label[label_width + 24];  // room for any record number
  for (long o = 0; o < n; ++o) {
    std::memset(label, 0, sizeof label);
    std::snprintf(label, sizeof label, "U%ld", o + 1);
    out.bytes(label, label_width + 1);  // the label field: the name, zero-filled
    out.f64(1.0 / n);
    for (int i = 0; i < f; ++i) out.f64(coords[static_cast<size_t>(o) * f + i]);
  }
  out.flush();
  // Object by object, five doubles each and no head: 100,000 objects make 4,000,000 bytes.
  FilePtr raw = open_file(folder + "/coords_" + std::to_string(n) + ".f64", "wb");
  ByteWriter raw_out(raw.get());
  for (double v : coords) raw_out.f64(v);
  raw_out.flush();
  return base + ".PCS";
}

// Notes when each stage starts from the progress lines; finishes without choosing.
class StagePort : public ClusteringPort {
 public:
  // A hierarchy still at the zero time point means that its stage has not been announced yet.
  Clock::time_point crossing{}, hierarchy{}, done{};
  int groups = 0;
  void progress(ProgressLine line, const std::string& text) override {
    if (line != PROGRESS_LINE_1) return;
    if (text == message(771)) crossing = Clock::now();
    // The text carries a number, so only its first six characters are compared with the message.
    // The first such line fixes the start of the stage; later ones leave the time and the group
    // count alone.
    if (text.rfind(std::string(message(772)).substr(0, 6), 0) == 0 && hierarchy == Clock::time_point{}) {
      hierarchy = Clock::now();
      groups = std::atoi(text.c_str() + text.find_first_of("0123456789"));
    }
  }
  bool cancelled() override { return false; }
  void engine_done() override { done = Clock::now(); }
  ClassChoiceAnswer choose_classes(const ClassChoiceState&) override { return {}; }
};

void bench(const std::string& folder, long n, int runs, int kept, int classes) {
  const std::string pcs = make_objects(folder, n);
  ClusteringSetup setup{pcs, std::to_string(runs), std::to_string(kept), std::to_string(classes), 0};
  ClusteringRequest request;
  if (build_clustering_request(setup, folder + "/", request) != STATUS_OK) {
    std::fprintf(stderr, "%s\n", diagnostics().text().c_str());
    return;
  }
  StagePort port;
  // Generating the objects and building the request stay outside the timing. The three stages
  // share their marks, so they add up to the total.
  const Clock::time_point start = Clock::now();
  const ClusteringResult result = run_clustering(request, port);
  if (result.status != STATUS_OK) std::fprintf(stderr, "failed: %s\n", result.message.c_str());
  std::printf("%ld objects x 5, P=%d Q=%d k=%d: runs %.2f s, crossing %.3f s, hierarchy %.2f s (%d stable groups, %zu levels), total %.2f s\n",
              n, runs, kept, classes, seconds_between(start, port.crossing), seconds_between(port.crossing, port.hierarchy),
              seconds_between(port.hierarchy, port.done), port.groups, result.level_classes.size(),
              seconds_between(start, port.done));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "both";
  const std::string folder = argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "kolm_cluster_bench").string();
  std::filesystem::create_directories(folder);
  // Two folders up from the program and into bin: build/bench/cluster_bench gives build/bin/.
  shell().program_dir = (std::filesystem::path(argv[0]).parent_path().parent_path() / "bin").string() + "/";
  // StagePort recognises the stages by comparing progress lines with messages of this table, so
  // the stages cannot be timed without it.
  if (load_string_table() != STATUS_OK) return 1;
  // Any word other than small or large runs both sizes.
  if (which != "large") bench(folder, 100000, 20, 2, 30);
  if (which != "small") bench(folder, 1000000, 10, 1, 20);
  return 0;
}
