/*
 * Paints the share curve on the left and the dendrogram, or a note in its place, on the right, and
 * finds the level under a point. chart_layout fixes both plot areas; curve_x and share_y turn
 * levels and shares into positions inside them. Painting, level_mark and level_at must use the
 * same layout, or clicks would miss what is drawn. level_at undoes the sums of curve_x and share_y
 * by its own formulas, so a change to one needs the other. Level 0 lies at the right end of the
 * curve.
 */
#include "tools/graphic/chart_painter.h"

#include <QFontMetricsF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace graphic {

namespace {

constexpr double TITLE_HEIGHT = 28;
constexpr double LEFT_AXIS = 58;
constexpr double BOTTOM_AXIS = 52;
constexpr double GAP = 18;
constexpr QRgb GAIN_COLOUR = 0xffc8c8dc;
constexpr QRgb AXIS_COLOUR = 0xff000000;

QString share_text(double share) { return QString::number(share, 'f', 1); }

// A scale of 0 .. 1 up the side of a plot.
void paint_share_axis(QPainter& p, const QRectF& plot, const QString& caption) {
  p.setPen(QColor::fromRgba(AXIS_COLOUR));
  p.drawLine(plot.bottomLeft(), plot.topLeft());
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  const QFontMetricsF metrics(p.font());
  for (int tick = 0; tick <= 5; ++tick) {
    const double y = plot.bottom() - plot.height() * tick / 5.0;
    p.drawLine(QPointF(plot.left() - 4, y), QPointF(plot.left(), y));
    const QString text = share_text(tick / 5.0);
    p.drawText(QPointF(plot.left() - 7 - metrics.horizontalAdvance(text), y + metrics.ascent() / 2 - 1), text);
  }
  p.save();
  // The origin moves to the caption's place before the turn, so the text runs upwards, centred on
  // the plot, with its top 2 units inside the margin. restore() undoes the turn for what is drawn
  // next.
  p.translate(plot.left() - LEFT_AXIS + metrics.ascent() + 2, plot.center().y());
  p.rotate(-90);
  p.drawText(QPointF(-metrics.horizontalAdvance(caption) / 2, 0), caption);
  p.restore();
}

void paint_title(QPainter& p, const QRectF& plot, const QString& title) {
  p.setPen(QColor::fromRgba(AXIS_COLOUR));
  const QRectF band(plot.left() - LEFT_AXIS, plot.top() - TITLE_HEIGHT, plot.width() + LEFT_AXIS, TITLE_HEIGHT);
  p.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, title);
}

double curve_x(const QRectF& plot, int levels, int level) {
  const int position = levels - 1 - level;  // fewest classes on the left
  // Each level gets the middle of its own column. With 4 levels, level 3 has position 0 and lies
  // at 0.5 / 4, an eighth of the width. levels must not be 0.
  return plot.left() + plot.width() * (position + 0.5) / levels;
}

double share_y(const QRectF& plot, double share) { return plot.bottom() - plot.height() * std::clamp(share, 0.0, 1.0); }

