#pragma once
// The view of the plane: an integer scale and the screen position of the world origin, the
// transform between world thousandths and plot pixels, the zoom arithmetic and the view history.
// No Qt here, so the arithmetic is tested on its own.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ventrik {

struct View {
  int scale = 10;  // one coordinate unit (1000 thousandths) is 10 x scale pixels
  int origin_x = 0;
  int origin_y = 0;
  bool operator==(const View&) const = default;
};

int screen_x(const View& view, int32_t world_x);
int screen_y(const View& view, int32_t world_y);
// Inverse transform in integer division; a scale of 0 counts as 10.
int world_x(const View& view, int sx);
int world_y(const View& view, int sy);

int symbol_half_size(int scale);
int pick_tolerance(int scale);  // world units around a press in the data tool

// World box of what is to be fitted; start empty and widen.
struct WorldBox {
  int32_t xmin = 10000, ymin = 10000, xmax = -10000, ymax = -10000;
};

// Fits the box (plus a margin of 20 world units) into a W x H plot, both its width and its height.
// False, view unchanged, when the box has no width or height. The scale never drops below 1.
bool fit_box(View& view, int width, int height, WorldBox box);

// Zoom in or out on a point: the clicked point moves to the centre and the scale changes by delta.
void zoom_on_point(View& view, int width, int height, int mx, int my, int delta);

enum class BandResult { Zoomed, NotDownRight, ZeroSize };
// Zooms to a rubber band from (left, top) to (right, bottom).
BandResult zoom_to_band(View& view, int width, int height, int left, int top, int right, int bottom);

// One pan step while dragging: a tenth of the distance from the press point.
void pan_step(View& view, int press_x, int press_y, int mx, int my);

// History of views: 20 entries, a current and a last position. When a record would pass the last
// entry the oldest view is dropped, so the newest view is always kept.
class ViewHistory {
 public:
  static constexpr int CAPACITY = 20;
  void reset(const View& view);
  void record(const View& view);
  bool previous(View& view);  // false at the first entry
  bool next(View& view);      // false at the last entry
  int current() const { return current_; }
  int last() const { return last_; }
  const View& at(int i) const { return entries_[static_cast<size_t>(i)]; }

 private:
  std::array<View, CAPACITY> entries_{};
  int current_ = 0;
  int last_ = 0;
};

}  // namespace ventrik
