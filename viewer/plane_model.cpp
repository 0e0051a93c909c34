/*
 * Takes over the contents of a plane file, derives each group's coordinate extents and the class
 * count, and answers which classes are shown. Until load has run no class has a switch, so all
 * count as shown.
 */
#include "viewer/plane_model.h"

#include <algorithm>

namespace ventrik {

void PlaneModel::load(kolm::PlaneContents&& contents) {
  clear();
  factor_count = contents.factor_count;
  inertia_pct = contents.inertia_pct;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    GroupData& group = groups[static_cast<size_t>(g)];
    group.items = std::move(contents.groups[static_cast<size_t>(g)]);
    // An empty group keeps extents of 0.
    if (group.items.empty()) continue;
    for (int k = 0; k < kolm::PLANE_MAX_FACTORS; ++k) {
      int32_t lo = group.items.front().coord[static_cast<size_t>(k)], hi = lo;
      for (const PlaneElement& e : group.items) {
        const int32_t v = e.coord[static_cast<size_t>(k)];
        if (v < lo) {
          lo = v;
        } else if (v > hi) {
          hi = v;
        }
      }
      group.min[static_cast<size_t>(k)] = lo;
      group.max[static_cast<size_t>(k)] = hi;
    }
  }
  int largest = 0;
  for (const PlaneElement& e : groups[kolm::SUPPLEMENTARY_VARIABLES].items) largest = std::max<int>(largest, e.class_no);
  class_count = largest;
  has_classes = class_count != 0;
  // Class k uses entry k + 1, so class_count = 3 needs 5 entries, the last being index 4.
  class_visible.assign(static_cast<size_t>(class_count) + 2, true);
  loaded = true;
}

void PlaneModel::clear() { *this = PlaneModel{}; }

bool PlaneModel::class_shown(int class_no) const {
  // Class 0 and numbers above class_count have no switch.
  if (!has_classes || class_no < 1 || class_no > class_count) return true;
  return class_visible[static_cast<size_t>(class_no) + 1];
}

void PlaneModel::set_class_visible(int class_no, bool on) {
  if (class_no >= 1 && class_no <= class_count) class_visible[static_cast<size_t>(class_no) + 1] = on;
}

}  // namespace ventrik
