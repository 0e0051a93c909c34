#pragma once
// Levels files built field by field from their layout: per level the number of classes (16-bit),
// the centres (reals, class after class), the masses (reals), the counts (32-bit) and every
// object's class number (16-bit), all little-endian.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace kolm::test {

struct LevelBlock {
  int classes = 0;
  std::vector<double> centres;
  std::vector<double> masses;
  std::vector<std::int32_t> counts;
  std::vector<std::uint16_t> object_classes;
};

inline void append_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string levels_file_bytes(const std::vector<LevelBlock>& blocks) {
  std::string out;
  for (const LevelBlock& block : blocks) {
    append_le(out, static_cast<std::uint16_t>(block.classes), 2);
    for (double v : block.centres) append_le(out, std::bit_cast<std::uint64_t>(v), 8);
    for (double v : block.masses) append_le(out, std::bit_cast<std::uint64_t>(v), 8);
    for (std::int32_t v : block.counts) append_le(out, static_cast<std::uint32_t>(v), 4);
    for (std::uint16_t v : block.object_classes) append_le(out, v, 2);
  }
  return out;
}

// A hierarchy of seven objects on two factors (the last object supplementary, mass 0): three
// classes, then two after merging classes 2 and 3, which lie closest.
inline std::vector<LevelBlock> seven_objects_levels() {
  return {
      {3, {0.0, 0.0, 5.0, 5.0, 6.0, 5.0}, {0.5, 0.25, 0.25}, {4, 2, 1}, {1, 1, 1, 2, 2, 3, 1}},
      {2, {0.0, 0.0, 5.5, 5.0}, {0.5, 0.5}, {4, 3}, {1, 1, 1, 2, 2, 2, 1}},
  };
}

}  // namespace kolm::test
