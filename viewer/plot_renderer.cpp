/*
 * Paints the plane as a scatter plot with its rulers and records where things landed. render_plot
 * clears RenderRecords, draws the symbols while collecting their boxes, and then places names
 * where they meet neither those boxes nor each other; names without room go to the hidden list.
 * LabelCache holds the texts, their widths and a grid of cells that keeps the overlap tests few.
 * Its rebuild must follow each model load, because its entries are matched to items by index. The
 * rulers are painted separately from the same View.
 */
#include "viewer/plot_renderer.h"

#include <QFontMetrics>
#include <QImage>

#include <algorithm>

namespace ventrik {

void RenderRecords::clear() {
  occupied.clear();
  items.clear();
  placed.clear();
  hidden.clear();
}

QColor group_colour(int group) {
  switch (group) {
    case kolm::ACTIVE_OBJECTS: return QColor(255, 0, 0);
    case kolm::SUPPLEMENTARY_OBJECTS: return QColor(255, 0, 255);
    case kolm::ACTIVE_VARIABLES: return QColor(0, 0, 255);
    default: return QColor(0, 255, 0);
  }
}
QColor button_face_colour() { return QColor(212, 208, 200); }
QColor info_background_colour() { return QColor(255, 255, 225); }

QFont label_font(int point_size) {
  QFont font("Arial");
  font.setPointSize(std::max(1, point_size));
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// A zero size would give a null image, so each side is at least 1. The 32-bit format also lets
// Pixels write to the canvas directly.
QImage make_canvas(int width, int height) {
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);  // 96 dpi
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  return image;
}

// The four places tried for a name, in order of preference: right, left, above, below, with g
// pixels between symbol and text. For x = 100, y = 50, s = 4, g = 1, w = 30, h = 12 the right one
// is {105, 42, 135, 54}, level with the symbol's lower edge, and the one above is {85, 33, 115,
// 45}.
std::array<OccupiedRect, 4> name_candidates(int x, int y, int s, int g, int w, int h) {
  return {{
      {x + s + g, y + s - h, x + s + g + w, y + s},
      {x - s - g - w, y + s - h, x - s - g, y + s},
      {x - w / 2, y - s - g - h, x + w / 2, y - s - g},
      {x - w / 2, y + s + g, x + w / 2, y + s + g + h},
  }};
}

// Covers the same pixels as Pixels::square, without the far edges: from x1 = 10 to x2 = 14 the
// outline takes columns 10 to 13. Empty rectangles draw nothing.
void canvas_rectangle(QPainter& p, int x1, int y1, int x2, int y2) {
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  // A one-pixel pen outlines a QRect one pixel beyond its size, so the size is cut by one.
  p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

// y is the top of the text, while drawText wants the baseline, hence the ascent. The white ground
// hides whatever was drawn behind the text.
void canvas_text(QPainter& p, int x, int y, const QString& text) {
  const QFontMetrics metrics = p.fontMetrics();
  p.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
  p.drawText(x, y + metrics.ascent(), text);
}

void LabelCache::rebuild(const PlaneModel& model) {
  for (int g = 0; g < GROUP_COUNT; ++g) {
    std::vector<QString>& names = names_[static_cast<size_t>(g)];
    names.clear();
    names.reserve(model.groups[static_cast<size_t>(g)].items.size());
    for (const PlaneElement& e : model.groups[static_cast<size_t>(g)].items) {
      names.push_back(QString::fromUtf8(e.name.data(), static_cast<qsizetype>(e.name.size())));
    }
    // -1 matches no font size in use, so the widths are measured again for the new names.
    measured_size_[static_cast<size_t>(g)] = -1;
  }
}

// Measures only when the size differs from the last one for this group. The painter must already
// carry the label font of font_size, as its metrics are used; render_plot sets it before placing
// names.
const std::vector<int>& LabelCache::widths(int group, const QPainter& painter, int font_size) {
  std::vector<int>& widths = widths_[static_cast<size_t>(group)];
  if (measured_size_[static_cast<size_t>(group)] != font_size) {
    const QFontMetrics metrics = painter.fontMetrics();
    const std::vector<QString>& names = names_[static_cast<size_t>(group)];
    widths.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) widths[i] = metrics.horizontalAdvance(names[i]);
    measured_size_[static_cast<size_t>(group)] = font_size;
  }
  return widths;
}

namespace {
// Side of a grid cell in pixels.
constexpr int CELL = 32;
}

void LabelCache::reset_grid(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // The extra cell takes coordinates equal to the width: 640 / 32 is column 20, so 21 columns are
  // needed.
  columns_ = width_ / CELL + 1;
  rows_ = height_ / CELL + 1;
  cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
  for (std::vector<int>& cell : cells_) cell.clear();
  // seen_ and stamp_ must start over together; otherwise an old mark could equal a new stamp and
  // hide a box.
  seen_.clear();
  stamp_ = 0;
}

void LabelCache::add_box(const OccupiedRect& r, int index) {
  // A box can only meet a candidate (which lies inside the plot) where it is itself inside the
  // plot, so its cells are those of its part clamped to the plot area.
  if (r.right < 0 || r.bottom < 0 || r.left > width_ || r.top > height_) return;
  const int c0 = std::clamp(r.left, 0, width_) / CELL, c1 = std::clamp(r.right, 0, width_) / CELL;
  const int r0 = std::clamp(r.top, 0, height_) / CELL, r1 = std::clamp(r.bottom, 0, height_) / CELL;
  // A box is entered in each cell it reaches, so one lookup can meet it several times;
  // overlaps_any skips the repeats by means of seen_.
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) cells_[static_cast<size_t>(row * columns_ + col)].push_back(index);
  }
  if (static_cast<size_t>(index) >= seen_.size()) seen_.resize(static_cast<size_t>(index) + 1, 0);
}

