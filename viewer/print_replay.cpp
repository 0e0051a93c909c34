#include "viewer/print_replay.h"

#include <QFont>

#include <cmath>

namespace ventrik {
namespace {
int scaled(double v, float f) { return static_cast<int>(std::trunc(v * static_cast<double>(f))); }

QFont print_font(int point_size) {
  QFont font("Arial");
  font.setPointSize(point_size);
  return font;
}

void print_text(QPainter& p, int x, int y, const QString& text) {
  p.drawText(x, y + p.fontMetrics().ascent(), text);
}

void draw_axes_and_texts(QPainter& p, const PrintJob& job, float f) {
  const int m = PRINT_MARGIN;
  const int w = job.page_width - 2 * m, h = job.page_height - 2 * m;
  const View& v = job.view;
  p.setPen(QPen(Qt::black, 1));
  if (v.origin_x > 0) {
    const int x = scaled(v.origin_x, f);
    p.drawLine(x, 6 * m, x, h + 6 * m);
    p.drawLine(x, 6 * m, scaled(v.origin_x, f) - 25, 6 * m + 25);
    p.drawLine(x, 6 * m, scaled(v.origin_x, f) + 25, 6 * m + 25);
  }
  if (v.origin_y > 0) {
    const int y = scaled(v.origin_y, f);
    p.drawLine(m, y, w + m, y);
    p.drawLine(w + m, y, w + m - 25, y - 25);
    p.drawLine(w + m, y, w + m - 25, y + 25);
  }
  const QFontMetrics metrics = p.fontMetrics();
  const QString title = job.title_caption + QStringLiteral(": ") + job.title;
  std::vector<QString> first_line = {title};
  if (!job.date_text.isEmpty()) first_line.push_back(job.date_text);
  if (!job.time_text.isEmpty()) first_line.push_back(job.time_text);
  const std::vector<int> first_at = header_positions(metrics, 30, first_line);
  for (size_t i = 0; i < first_line.size(); ++i) print_text(p, first_at[i], m, first_line[i]);
  const std::vector<QString> second_line = {job.x_axis_text,
                                            job.inertia_caption + " " + QString::number(job.min_inertia),
                                            job.y_axis_text};
  const std::vector<int> second_at = header_positions(metrics, 30, second_line);
  for (size_t i = 0; i < second_line.size(); ++i) print_text(p, second_at[i], 3 * m, second_line[i]);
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

namespace {

void draw_ticks(QPainter& p, const PrintJob& job, float f) {
  const int m = PRINT_MARGIN;
  const int w = job.page_width - 2 * m;
  const int step = scaled(job.view.scale, f);
  if (step <= 0) return;
  int x = scaled(job.view.origin_x, f);
  int ticks = 0;
  while (x - step > m) {
    x -= step;
    if (x < w + m) {
      p.drawLine(x, 6 * m, x, 6 * m - 10);
      ++ticks;
      if (job.on_tick) job.on_tick(ticks);
    }
  }
}

// Returns the text colour the last class number left (black when none was printed).
QColor draw_items(QPainter& p, const PrintJob& job, float f) {
  QColor text_colour = Qt::black;
  const QColor fills[4] = {QColor(255, 0, 0), QColor(255, 0, 255), QColor(0, 0, 255), QColor(0, 255, 0)};
  p.setFont(print_font(9));
  for (const DisplayItem& item : job.records->items) {
    const int x = scaled(item.x, f), y = scaled(item.y, f);
    if (item.kind >= KIND_ACTIVE_OBJECT && item.kind <= KIND_SUPP_VARIABLE) {
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(fills[item.kind]);
      canvas_rectangle(p, x - 15, y - 15, x + 15, y + 15);
    } else if (item.kind == KIND_CLUSTER_CENTRE) {
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRect(x - 6, y - 6, 11, 11));
      p.setFont(print_font(6));
      text_colour = QColor(0, 0, 255);
      p.setPen(text_colour);
      print_text(p, x - 3, y - 5, QString::number(item.class_no));
    } else {
      p.setFont(print_font(6));
      text_colour = QColor(255, 0, 0);
      p.setPen(text_colour);
      print_text(p, x, y, QString::number(item.class_no));
    }
  }
  p.setBrush(Qt::NoBrush);
  return text_colour;
}

// The names have no colour of their own: they print in the colour the class numbers left.
void draw_names(QPainter& p, const PrintJob& job, float f, const QColor& colour) {
  p.setFont(print_font(6));
  p.setPen(colour);
  for (const PlacedLabel& label : job.records->placed) {
    const int x = scaled(label.left, f), y = scaled(label.top, f);
    const QFontMetrics metrics = p.fontMetrics();
    p.fillRect(QRect(x, y, metrics.horizontalAdvance(label.text), metrics.height()), Qt::white);
    print_text(p, x, y, label.text);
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

float print_scale(int page_width, int plot_width) {
  return static_cast<float>(page_width - 2 * PRINT_MARGIN) / static_cast<float>(plot_width);
}

void replay_print(QPainter& p, const PrintJob& job) {
  if (job.plot_width <= 0) return;
  const float f = print_scale(job.page_width, job.plot_width);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setFont(print_font(10));
  p.setPen(Qt::black);
  draw_axes_and_texts(p, job, f);
  draw_ticks(p, job, f);
  if (job.records != nullptr) {
    const QColor text_colour = draw_items(p, job, f);
    if (job.names_shown) draw_names(p, job, f, text_colour);
  }
  if (job.polylines != nullptr) draw_polylines(p, job, f);
}

}  // namespace ventrik
