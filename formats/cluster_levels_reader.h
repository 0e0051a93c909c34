#pragma once
// Reading the levels file of a clustering: one block per stored level of the hierarchy, from the
// most classes down. A block holds the number of classes n (16-bit), the n class centres (f reals
// each, class after class), the n class masses (reals), the n class counts (32-bit) and the class
// number of every object (16-bit, 0 = none); all fields little-endian.
//
// The file does not say f (the factors) nor the number of objects. The main program knows them
// from the .PCS file; a reader without it finds them with find_levels_layout.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kolm {

struct LevelsLayout {
  int factors = 0;
  std::int64_t objects = 0;  // active and supplementary
};

struct StoredLevel {
  int classes = 0;
  std::vector<double> centres;  // classes x factors, class after class
  std::vector<double> masses;
  std::vector<std::int32_t> counts;
  std::vector<std::uint16_t> object_classes;  // per object, 0 = none
};

enum class LevelsReadStatus { Ok, CannotOpen, Damaged };

// Reads the blocks one after the other, so that only one level is held at a time.
class ClusterLevelsReader {
 public:
  ClusterLevelsReader() = default;
  ~ClusterLevelsReader() { close(); }
  ClusterLevelsReader(const ClusterLevelsReader&) = delete;
  ClusterLevelsReader& operator=(const ClusterLevelsReader&) = delete;

  LevelsReadStatus open(const std::string& path, const LevelsLayout& layout);
  // The next level; false at the end of the file (status() Ok) or at a damaged block (Damaged): a
  // short block, a class number above n, a negative count, or n not below the level before.
  bool next(StoredLevel& level);
  LevelsReadStatus status() const { return status_; }
  void close();

 private:
  std::FILE* file_ = nullptr;
  LevelsLayout layout_;
  int previous_classes_ = 0;
  LevelsReadStatus status_ = LevelsReadStatus::CannotOpen;
  std::vector<unsigned char> buffer_;
};

// The layout under which the whole file reads as blocks: the factors are tried from 1 up, the
// objects are the sum of the first block's counts, every object's class must be at most n, each
// level must have fewer classes than the one before, and the last block must end the file. An
// empty file is a hierarchy without levels (layout {0, 0}).
LevelsReadStatus find_levels_layout(const std::string& path, LevelsLayout& layout);

}  // namespace kolm