// boxes must be the list whose indices were given to add_box. A new stamp per call marks boxes
// already tested without clearing seen_, whose initial 0 is never a current stamp.
bool LabelCache::overlaps_any(const OccupiedRect& r, const std::vector<OccupiedRect>& boxes) {
  ++stamp_;
  const int c0 = std::clamp(r.left, 0, width_) / CELL, c1 = std::clamp(r.right, 0, width_) / CELL;
  const int r0 = std::clamp(r.top, 0, height_) / CELL, r1 = std::clamp(r.bottom, 0, height_) / CELL;
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) {
      for (int index : cells_[static_cast<size_t>(row * columns_ + col)]) {
        int& seen = seen_[static_cast<size_t>(index)];
        if (seen == stamp_) continue;
        seen = stamp_;
        const OccupiedRect& b = boxes[static_cast<size_t>(index)];
        // Touching edges count as overlap.
        if (r.right >= b.left && b.right >= r.left && r.bottom >= b.top && b.bottom >= r.top) return true;
      }
    }
  }
  return false;
}

namespace {

// The grid knows boxes only by index, so the box must be appended before its index is taken.
void record_box(RenderRecords& records, LabelCache& cache, const OccupiedRect& r) {
  records.occupied.push_back(r);
  cache.add_box(r, static_cast<int>(records.occupied.size()) - 1);
}

// True when some group will have its names placed, so the boxes need the overlap grid.
bool any_names(const RenderScene& scene) {
  if (!scene.switches->names_shown) return false;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    const int64_t count = static_cast<int64_t>(scene.model->groups[static_cast<size_t>(g)].items.size());
    // place_names chooses its groups by the same test. The two must agree, or a group's names
    // could be left out altogether.
    if (count >= 1 && count < LARGE_GROUP_LIMIT && scene.switches->group_shown[static_cast<size_t>(g)]) return true;
  }
  return false;
}

bool visible(int x, int y, int width, int height) { return x >= 0 && x <= width && y >= 0 && y <= height; }

