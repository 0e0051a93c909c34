#pragma once
// The loaded plane as the viewer holds it, and the display switches kept beside it. No Qt here.

#include <array>
#include <cstdint>
#include <vector>

#include "formats/plane_file.h"

namespace ventrik {

using kolm::ElementGroup;
using kolm::PlaneElement;
using kolm::GROUP_COUNT;

// An object group this large is switched off after loading, stays out of the search lists and is
// never named.
constexpr int64_t LARGE_GROUP_LIMIT = 2000;
// Class check boxes are offered for classes 1..MAX_CLASS_BOXES; higher classes stay always shown.
constexpr int MAX_CLASS_BOXES = 99;

struct GroupData {
  std::vector<PlaneElement> items;
  // Per factor: smallest and largest coordinate of the group.
  std::array<int32_t, kolm::PLANE_MAX_FACTORS> min{};
  std::array<int32_t, kolm::PLANE_MAX_FACTORS> max{};
  int64_t count() const { return static_cast<int64_t>(items.size()); }
};

struct PlaneModel {
  bool loaded = false;
  int factor_count = 0;
  std::array<float, kolm::PLANE_MAX_FACTORS> inertia_pct{};
  std::array<GroupData, GROUP_COUNT> groups;
  int class_count = 0;  // largest class among the supplementary variables
  bool has_classes = false;
  std::vector<bool> class_visible;  // entry k + 1 belongs to class k

  // Takes the contents of a plane file: computes extents and classes.
  void load(kolm::PlaneContents&& contents);
  void clear();
  // False only for a class that has a switch and is switched off.
  bool class_shown(int class_no) const;
  void set_class_visible(int class_no, bool on);
};

struct DisplaySwitches {
  std::array<bool, GROUP_COUNT> group_shown{true, true, true, true};
  bool names_shown = false;
  bool grid_shown = false;
  int min_inertia = 0;
  int x_factor = 0;
  int y_factor = 1;
  int label_font_size = 7;
};

// True when the element passes the minimum-inertia filter on the chosen axes.
inline bool passes_inertia(const PlaneElement& e, const DisplaySwitches& sw) {
  return int64_t{e.rel_contrib[static_cast<size_t>(sw.x_factor)]} + e.rel_contrib[static_cast<size_t>(sw.y_factor)] >=
         sw.min_inertia;
}

}  // namespace ventrik
