// Feeds arbitrary bytes to the clustering's readers of files it did not write itself in this run:
// the first byte chooses the .PCS reader (head, summary and object records, as the clustering reads
// them) or the levels-file reader (with a factor count, an object count and a number of classes
// taken from the next bytes). Checks what an accepted file gives: records no more than announced,
// labels terminated, level arrays of the sizes asked for and class numbers within the level.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/cluster_levels_file.h"
#include "formats/pcs_file.h"
#include "formats/pcs_objects.h"

namespace {

void read_pcs(std::FILE* file) {
  kolm::PcsHead head;
  if (!kolm::read_pcs_head(file, head)) return;
  if (static_cast<int>(head.column_names.size()) != head.params.n_cols_total) std::abort();
  for (const std::string& name : head.column_names)
    if (name.size() >= kolm::SHORT_NAME_SIZE) std::abort();
  const int f = head.params.n_factors_saved;
  const std::int64_t count = static_cast<std::int64_t>(head.params.n_active_objects) + head.params.n_supp_objects;
  kolm::PcsSummary summary;
  if (f < 1 || head.params.n_active_objects < 1 || head.params.n_supp_objects < 0) return;
  if (!kolm::read_pcs_summary(file, f, summary)) return;
  if (!kolm::pcs_records_fit(file, summary, count, head.params.is_pca ? head.params.n_cols_total : 0)) return;
  kolm::PcsObjects objects;
  if (!kolm::read_pcs_objects(file, summary, f, count, objects)) std::abort();  // the fit check promised them
  for (std::int64_t o = 0; o < objects.count; ++o)
    if (std::strlen(objects.label(o)) > static_cast<size_t>(summary.label_width)) std::abort();
}

void read_levels(std::FILE* file, int f, std::int64_t n_objects, int n) {
  kolm::ClusterLevel level;
  if (kolm::read_cluster_level(file, f, n_objects, n, level) != kolm::LevelSearch::FOUND) return;
  if (level.n != n || level.centres.size() != static_cast<size_t>(n) * static_cast<size_t>(f) ||
      level.masses.size() != static_cast<size_t>(n) || level.counts.size() != static_cast<size_t>(n) ||
      level.classes.size() != static_cast<size_t>(n_objects))
    std::abort();
  for (std::uint16_t c : level.classes)
    if (c > n) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const bool levels = data[0] & 1;
  const int f = 1 + data[1] % 6;
  const std::int64_t n_objects = data[2] % 64;
  const int n = 1 + data[3] % 40;
  data += 4;
  size -= 4;
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  if (levels)
    read_levels(file, f, n_objects, n);
  else
    read_pcs(file);
  std::fclose(file);
  return 0;
}