// Range of k in [1, kmax] for which base + sign * k * step lies within [-pad, extent + pad].
std::pair<int64_t, int64_t> visible_ks(int64_t base, int sign, int64_t step, int64_t kmax, int64_t extent) {
  // Lets ticks just outside the edge through, since their labels may reach into the picture.
  const int64_t pad = 40;
  int64_t lo = 1, hi = kmax;
  // Gives an empty range, lo above hi, instead of dividing by 0.
  if (step <= 0) return {1, 0};
  // With base = -1000, step = 10 and extent = 400, k runs at most from 96 to 145, positions -40 to
  // 450, so an origin far outside the picture does not cost thousands of drawing calls.
  if (sign > 0) {
    lo = std::max<int64_t>(lo, (-pad - base) / step);
    hi = std::min<int64_t>(hi, (extent + pad - base) / step + 1);
  } else {
    lo = std::max<int64_t>(lo, (base - extent - pad) / step);
    hi = std::min<int64_t>(hi, (base + pad) / step + 1);
  }
  return {lo, hi};
}

void draw_grid(QPainter& p, const View& v, int width, int height) {
  // A scale of 0 would make the step 0, so 10 is used, as in the rulers.
  const int64_t g = v.scale == 0 ? 10 : v.scale;
  p.setPen(QPen(button_face_colour(), 1));
  auto lines = [&](int64_t base, int sign, int64_t kmax, int64_t extent, bool vertical) {
    auto [lo, hi] = visible_ks(base, sign, g, kmax, extent);
    for (int64_t k = lo; k <= hi; ++k) {
      const int pos = static_cast<int>(base + sign * k * g);
      if (vertical) {
        p.drawLine(pos, 0, pos, height);
      } else {
        p.drawLine(0, pos, width, pos);
      }
    }
  };
  // kmax stops short of the border: width 400, origin 100 and step 10 give 29, so the last line is
  // at 390.
  lines(v.origin_x, +1, (width - int64_t{v.origin_x}) / g - 1, width, true);
  lines(v.origin_x, -1, v.origin_x / g - 1, width, true);
  lines(v.origin_y, +1, (height - int64_t{v.origin_y}) / g - 1, height, false);
  lines(v.origin_y, -1, v.origin_y / g - 1, height, false);
  p.setPen(QPen(Qt::black, 1));
}

void draw_axes(QPainter& p, const View& v, int width, int height) {
  p.setPen(QPen(QColor(255, 0, 0), 2));
  p.drawLine(v.origin_x, 0, v.origin_x, height);
  p.drawLine(0, v.origin_y, width, v.origin_y);
  p.drawLine(width, v.origin_y, width - 5, v.origin_y - 5);
  p.drawLine(width, v.origin_y, width - 5, v.origin_y + 5);
  p.drawLine(v.origin_x, 0, v.origin_x - 5, 5);
  p.drawLine(v.origin_x, 0, v.origin_x + 5, 5);
  p.setPen(QPen(Qt::black, 1));
}

void draw_class_number(QPainter& p, int x, int y, int class_no, const QColor& colour) {
  p.setPen(colour);
  canvas_text(p, x, y, QString::number(class_no));
}

// Direct access to a 32-bit canvas: a redraw of 100,000 squares through the painter costs a
// microsecond each, writing their few pixels costs almost nothing. The squares are those the
// painter would draw: black outline from (x1, y1) up to but excluding (x2, y2), fill inside.
struct Pixels {
  uchar* bits = nullptr;
  qsizetype stride = 0;
  int width = 0, height = 0;

  explicit Pixels(QPainter& p) {
    // When one of these conditions fails, bits stays null and draw_symbols uses canvas_rectangle
    // instead. Direct writes would ignore a clip or a transform and need 32-bit pixels.
    QPaintDevice* device = p.device();
    if (device == nullptr || device->devType() != QInternal::Image || p.hasClipping() ||
        !p.transform().isIdentity()) {
      return;
    }
    QImage* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32) return;
    bits = image->bits();
    stride = image->bytesPerLine();
    width = image->width();
    height = image->height();
  }
  void square(int x1, int y1, int x2, int y2, QRgb fill) {
    const QRgb black = qRgb(0, 0, 0);
    // Only the loops are clamped; edges are compared with the unclamped corners, so a square cut
    // by the canvas border gets no outline along the cut.
    const int left = std::max(x1, 0), right = std::min(x2, width);
    for (int y = std::max(y1, 0); y < std::min(y2, height); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
      const bool edge_row = y == y1 || y == y2 - 1;
      for (int x = left; x < right; ++x) line[x] = (edge_row || x == x1 || x == x2 - 1) ? black : fill;
    }
  }
};

