/*
 * Writes the levels of a clustering as consecutive blocks and finds one level again by its number
 * of classes. The blocks carry neither the number of factors nor that of objects, so a reader must
 * pass the same values the writer used, or the skips land in the wrong place. The search relies on
 * the class counts falling from block to block.
 */
#include "formats/cluster_levels_file.h"

#include "platform/byte_io.h"

namespace kolm {

bool write_cluster_level(std::FILE* file, int n, int f, const double* centres, const double* masses,
                         const std::int32_t* counts, const std::uint16_t* classes, std::int64_t n_objects) {
  ByteWriter out(file);
  out.u16(static_cast<std::uint16_t>(n));
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(n) * f; ++i) out.f64(centres[i]);
  for (int c = 0; c < n; ++c) out.f64(masses[c]);
  for (int c = 0; c < n; ++c) out.i32(counts[c]);
  for (std::int64_t o = 0; o < n_objects; ++o) out.u16(classes[o]);
  return out.ok();
}

LevelSearch read_cluster_level(std::FILE* file, int f, std::int64_t n_objects, int n, ClusterLevel& out) {
  if (f < 1 || n_objects < 0 || n < 1 || n > LEVEL_MAX_CLASSES) return LevelSearch::MISSING;
  if (std::fseek(file, 0, SEEK_SET) != 0) return LevelSearch::DAMAGED;
  ByteReader in(file);
  // One above the limit, so that the first block may hold any count up to the limit itself.
  int previous = LEVEL_MAX_CLASSES + 1;
  for (;;) {
    std::uint8_t head[2];
    const std::size_t got = std::fread(head, 1, 2, file);
    if (got == 0) return LevelSearch::MISSING;
    if (got != 2) return LevelSearch::DAMAGED;
    const int classes = load_u16(head);
    if (classes < 1 || classes > LEVEL_MAX_CLASSES || classes >= previous) return LevelSearch::DAMAGED;
    previous = classes;
    // The bytes after the 2-byte head: 3 classes, 2 factors and 10 objects give 48 + 24 + 12 + 20
    // = 104.
    const long long size = 8LL * classes * f + 8LL * classes + 4LL * classes + 2LL * n_objects;
    if (classes > n) {
      if (std::fseek(file, static_cast<long>(size), SEEK_CUR) != 0) return LevelSearch::DAMAGED;
      continue;
    }
    // Later blocks only have fewer classes, so level n cannot follow.
    if (classes < n) return LevelSearch::MISSING;
    out.n = n;
    out.centres.resize(static_cast<std::size_t>(n) * f);
    out.masses.resize(static_cast<std::size_t>(n));
    out.counts.resize(static_cast<std::size_t>(n));
    out.classes.resize(static_cast<std::size_t>(n_objects));
    for (double& v : out.centres) v = in.f64();
    for (double& v : out.masses) v = in.f64();
    for (std::int32_t& v : out.counts) v = in.i32();
    for (std::uint16_t& v : out.classes) {
      v = in.u16();
      if (v > n) return LevelSearch::DAMAGED;
    }
    return in.ok() ? LevelSearch::FOUND : LevelSearch::DAMAGED;
  }
}

}  // namespace kolm
