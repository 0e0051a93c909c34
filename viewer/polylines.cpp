/*
 * Stores free polylines in numbered slots and hit-tests them for erasing. Points go into the
 * current slot until finishing it moves on to the next; nothing moves the number back, so erased
 * or emptied slots are not refilled.
 */
#include "viewer/polylines.h"

#include <algorithm>
#include <climits>

namespace ventrik {
namespace {
// Takes the sign of a cross product. A point exactly on the line counts as -1: for a=(0,0),
// b=(10,0), c=(5,0) gives -1 and c=(5,1) gives 1.
int side(WorldPoint a, WorldPoint b, WorldPoint c) {
  const int64_t lhs = (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y);
  const int64_t rhs = (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
  return lhs > rhs ? 1 : -1;
}
}  // namespace

bool segments_cross(WorldPoint p1, WorldPoint p2, WorldPoint q1, WorldPoint q2) {
  return side(p1, p2, q1) != side(p1, p2, q2) && side(q1, q2, p1) != side(q1, q2, p2);
}

PolylineStore::AddResult PolylineStore::add_point(WorldPoint p) {
  if (current_ >= MAX_POLYLINES) return AddResult::NoPolylineLeft;
  Polyline& line = lines_[static_cast<size_t>(current_)];
  // One place stays free for the closing point.
  if (static_cast<int>(line.points.size()) >= MAX_POINTS - 1) return AddResult::PolylineFull;
  line.points.push_back(p);
  return AddResult::Added;
}

void PolylineStore::finish(bool closed) {
  if (current_ >= MAX_POLYLINES) return;
  Polyline& line = lines_[static_cast<size_t>(current_)];
  if (line.points.empty()) return;
  // Must come before the slot number advances; with 100 points stored, this makes the 101st.
  if (closed) line.points.push_back(line.points.front());
  line.finished = true;
  ++current_;
}

int PolylineStore::erase_at(WorldPoint c, int64_t half) {
  auto at = [&](int64_t x, int64_t y) {
    // Corners are computed in 64 bits and clamped, because a square near the int32 limits would
    // wrap when narrowed.
    return WorldPoint{static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                      static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
  };
  const WorldPoint corners[4] = {at(c.x - half, c.y - half), at(c.x + half, c.y - half),
                                 at(c.x + half, c.y + half), at(c.x - half, c.y + half)};
  for (int i = current_ - 1; i >= 0; --i) {
    Polyline& line = lines_[static_cast<size_t>(i)];
    if (!line.finished) continue;
    for (size_t k = 1; k < line.points.size(); ++k) {
      for (int s = 0; s < 4; ++s) {
        if (segments_cross(line.points[k - 1], line.points[k], corners[s], corners[(s + 1) % 4])) {
          // Only the flag is dropped; the points stay, and drawing and later searches skip the
          // slot.
          line.finished = false;
          return i;
        }
      }
    }
  }
  return -1;
}

void PolylineStore::clear_points() {
  for (Polyline& line : lines_) {
    line.points.clear();
    line.finished = false;
  }
}

}  // namespace ventrik