void draw_symbols(QPainter& p, const RenderScene& scene, RenderRecords& records, int s) {
  Pixels pixels(p);
  const PlaneModel& model = *scene.model;
  const DisplaySwitches& sw = *scene.switches;
  const size_t xf = static_cast<size_t>(sw.x_factor), yf = static_cast<size_t>(sw.y_factor);
  const int f = sw.label_font_size;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    if (!sw.group_shown[static_cast<size_t>(g)]) continue;
    const std::vector<PlaneElement>& items = model.groups[static_cast<size_t>(g)].items;
    const QColor colour = group_colour(g);
    const QRgb fill = colour.rgb();
    const bool object = g == kolm::ACTIVE_OBJECTS || g == kolm::SUPPLEMENTARY_OBJECTS;
    // The last class_count items of the supplementary variables are treated as cluster centres:
    // with 20 items and 3 classes they begin at index 17. The min keeps the unsigned subtraction
    // from wrapping when there are fewer items than classes.
    const size_t first_centre = items.size() - std::min(items.size(), static_cast<size_t>(model.class_count));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour);
    for (size_t i = 0; i < items.size(); ++i) {
      const PlaneElement& e = items[i];
      const int x = screen_x(scene.view, e.coord[xf]), y = screen_y(scene.view, e.coord[yf]);
      if (!visible(x, y, scene.width, scene.height) || !passes_inertia(e, sw)) continue;
      const OccupiedRect box{x - s, y - s, x + s, y + s};
      if (e.class_no == 0) {
        if (pixels.bits != nullptr) {
          pixels.square(x - s, y - s, x + s, y + s, fill);
        } else {
          canvas_rectangle(p, x - s, y - s, x + s, y + s);
        }
        records.occupied.push_back(box);
        records.items.push_back({g, x, y, 0});
        continue;
      }
      if (object) {
        if (!model.class_shown(e.class_no)) continue;
        draw_class_number(p, x - 2, y - 5, e.class_no, colour);
        records.occupied.push_back(box);
        records.items.push_back({g == kolm::ACTIVE_OBJECTS ? KIND_ACTIVE_OBJECT_CLASS : KIND_SUPP_CLASS, x, y, e.class_no});
      } else if (g == kolm::ACTIVE_VARIABLES) {
        draw_class_number(p, x - 2, y - 5, e.class_no, colour);
      } else if (i >= first_centre) {
        // For f = 7 the circle's rectangle starts 8 pixels left of and above the point and is 15
        // wide, so the circle grows with the label font; the recorded box is a fixed 12 pixels
        // wide.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(255, 255, 0));
        p.drawEllipse(QRect(x - f - 1, y - f - 1, 2 * f + 1, 2 * f + 1));
        // A longer number starts 2 pixels further left to stay centred: for f = 7 at x - 4 instead
        // of x - 2.
        const int tx = e.class_no < 10 ? x - f / 2 + 1 : x - f / 2 - 1;
        draw_class_number(p, tx, y - f + 1, e.class_no, Qt::black);
        records.occupied.push_back({x - 6, y - 6, x + 6, y + 6});
        records.items.push_back({KIND_CLUSTER_CENTRE, x, y, e.class_no});
      } else {
        draw_class_number(p, x - 2, y - 5, e.class_no, colour);
        records.occupied.push_back(box);
        records.items.push_back({KIND_SUPP_CLASS, x, y, e.class_no});
      }
      // The class number and the circle changed pen and brush, which canvas_rectangle needs for
      // the next square.
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(colour);
    }
  }
}

