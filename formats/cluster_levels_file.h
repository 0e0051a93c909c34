#pragma once
// The levels file of a clustering: one block per stored level of the hierarchy, from the most
// classes down to 2. A block holds the number of classes n (16-bit), the n class centres (f reals
// each), the n class masses (reals), the n class counts (32-bit) and the class of every object,
// active then supplementary (16-bit, 1-based, 0 = none). Little-endian.

#include <cstdint>
#include <cstdio>
#include <vector>

namespace kolm {

constexpr int LEVEL_MAX_CLASSES = 32767;  // the class numbers are 16-bit

struct ClusterLevel {
  int n = 0;
  std::vector<double> centres;   // n x f
  std::vector<double> masses;    // n
  std::vector<std::int32_t> counts;
  std::vector<std::uint16_t> classes;  // one per object
};

// Appends one block; false on a write error.
bool write_cluster_level(std::FILE* file, int n, int f, const double* centres, const double* masses,
                         const std::int32_t* counts, const std::uint16_t* classes, std::int64_t n_objects);

enum class LevelSearch { FOUND, MISSING, DAMAGED };

// From the start of the file, skips the blocks of the levels with more than n classes and reads
// level n. MISSING when the levels pass below n or the file ends cleanly before it; DAMAGED on a
// block that cannot be what it claims (a count of classes out of order or out of range, a short
// block, a class number above n).
LevelSearch read_cluster_level(std::FILE* file, int f, std::int64_t n_objects, int n, ClusterLevel& out);

}  // namespace kolm
