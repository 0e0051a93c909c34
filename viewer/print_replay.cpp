#include "viewer/print_replay.h"

#include <QFont>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace ventrik {
namespace {
int scaled(double v, float f) { return static_cast<int>(std::trunc(v * static_cast<double>(f))); }

QFont print_font(int point_size) {
  QFont font("Arial");
  font.setPointSize(point_size);
  return font;
}

// The screen's label font grown with the plot: its pixel height on the 96-dpi canvas times the scale,
// then corrected so that a line of text takes on the page what it takes on screen times the scale
// (small screen sizes are hinted wider than their height alone says).
QFont page_label_font(int point_size, float f) {
  QFont font("Arial");
  const double screen_pixels = std::max(1, point_size) * 96.0 / 72.0;
  int pixels = std::max(1, static_cast<int>(std::lround(screen_pixels * static_cast<double>(f))));
  font.setPixelSize(pixels);
  const QString sample = QStringLiteral("U123 Element INCOME weight 0.25");
  const QImage screen = make_canvas(1, 1);
  const int screen_width = QFontMetrics(label_font(point_size), &screen).horizontalAdvance(sample);
  const int page_width = QFontMetrics(font).horizontalAdvance(sample);
  if (screen_width > 0 && page_width > 0) {
    pixels = static_cast<int>(std::lround(pixels * screen_width * static_cast<double>(f) / page_width));
    font.setPixelSize(std::max(1, pixels));
  }
  return font;
}

void print_text(QPainter& p, int x, int y, const QString& text) {
  p.drawText(x, y + p.fontMetrics().ascent(), text);
}

// The title, date and time on one line, the axes and the minimum inertia on the next; returns the
// bottom of the header.
int draw_header(QPainter& p, const PrintJob& job) {
  const int m = PRINT_MARGIN;
  const QFontMetrics metrics = p.fontMetrics();
  const int line = metrics.height();
  const QString title = job.title_caption + QStringLiteral(": ") + job.title;
  std::vector<QString> first_line = {title};
  if (!job.date_text.isEmpty()) first_line.push_back(job.date_text);
  if (!job.time_text.isEmpty()) first_line.push_back(job.time_text);
  const std::vector<int> first_at = header_positions(metrics, 30, first_line);
  for (size_t i = 0; i < first_line.size(); ++i) print_text(p, first_at[i], m, first_line[i]);
  const int second_y = std::max(3 * m, m + 2 * line);
  const std::vector<QString> second_line = {job.x_axis_text,
                                            job.inertia_caption + " " + QString::number(job.min_inertia),
                                            job.y_axis_text};
  const std::vector<int> second_at = header_positions(metrics, 30, second_line);
  for (size_t i = 0; i < second_line.size(); ++i) print_text(p, second_at[i], second_y, second_line[i]);
  return second_y + line;
}

// Ticks above the plot's top edge, one scale step apart, leftwards from the vertical axis.
void draw_ticks(QPainter& p, const PrintJob& job, const PrintLayout& layout) {
  const float f = layout.scale;
  const int step = scaled(job.view.scale, f);
  if (step <= 0 || job.view.origin_x <= 0) return;
  const int length = std::max(10, scaled(5, f));
  int x = scaled(job.view.origin_x, f);
  int ticks = 0;
  while (x - step > 0) {
    x -= step;
    if (x < layout.plot.width()) {
      const int at = layout.plot.left() + x;
      p.drawLine(at, layout.plot.top(), at, layout.plot.top() - length);
      ++ticks;
      if (job.on_tick) job.on_tick(ticks);
    }
  }
}

// The axes through the view's origin, with arrows at their ends; plot coordinates.
void draw_axes(QPainter& p, const PrintJob& job, const PrintLayout& layout) {
  const float f = layout.scale;
  const View& v = job.view;
  const int w = layout.plot.width(), h = layout.plot.height(), arrow = scaled(5, f);
  if (v.origin_x > 0) {
    const int x = scaled(v.origin_x, f);
    p.drawLine(x, 0, x, h);
    p.drawLine(x, 0, x - arrow, arrow);
    p.drawLine(x, 0, x + arrow, arrow);
  }
  if (v.origin_y > 0) {
    const int y = scaled(v.origin_y, f);
    p.drawLine(0, y, w, y);
    p.drawLine(w, y, w - arrow, y - arrow);
    p.drawLine(w, y, w - arrow, y + arrow);
  }
}

// The box a symbol holds on the page, as the screen records it, scaled; plot coordinates.
QRect symbol_box(const DisplayItem& item, float f, int half) {
  const int x = scaled(item.x, f), y = scaled(item.y, f);
  const int r = item.kind == KIND_CLUSTER_CENTRE ? scaled(6, f) : half;
  return QRect(QPoint(x - r, y - r), QPoint(x + r, y + r));
}

// Returns the text colour the last class number left (black when none was printed).
QColor draw_items(QPainter& p, const PrintJob& job, const PrintLayout& layout, int half) {
  const float f = layout.scale;
  QColor text_colour = Qt::black;
  const QColor fills[4] = {QColor(255, 0, 0), QColor(255, 0, 255), QColor(0, 0, 255), QColor(0, 255, 0)};
  for (const DisplayItem& item : job.records->items) {
    const int x = scaled(item.x, f), y = scaled(item.y, f);
    if (item.kind >= KIND_ACTIVE_OBJECT && item.kind <= KIND_SUPP_VARIABLE) {
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(fills[item.kind]);
      canvas_rectangle(p, x - half, y - half, x + half, y + half);
    } else if (item.kind == KIND_CLUSTER_CENTRE) {
      const QRect box = symbol_box(item, f, half);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(box);
      text_colour = QColor(0, 0, 255);
      p.setPen(text_colour);
      p.drawText(box, Qt::AlignCenter, QString::number(item.class_no));
    } else {
      text_colour = QColor(255, 0, 0);
      p.setPen(text_colour);
      print_text(p, x - scaled(2, f), y - scaled(5, f), QString::number(item.class_no));
    }
  }
  p.setBrush(Qt::NoBrush);
  return text_colour;
}

// The names the screen placed, placed again in the same order and by the same rule with the page's
// text sizes, after the symbols' boxes. A name that finds no room is left out, as on screen.
void place_names(const PrintJob& job, const QFontMetrics& metrics, int half, PrintLayout& layout,
                 std::vector<PlacedLabel>& placed) {
  const float f = layout.scale;
  const int width = layout.plot.width(), height = layout.plot.height();
  std::vector<OccupiedRect> boxes;
  LabelCache grid;
  grid.reset_grid(width, height);
  const auto take = [&](const QRect& r) {
    boxes.push_back({r.left(), r.top(), r.right(), r.bottom()});
    grid.add_box(boxes.back(), static_cast<int>(boxes.size()) - 1);
  };
  for (const QRect& r : layout.symbols) take(r.translated(-layout.plot.topLeft()));
  const int gap = std::max(1, scaled(1, f));
  const int h = metrics.height();
  for (const PlacedLabel& label : job.records->placed) {
    const int x = scaled(label.anchor_x, f), y = scaled(label.anchor_y, f);
    const std::array<OccupiedRect, 4> candidates =
        name_candidates(x, y, half, gap, metrics.horizontalAdvance(label.text), h);
    bool done = false;
    for (int c = 0; c < 4 && !done; ++c) {
      const OccupiedRect& r = candidates[static_cast<size_t>(c)];
      if (!inside_plot(r, width, height) || grid.overlaps_any(r, boxes)) continue;
      const QRect box(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
      take(box);
      placed.push_back({NAME_CANDIDATE_CODES[c], r.left, r.top, label.text, x, y});
      layout.names.push_back(box.translated(layout.plot.topLeft()));
      done = true;
    }
    if (!done) ++layout.names_left_out;
  }
}

// The names have no colour of their own: they print in the colour the class numbers left.
void draw_names(QPainter& p, const std::vector<PlacedLabel>& placed, const QColor& colour) {
  p.setPen(colour);
  const QFontMetrics metrics = p.fontMetrics();
  for (const PlacedLabel& label : placed) {
    p.fillRect(QRect(label.left, label.top, metrics.horizontalAdvance(label.text), metrics.height()), Qt::white);
    print_text(p, label.left, label.top, label.text);
  }
}

void draw_polylines(QPainter& p, const PrintJob& job, float f) {
  p.setPen(QPen(Qt::black, 1));
  for (const Polyline& line : job.polylines->all()) {
    if (!line.finished) continue;
    for (size_t k = 1; k < line.points.size(); ++k) {
      const WorldPoint a = line.points[k - 1], b = line.points[k];
      p.drawLine(scaled(screen_x(job.view, a.x), f), scaled(screen_y(job.view, a.y), f),
                 scaled(screen_x(job.view, b.x), f), scaled(screen_y(job.view, b.y), f));
    }
  }
}
}  // namespace

std::vector<int> header_positions(const QFontMetrics& metrics, int x, const std::vector<QString>& texts) {
  std::vector<int> at;
  const int gap = metrics.horizontalAdvance(QStringLiteral("MMMM"));
  for (const QString& text : texts) {
    at.push_back(x);
    x += metrics.horizontalAdvance(text) + gap;
  }
  return at;
}

PrintLayout print_layout(int page_width, int page_height, int header_bottom, int plot_width, int plot_height) {
  PrintLayout layout;
  if (plot_width <= 0 || plot_height <= 0) return layout;
  const int m = PRINT_MARGIN;
  // Room above the plot for the ticks, below the header.
  const int top = std::max(6 * m, header_bottom + m);
  const int width = page_width - 2 * m, height = page_height - m - top;
  if (width <= 0 || height <= 0) return layout;
  layout.scale = std::min(static_cast<float>(width) / static_cast<float>(plot_width),
                          static_cast<float>(height) / static_cast<float>(plot_height));
  layout.plot = QRect(m, top, scaled(plot_width, layout.scale), scaled(plot_height, layout.scale));
  return layout;
}

PrintLayout replay_print(QPainter& p, const PrintJob& job) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setFont(print_font(10));
  p.setPen(Qt::black);
  const int header_bottom = draw_header(p, job);
  PrintLayout layout = print_layout(job.page_width, job.page_height, header_bottom, job.plot_width, job.plot_height);
  if (layout.plot.isEmpty()) return layout;
  const float f = layout.scale;
  const int line = std::max(1, scaled(1, f));  // a screen pixel on the page
  p.setPen(QPen(Qt::black, line));
  draw_ticks(p, job, layout);
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(layout.plot.adjusted(0, 0, -1, -1));

  // Everything else is drawn in the plot's own coordinates and stays inside it.
  p.save();
  p.setClipRect(layout.plot);
  p.translate(layout.plot.topLeft());
  p.setPen(QPen(Qt::black, line));
  draw_axes(p, job, layout);
  const int half = std::max(1, scaled(symbol_half_size(job.view.scale), f));
  p.setFont(page_label_font(job.label_font_size, f));
  if (job.records != nullptr) {
    for (const DisplayItem& item : job.records->items) {
      layout.symbols.push_back(symbol_box(item, f, half).translated(layout.plot.topLeft()));
    }
    const QColor text_colour = draw_items(p, job, layout, half);
    if (job.names_shown) {
      std::vector<PlacedLabel> placed;
      place_names(job, p.fontMetrics(), half, layout, placed);
      draw_names(p, placed, text_colour);
    }
  }
  if (job.polylines != nullptr) draw_polylines(p, job, f);
  p.restore();
  return layout;
}

}  // namespace ventrik