// The grid must already hold the symbols' boxes. Groups and items are served in order and each
// placed name blocks its place for later ones, so earlier items win. Returns the number of names
// that found no place.
int place_names(QPainter& p, const RenderScene& scene, LabelCache& cache, RenderRecords& records, int s) {
  const PlaneModel& model = *scene.model;
  const DisplaySwitches& sw = *scene.switches;
  const size_t xf = static_cast<size_t>(sw.x_factor), yf = static_cast<size_t>(sw.y_factor);
  p.setPen(Qt::black);
  const int h = p.fontMetrics().height();
  const int gap = 1;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    const std::vector<PlaneElement>& items = model.groups[static_cast<size_t>(g)].items;
    const int64_t count = static_cast<int64_t>(items.size());
    if (count < 1 || count >= LARGE_GROUP_LIMIT || !sw.group_shown[static_cast<size_t>(g)]) continue;
    const bool object = g == kolm::ACTIVE_OBJECTS || g == kolm::SUPPLEMENTARY_OBJECTS;
    const std::vector<int>& widths = cache.widths(g, p, sw.label_font_size);
    for (size_t i = 0; i < items.size(); ++i) {
      const PlaneElement& e = items[i];
      if (!passes_inertia(e, sw)) continue;
      if (object && model.has_classes && !model.class_shown(e.class_no)) continue;
      const int x = screen_x(scene.view, e.coord[xf]), y = screen_y(scene.view, e.coord[yf]);
      if (!visible(x, y, scene.width, scene.height)) continue;
      const int w = widths[i];
      const std::array<OccupiedRect, 4> candidates = name_candidates(x, y, s, gap, w, h);
      bool placed = false;
      for (int c = 0; c < 4 && !placed; ++c) {
        const OccupiedRect& r = candidates[static_cast<size_t>(c)];
        if (!inside_plot(r, scene.width, scene.height)) continue;
        if (cache.overlaps_any(r, records.occupied)) continue;
        canvas_text(p, r.left, r.top, cache.name(g, i));
        record_box(records, cache, r);
        records.placed.push_back({NAME_CANDIDATE_CODES[c], r.left, r.top, cache.name(g, i), x, y});
        placed = true;
      }
      // Plane coordinates are kept, not pixels, so render_hidden_names can place the name with the
      // view of its scene.
      if (!placed) records.hidden.push_back({cache.name(g, i), e.coord[xf], e.coord[yf]});
    }
  }
  return static_cast<int>(records.hidden.size());
}

}  // namespace

void render_polylines(QPainter& p, const View& view, const PolylineStore& polylines) {
  p.setPen(QPen(Qt::black, 1));
  for (const Polyline& line : polylines.all()) {
    // Unfinished lines are left out; a line of one point draws nothing, as segments start at the
    // second.
    if (!line.finished) continue;
    for (size_t k = 1; k < line.points.size(); ++k) {
      p.drawLine(screen_x(view, line.points[k - 1].x), screen_y(view, line.points[k - 1].y),
                 screen_x(view, line.points[k].x), screen_y(view, line.points[k].y));
    }
  }
}

// Draws without an overlap test, so these names can cover symbols and one another; blue tells them
// from the black placed ones.
void render_hidden_names(QPainter& p, const RenderScene& scene, const RenderRecords& records) {
  p.setFont(label_font(scene.switches->label_font_size));
  p.setPen(QColor(0, 0, 255));
  for (const HiddenLabel& label : records.hidden) {
    canvas_text(p, screen_x(scene.view, label.world_x) + 4, screen_y(scene.view, label.world_y), label.text);
  }
}

// Later steps paint over earlier ones: ground, grid, axes, symbols, names, polylines, hidden
// names, marker. scene.switches must be set; a null or unloaded model leaves out symbols and
// names.
RenderOutcome render_plot(QPainter& p, const RenderScene& scene, LabelCache& cache, RenderRecords& records) {
  RenderOutcome outcome;
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(0, 0, scene.width, scene.height), Qt::white);
  const DisplaySwitches& sw = *scene.switches;
  if (sw.grid_shown) draw_grid(p, scene.view, scene.width, scene.height);
  draw_axes(p, scene.view, scene.width, scene.height);
  records.clear();
  const int s = symbol_half_size(scene.view.scale);
  // Must come before place_names, whose heights and widths are taken from the painter's font.
  p.setFont(label_font(sw.label_font_size));
  if (scene.model != nullptr && scene.model->loaded) {
    draw_symbols(p, scene, records, s);
    if (any_names(scene)) {
      // The symbols' boxes go into the overlap grid only when names are to be placed.
      cache.reset_grid(scene.width, scene.height);
      for (size_t i = 0; i < records.occupied.size(); ++i) cache.add_box(records.occupied[i], static_cast<int>(i));
      outcome.hidden_count = place_names(p, scene, cache, records, s);
    }
  }
  if (scene.draw_polylines && scene.polylines != nullptr) render_polylines(p, scene.view, *scene.polylines);
  if (scene.show_hidden) render_hidden_names(p, scene, records);
  if (scene.marker_pending) {
    const int x = screen_x(scene.view, scene.marker.x), y = screen_y(scene.view, scene.marker.y);
    if (visible(x, y, scene.width, scene.height)) {
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(128, 128, 128));
      canvas_rectangle(p, x - 12, y - 12, x + 12, y + 12);
      p.setBrush(QColor(255, 255, 0));
      canvas_rectangle(p, x - 5, y - 5, x + 5, y + 5);
    } else {
      outcome.marker_outside = true;
    }
  }
  p.setBrush(Qt::NoBrush);
  return outcome;
}

