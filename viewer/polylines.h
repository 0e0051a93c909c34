#pragma once
// Free polylines drawn over the plot, in world thousandths so they keep their place across zooms
// and axis changes. 100 polylines of up to 101 points for a whole viewer run. No Qt here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ventrik {

struct WorldPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct Polyline {
  std::vector<WorldPoint> points;
  bool finished = false;
};

// Segments p1p2 and q1q2 cross (each one's ends lie on both sides of the other's line).
bool segments_cross(WorldPoint p1, WorldPoint p2, WorldPoint q1, WorldPoint q2);

class PolylineStore {
 public:
  static constexpr int MAX_POLYLINES = 100;
  static constexpr int MAX_POINTS = 101;
  enum class AddResult { Added, PolylineFull, NoPolylineLeft };

  AddResult add_point(WorldPoint p);
  // Finishes the current polyline (closed: its first point repeated at the end) and moves on.
  // A polyline of no point is not finished.
  void finish(bool closed);
  // Erases the finished polyline with the highest number that crosses a side of the square with
  // centre c and half-side half; returns its number or -1.
  int erase_at(WorldPoint c, int64_t half);
  // Closing a plane empties every polyline; the numbering goes on.
  void clear_points();

  int current() const { return current_; }
  const Polyline& at(int i) const { return lines_[static_cast<size_t>(i)]; }
  const std::array<Polyline, MAX_POLYLINES>& all() const { return lines_; }

 private:
  std::array<Polyline, MAX_POLYLINES> lines_;
  int current_ = 0;
};

}  // namespace ventrik
