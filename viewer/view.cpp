/*
 * Converts between world thousandths and plot pixels, and computes the views that fitting, zooming
 * and panning lead to. A pixel is the origin plus a hundredth of the world value times the scale,
 * with y reversed because world y grows upwards. The zoom functions read world positions from the
 * old view first, then move the origin to centre the point, change the scale and finally correct
 * the origin for that change. ViewHistory stores finished views by value and knows nothing of how
 * they were made.
 */
#include "viewer/view.h"

#include <algorithm>
#include <cmath>

namespace ventrik {
namespace {
// Screen positions are kept well inside int so later arithmetic on them cannot overflow.
constexpr double SCREEN_LIMIT = 1.0e8;

int clamp_to_screen(double v) { return static_cast<int>(std::clamp(std::trunc(v), -SCREEN_LIMIT, SCREEN_LIMIT)); }
// Keeps the inverse transform from dividing by zero; the scale stored in the view is not altered.
int effective_scale(int scale) { return scale == 0 ? 10 : scale; }
}  // namespace

int screen_x(const View& view, int32_t wx) {
  // With origin 400 and scale 10, world 1500 is 150 pixels from the origin and lands on 550.
  return clamp_to_screen(view.origin_x + std::trunc(wx * 0.01 * view.scale));
}

int screen_y(const View& view, int32_t wy) {
  return clamp_to_screen(view.origin_y - std::trunc(wy * 0.01 * view.scale));
}

int world_x(const View& view, int sx) {
  // Undoes screen_x: (550 - 400) * 100 / 10 is 1500. The division drops the remainder, so above
  // scale 100 neighbouring pixels can give the same world value.
  return static_cast<int>((static_cast<int64_t>(sx) - view.origin_x) * 100 / effective_scale(view.scale));
}

int world_y(const View& view, int sy) {
  return static_cast<int>((static_cast<int64_t>(view.origin_y) - sy) * 100 / effective_scale(view.scale));
}

int symbol_half_size(int scale) {
  if (scale < 8) return 1;
  if (scale < 15) return 2;
  if (scale < 25) return 3;
  if (scale < 45) return 4;
  return 5;
}

// The world tolerance shrinks as the scale grows, which keeps it at a few pixels: 25 at scale 10
// is 2.5 pixels, 10 at scale 30 is 3.
int pick_tolerance(int scale) {
  if (scale < 10) return 30;
  if (scale < 30) return 25;
  return 10;
}

bool fit_box(View& view, int width, int height, WorldBox box) {
  // The margin is added in 64 bits, so a box at the limits of int32_t does not overflow. It also
  // gives a single point a width and height of 40, enough to be fitted.
  const int64_t xmin = int64_t{box.xmin} - 20, xmax = int64_t{box.xmax} + 20;
  const int64_t ymin = int64_t{box.ymin} - 20, ymax = int64_t{box.ymax} + 20;
  const int64_t w = xmax - xmin, h = ymax - ymin;
  if (w <= 0 || h <= 0) return false;
  // The box must fit both ways: fitting only its longer side would cut off its top and bottom
  // whenever the plot is wider, in proportion, than the box.
  const double by_width = std::trunc(width * 100.0 / static_cast<double>(w));
  const double by_height = std::trunc(height * 100.0 / static_cast<double>(h));
  // The smaller scale satisfies both directions. A box from -1000 to 1000 each way is 2040 with
  // its margins; in an 800 x 600 plot that gives 39 by width and 29 by height, so 29 is used.
  double scale = std::min(by_width, by_height);
  // A plane wider than 100 units would get scale 0; scale 1 is the smallest view that still zooms.
  view.scale = static_cast<int>(std::clamp(scale, 1.0, 1.0e6));
  const int64_t cx = xmin + w / 2, cy = ymin + h / 2;
  view.origin_x = clamp_to_screen(width / 2 - std::trunc(cx * 0.01 * view.scale));
  view.origin_y = clamp_to_screen(height / 2 + std::trunc(cy * 0.01 * view.scale));
  return true;
}

namespace {
// After a scale change from old_scale, keeps the world point (wx, wy) where it was on the screen.
void compensate(View& view, int wx, int wy, int old_scale) {
  // A world x of 1500 is 150 pixels from the origin at scale 10 and 225 at 15, so the origin moves
  // back by 15 * 5 = 75. For y the sign is reversed. The division by 100 drops the remainder, so
  // the point may shift by less than a pixel per scale step.
  const int64_t diff = int64_t{view.scale} - old_scale;
  view.origin_x = static_cast<int>(std::clamp<int64_t>(view.origin_x - int64_t{wx / 100} * diff, -100000000, 100000000));
  view.origin_y = static_cast<int>(std::clamp<int64_t>(view.origin_y + int64_t{wy / 100} * diff, -100000000, 100000000));
}
}  // namespace

void zoom_on_point(View& view, int width, int height, int mx, int my, int delta) {
  // Must be read before the origin moves, since the conversion depends on it. The caller has to
  // choose a delta that leaves the scale at 1 or more.
  const int wx = world_x(view, mx), wy = world_y(view, my);
  view.origin_x += width / 2 - mx;
  view.origin_y += height / 2 - my;
  const int old_scale = view.scale;
  view.scale += delta;
  compensate(view, wx, wy, old_scale);
}

BandResult zoom_to_band(View& view, int width, int height, int left, int top, int right, int bottom) {
  const int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return BandResult::NotDownRight;
  const View before = view;
  const int x1 = world_x(before, left), x2 = world_x(before, right);
  const int y1 = world_y(before, top), y2 = world_y(before, bottom);
  const int view_width = world_x(before, width) - world_x(before, 0);
  const int view_height = world_y(before, 0) - world_y(before, height);
  float ratio = 0.0f;
  // The longer side of the band sets the zoom: a band 100 wide and 200 high in a plot 600 high
  // gives 600 / 200 = 3, so scale 10 becomes 30. The zero tests prevent a division by zero when
  // both edges fall on the same world value, and they return before the view is touched.
  if (h >= w) {
    if (y1 - y2 == 0) return BandResult::ZeroSize;
    ratio = static_cast<float>(view_height) / static_cast<float>(y1 - y2);
  } else {
    if (x2 - x1 == 0) return BandResult::ZeroSize;
    ratio = static_cast<float>(view_width) / static_cast<float>(x2 - x1);
  }
  const int cx = left + w / 2, cy = top + h / 2;
  const int wcx = world_x(before, cx), wcy = world_y(before, cy);
  view.origin_x += width / 2 - cx;
  view.origin_y += height / 2 - cy;
  const int old_scale = view.scale;
  view.scale = static_cast<int>(std::clamp(std::trunc(static_cast<double>(view.scale) * ratio), 1.0, 1.0e6));
  compensate(view, wcx, wcy, old_scale);
  return BandResult::Zoomed;
}

void pan_step(View& view, int press_x, int press_y, int mx, int my) {
  // The integer division ignores distances under 10 pixels. Dragging from 200 to 250 adds 5 to the
  // origin at each step.
  view.origin_x = clamp_to_screen(static_cast<double>(view.origin_x) - (press_x - mx) / 10);
  view.origin_y = clamp_to_screen(static_cast<double>(view.origin_y) - (press_y - my) / 10);
}

void ViewHistory::reset(const View& view) {
  entries_.fill(View{});
  entries_[0] = view;
  current_ = last_ = 0;
}

void ViewHistory::record(const View& view) {
  if (current_ + 1 >= CAPACITY) {
    // Full: drop the oldest view so the newest one still fits.
    std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
    // With current_ and last_ both 19, they fall to 18 here and return to 19 below, where the new
    // view takes the slot freed by the shift.
    current_ = CAPACITY - 2;
    last_ = std::min(last_, CAPACITY - 1) - 1;
  }
  ++current_;
  last_ = std::min(last_ + 1, CAPACITY - 1);
  entries_[static_cast<size_t>(current_)] = view;
}

bool ViewHistory::previous(View& view) {
  if (current_ - 1 < 0) return false;
  // Steps back first and then reads, so current_ always names the entry handed out.
  view = entries_[static_cast<size_t>(--current_)];
  return true;
}

bool ViewHistory::next(View& view) {
  if (current_ + 1 > last_) return false;
  view = entries_[static_cast<size_t>(++current_)];
  return true;
}

}  // namespace ventrik