void paint_curve(QPainter& p, const QRectF& plot, const TreeModel& model, const Texts& texts, int highlighted,
                 ChartRecord* record) {
  paint_title(p, plot, QString::fromUtf8(texts(Text::CurveTitle)));
  paint_share_axis(p, plot, QString::fromUtf8(texts(Text::CurveAxisY)));
  const QFontMetricsF metrics(p.font());
  const QString axis_x = QString::fromUtf8(texts(Text::CurveAxisX));
  p.drawText(QPointF(plot.center().x() - metrics.horizontalAdvance(axis_x) / 2, plot.bottom() + BOTTOM_AXIS - 8), axis_x);
  const int levels = model.levels();
  // Title and axes stay on an empty chart; the divisions by levels below must not be reached.
  if (levels == 0) return;
  const double column = plot.width() / levels;
  // The share each level gains over the level with one class less: where the curve jumps.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(GAIN_COLOUR));
  for (int i = 0; i + 1 < levels; ++i) {
    // Shares of 0.9 and 0.7 give a bar of 0.2 from the bottom. The last level has no neighbour to
    // compare with. Bars come first so that the curve lies over them.
    const double gain = model.shares[static_cast<size_t>(i)] - model.shares[static_cast<size_t>(i) + 1];
    if (gain <= 0) continue;
    const double x = curve_x(plot, levels, i);
    const double top = share_y(plot, gain);
    p.drawRect(QRectF(x - column * 0.3, top, column * 0.6, plot.bottom() - top));
  }
  if (highlighted >= 0 && highlighted < levels) {
    p.setPen(QPen(QColor::fromRgba(HIGHLIGHT_COLOUR), 1, Qt::DashLine));
    const double x = curve_x(plot, levels, highlighted);
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
  QPolygonF line;
  for (int i = levels - 1; i >= 0; --i)
    line << QPointF(curve_x(plot, levels, i), share_y(plot, model.shares[static_cast<size_t>(i)]));
  p.setPen(QPen(QColor::fromRgba(CURVE_COLOUR), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(line);
  // A third of a column each way, within 1.5 and 3.5: 50 levels over 300 units give columns of 6
  // and a half of 2.
  const double half = std::clamp(column / 3, 1.5, 3.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(MARK_COLOUR));
  for (int i = 0; i < levels; ++i) {
    const QPointF mark(curve_x(plot, levels, i), share_y(plot, model.shares[static_cast<size_t>(i)]));
    p.drawRect(QRectF(mark.x() - half, mark.y() - half, 2 * half, 2 * half));
    if (record != nullptr) record->marks.push_back(mark);
  }
  // Only the labels the tree file shows, so that many levels stay readable; a label that would
  // touch its neighbour goes on a second row, and one that fits on neither is left out.
  p.setPen(QColor::fromRgba(AXIS_COLOUR));
  // The right end of the last label in each row. The far negative start lets the first label fit;
  // the loop has to go from left to right for one number per row to be enough.
  double row_end[2] = {-1e9, -1e9};
  for (int i = levels - 1; i >= 0; --i) {
    const int label = model.labels[static_cast<size_t>(i)];
    if (label == 0) continue;
    const QString text = QString::number(label);
    const double x = curve_x(plot, levels, i);
    const double width = metrics.horizontalAdvance(text);
    // With row 0 ending at 100, a label starting at 101 is not past 102 and tries row 1.
    const int row = x - width / 2 > row_end[0] + 2 ? 0 : (x - width / 2 > row_end[1] + 2 ? 1 : -1);
    if (row < 0) continue;
    row_end[row] = x + width / 2;
    const QPointF at(x - width / 2, plot.bottom() + metrics.ascent() + 4 + row * metrics.height());
    p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
    p.drawText(at, text);
    if (record != nullptr) record->labels.emplace_back(text, at);
  }
}

void paint_tree(QPainter& p, const QRectF& plot, const TreeModel& model, const Texts& texts, int highlighted) {
  paint_title(p, plot, QString::fromUtf8(texts(Text::TreeTitle)));
  paint_share_axis(p, plot, QString::fromUtf8(texts(Text::TreeAxisY)));
  auto to_x = [&](double leaf) { return plot.left() + plot.width() * (leaf + 0.5) / model.leaves; };
  auto to_y = [&](double height) { return share_y(plot, height); };
  p.setPen(QPen(QColor::fromRgba(TREE_COLOUR), 1));
  for (const Stem& stem : model.stems) p.drawLine(QPointF(to_x(stem.x), to_y(stem.y0)), QPointF(to_x(stem.x), to_y(stem.y1)));
  for (const Bar& bar : model.bars) p.drawLine(QPointF(to_x(bar.x0), to_y(bar.y)), QPointF(to_x(bar.x1), to_y(bar.y)));
  if (highlighted >= 0 && highlighted < model.levels()) {
    // The cut that leaves this level's classes: between its height and the next level's.
    const double low = model.heights[static_cast<size_t>(highlighted)];
    const double high = highlighted + 1 < model.levels() ? model.heights[static_cast<size_t>(highlighted) + 1] : 1.0;
    p.setPen(QPen(QColor::fromRgba(HIGHLIGHT_COLOUR), 1, Qt::DashLine));
    // Heights of 0.4 and 0.6 put the cut at 0.5; the last level takes 1.0 as its upper height.
    const double y = to_y((low + high) / 2);
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  }
}

void paint_note(QPainter& p, const QRectF& plot, const QString& note) {
  p.setPen(QColor::fromRgba(AXIS_COLOUR));
  p.drawText(plot.adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap, note);
}

}  // namespace

ChartLayout chart_layout(const QRectF& area) {
  const double half = area.width() / 2;
  ChartLayout layout;
  // An area of 800 by 400 at the origin gives a curve plot from x 58 to 382 and y 28 to 348; the
  // tree plot is the same, 400 further right.
  layout.curve = QRectF(area.left() + LEFT_AXIS, area.top() + TITLE_HEIGHT, half - LEFT_AXIS - GAP,
                        area.height() - TITLE_HEIGHT - BOTTOM_AXIS);
  layout.tree = layout.curve.translated(half, 0);
  return layout;
}

void paint_chart(QPainter& p, const QRectF& area, const TreeModel& model, const Texts& texts, int highlighted,
                 const QString& note, ChartRecord* record) {
  p.fillRect(area, Qt::white);
  const ChartLayout layout = chart_layout(area);
  // A small area can make these sizes negative; then only the white background is painted.
  if (layout.curve.width() < 10 || layout.curve.height() < 10) return;
  p.setRenderHint(QPainter::Antialiasing, false);
  paint_curve(p, layout.curve, model, texts, highlighted, record);
  if (model.has_dendrogram()) {
    paint_tree(p, layout.tree, model, texts, highlighted);
  } else {
    paint_note(p, layout.tree, note);
  }
}

// The caller passes a stored level, 0 to levels() - 1, since it indexes shares directly.
QPointF level_mark(const ChartLayout& layout, const TreeModel& model, int level) {
  return QPointF(curve_x(layout.curve, model.levels(), level), share_y(layout.curve, model.shares[static_cast<size_t>(level)]));
}

int level_at(const ChartLayout& layout, const TreeModel& model, const QPointF& point) {
  const int levels = model.levels();
  if (levels == 0) return -1;
  if (layout.curve.contains(point)) {
    // A point at 30% of the width with 4 levels gives 1.2, so position 1 and level 2. The right
    // edge counts as inside and would give 4, hence the clamp.
    const int position = std::clamp(static_cast<int>((point.x() - layout.curve.left()) / layout.curve.width() * levels), 0, levels - 1);
    return levels - 1 - position;
  }
  if (model.has_dendrogram() && layout.tree.contains(point)) {
    // The height is 0 at the bottom and 1 at the top, as share_y draws it.
    return model.level_at_height((layout.tree.bottom() - point.y()) / layout.tree.height());
  }
  return -1;
}

}  // namespace graphic
