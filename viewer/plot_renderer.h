#pragma once
// Draws the loaded plane into the plot area and its two rulers, and records what it drew so that
// printing can replay the picture and the tools can refer to it.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>

#include <array>
#include <string>
#include <vector>

#include "viewer/plane_model.h"
#include "viewer/polylines.h"
#include "viewer/view.h"

namespace ventrik {

struct OccupiedRect {
  int left, top, right, bottom;
};
enum DisplayKind : int {
  KIND_ACTIVE_OBJECT = 0,
  KIND_SUPP_OBJECT = 1,
  KIND_ACTIVE_VARIABLE = 2,
  KIND_SUPP_VARIABLE = 3,
  KIND_ACTIVE_OBJECT_CLASS = 4,
  KIND_SUPP_CLASS = 5,
  KIND_CLUSTER_CENTRE = 6,
};
struct DisplayItem {
  int kind, x, y, class_no;
};
enum LabelPosition : int { LABEL_RIGHT = 1, LABEL_BELOW = 2, LABEL_LEFT = 3, LABEL_ABOVE = 4 };
struct PlacedLabel {
  int position, left, top;
  QString text;
  int anchor_x, anchor_y;  // the screen point of the element the name belongs to
};
struct HiddenLabel {
  QString text;
  int32_t world_x, world_y;
};

// What the last full redraw drew, in drawing order.
struct RenderRecords {
  std::vector<OccupiedRect> occupied;
  std::vector<DisplayItem> items;
  std::vector<PlacedLabel> placed;
  std::vector<HiddenLabel> hidden;
  void clear();
};

// Names converted once per load and their widths measured once per font size; the grid of
// occupied boxes keeps its memory from one redraw to the next.
class LabelCache {
 public:
  void rebuild(const PlaneModel& model);
  const QString& name(int group, size_t i) const { return names_[static_cast<size_t>(group)][i]; }
  // Width of each name in pixels at the painter's current font.
  const std::vector<int>& widths(int group, const QPainter& painter, int font_size);

  // Uniform grid over the plot area: each cell lists the occupied boxes that reach into it.
  void reset_grid(int width, int height);
  void add_box(const OccupiedRect& r, int index);
  bool overlaps_any(const OccupiedRect& r, const std::vector<OccupiedRect>& boxes);

 private:
  std::array<std::vector<QString>, GROUP_COUNT> names_;
  std::array<std::vector<int>, GROUP_COUNT> widths_;
  std::array<int, GROUP_COUNT> measured_size_{-1, -1, -1, -1};
  std::vector<std::vector<int>> cells_;
  int columns_ = 0, rows_ = 0, width_ = 0, height_ = 0;
  std::vector<int> seen_;  // stamp per box, so a box met in several cells is tested once
  int stamp_ = 0;
};

// Everything a full redraw of the plot area depends on.
struct RenderScene {
  const PlaneModel* model = nullptr;
  const DisplaySwitches* switches = nullptr;
  View view;
  int width = 0;   // W
  int height = 0;  // H
  const PolylineStore* polylines = nullptr;
  bool draw_polylines = true;
  bool show_hidden = false;     // the hidden names are written over the picture
  bool marker_pending = false;  // a found element waits to be marked
  WorldPoint marker;
};

struct RenderOutcome {
  bool marker_outside = false;  // the found element lies outside the view
  int hidden_count = 0;
};

// Colours of the four groups and of the fixed parts of the picture.
QColor group_colour(int group);
QColor button_face_colour();
QColor info_background_colour();
// The label font at a point size on a 96-dpi canvas.
QFont label_font(int point_size);

// The four boxes a name of w x h may take beside a symbol of half-size s at (x, y), g away from it,
// in the order they are tried: right, left, above, below. A box is taken when it lies inside the
// plot and meets no box taken before it.
std::array<OccupiedRect, 4> name_candidates(int x, int y, int s, int g, int w, int h);
inline constexpr int NAME_CANDIDATE_CODES[4] = {LABEL_RIGHT, LABEL_LEFT, LABEL_ABOVE, LABEL_BELOW};
inline bool inside_plot(const OccupiedRect& r, int width, int height) {
  return r.left >= 0 && r.right <= width && r.top >= 0 && r.bottom <= height;
}

// Draws a rectangle the way the classic canvas does: from (x1, y1) up to but excluding (x2, y2),
// filled with the brush, outlined with the pen.
void canvas_rectangle(QPainter& p, int x1, int y1, int x2, int y2);
// Writes text with its top-left corner at (x, y), on a white box.
void canvas_text(QPainter& p, int x, int y, const QString& text);

RenderOutcome render_plot(QPainter& p, const RenderScene& scene, LabelCache& cache, RenderRecords& records);
void render_hidden_names(QPainter& p, const RenderScene& scene, const RenderRecords& records);
void render_polylines(QPainter& p, const View& view, const PolylineStore& polylines);
void render_top_ruler(QPainter& p, const View& view, int width);
void render_left_ruler(QPainter& p, const View& view, int height);

// A canvas image of w x h pixels at 96 dpi, so point sizes give the same pixels everywhere.
QImage make_canvas(int width, int height);

}  // namespace ventrik
