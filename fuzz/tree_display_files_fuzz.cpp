// Feeds arbitrary bytes to the tree display's readers: as a tree file, and as a levels file whose
// layout is found from the file alone. A refused tree file leaves nothing; an accepted one has a
// label and a share per level. Every level read has fewer classes than the one before, as many
// centres, masses and counts as the layout says, and no object in a class above its level's.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/cluster_levels_reader.h"
#include "formats/cluster_tree_reader.h"

namespace {

const std::string& scratch_file() {
  static const std::string path = [] {
    char name[] = "/tmp/tree_display_fuzz_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    ::close(fd);
    return std::string(name);
  }();
  return path;
}

void check_tree(const uint8_t* data, size_t size) {
  kolm::ClusterTree tree;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (kolm::parse_tree_file(text, tree) != kolm::TreeReadStatus::Ok) {
    if (!tree.labels.empty() || !tree.shares.empty()) std::abort();
    return;
  }
  if (tree.labels.size() != tree.shares.size()) std::abort();
}

void check_levels(const uint8_t* data, size_t size) {
  const std::string& path = scratch_file();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  kolm::LevelsLayout layout;
  if (kolm::find_levels_layout(path, layout) != kolm::LevelsReadStatus::Ok || layout.factors == 0) return;
  kolm::ClusterLevelsReader reader;
  if (reader.open(path, layout) != kolm::LevelsReadStatus::Ok) std::abort();
  kolm::StoredLevel level;
  int previous = 65536;
  while (reader.next(level)) {
    const size_t n = static_cast<size_t>(level.classes);
    if (level.classes < 1 || level.classes >= previous) std::abort();
    if (level.centres.size() != n * static_cast<size_t>(layout.factors) || level.masses.size() != n ||
        level.counts.size() != n || level.object_classes.size() != static_cast<size_t>(layout.objects))
      std::abort();
    for (std::uint16_t c : level.object_classes)
      if (c > level.classes) std::abort();
    previous = level.classes;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_tree(data, size);
  check_levels(data, size);
  return 0;
}
