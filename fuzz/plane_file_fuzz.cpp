// Feeds arbitrary bytes to the plane-file reader as a file and checks what it keeps: a refused file
// leaves the contents empty, an accepted one has 1 to 6 factors, no group above its announced size,
// and names of at most 40 characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "formats/plane_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (size == 0 || file == nullptr) {
    if (file != nullptr) std::fclose(file);
    return 0;
  }
  kolm::PlaneContents contents;
  int64_t lines = 0;
  const kolm::PlaneReadResult result =
      kolm::read_plane_stream(file, "fuzz.vnt", contents, [&](int, int64_t, int64_t) { ++lines; });
  std::fclose(file);
  if (!result.ok) {
    if (result.error.empty() || contents.factor_count != 0) std::abort();
    for (const auto& group : contents.groups) {
      if (!group.empty()) std::abort();
    }
    return 0;
  }
  if (contents.factor_count < 1 || contents.factor_count > kolm::PLANE_MAX_FACTORS) std::abort();
  int64_t kept = 0;
  for (int g = 0; g < kolm::GROUP_COUNT; ++g) {
    const auto& group = contents.groups[static_cast<size_t>(g)];
    if (static_cast<int64_t>(group.size()) > contents.announced[static_cast<size_t>(g)]) std::abort();
    kept += static_cast<int64_t>(group.size());
    for (const kolm::PlaneElement& e : group) {
      if (e.name.size() > kolm::PLANE_NAME_MAX) std::abort();
      for (int k = contents.factor_count; k < kolm::PLANE_MAX_FACTORS; ++k) {
        if (e.coord[static_cast<size_t>(k)] != 0 || e.rel_contrib[static_cast<size_t>(k)] != 0) std::abort();
      }
    }
  }
  // Every line read becomes an element, and a file cannot hold more lines than bytes.
  if (kept != lines || kept > static_cast<int64_t>(size)) std::abort();
  return 0;
}