void render_top_ruler(QPainter& p, const View& v, int width) {
  const int64_t g = v.scale == 0 ? 10 : v.scale;
  p.fillRect(QRect(0, 0, width, 20), info_background_colour());
  p.setFont(label_font(7));
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(0, 18, width, 18);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(v.origin_x, 20, v.origin_x, 5);
  p.setPen(QPen(Qt::black, 1));
  p.drawText(v.origin_x - 2, 1 + p.fontMetrics().ascent(), "0");
  auto side = [&](int sign, int64_t kmax) {
    const char* format = sign > 0 ? "%1" : "-%1";
    // Ten grid steps make one unit of the labels: with g = 20 and the origin at 300, k = 1 on the
    // right is a long tick at 500 labelled 1.00.
    auto [lo, hi] = visible_ks(v.origin_x, sign, 10 * g, kmax, width);
    for (int64_t k = lo; k <= hi; ++k) {
      const int x = static_cast<int>(v.origin_x + sign * 10 * k * g);
      p.drawLine(x, 20, x, 10);
      p.drawText(x - 5, 1 + p.fontMetrics().ascent(), QString(format).arg(static_cast<double>(k), 0, 'f', 2));
    }
    auto [slo, shi] = visible_ks(v.origin_x, sign, g, kmax, width);
    for (int64_t k = slo; k <= shi; ++k) {
      const int x = static_cast<int>(v.origin_x + sign * k * g);
      p.drawLine(x, 20, x, 15);
    }
  };
  const int64_t r = std::min<int64_t>(width / g, width - v.origin_x / g);
  side(+1, r - 1);
  side(-1, v.origin_x / g - 1);
}

void render_left_ruler(QPainter& p, const View& v, int height) {
  const int64_t g = v.scale == 0 ? 10 : v.scale;
  p.fillRect(QRect(0, 0, 30, height), info_background_colour());
  p.setFont(label_font(7));
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(29, 0, 29, 280);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(30, v.origin_y, 20, v.origin_y);
  p.setPen(QPen(Qt::black, 1));
  const int ascent = p.fontMetrics().ascent();
  p.drawText(2, v.origin_y - 5 + ascent, "0");
  const int64_t kmax = v.origin_y / g - 1;
  // Screen y grows downward, so sign +1 runs below the origin. With g = 20 and the origin at 300,
  // k = 1 above it is at y = 100, labelled 1.00.
  for (int sign : {+1, -1}) {
    const char* format = sign > 0 ? "-%1" : "%1";  // below the origin the values are negative
    auto [lo, hi] = visible_ks(v.origin_y, sign, 10 * g, kmax, height);
    for (int64_t k = lo; k <= hi; ++k) {
      const int y = static_cast<int>(v.origin_y + sign * 10 * k * g);
      p.drawLine(30, y, 20, y);
      p.drawText(1, y - 5 + ascent, QString(format).arg(static_cast<double>(k), 0, 'f', 2));
    }
    auto [slo, shi] = visible_ks(v.origin_y, sign, g, kmax, height);
    for (int64_t k = slo; k <= shi; ++k) {
      const int y = static_cast<int>(v.origin_y + sign * k * g);
      p.drawLine(30, y, 25, y);
    }
  }
}

}  // namespace ventrik
