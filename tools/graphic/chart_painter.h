#pragma once
// Drawing the tree display on any QPainter device (the window, a picture, a printed page): on the
// left the curve of the between-class share of inertia over the stored levels, fewest classes on
// the left; on the right the dendrogram of the levels, or why it is missing.

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

#include "tools/graphic/graphic_texts.h"
#include "tools/graphic/tree_model.h"

namespace graphic {

struct ChartLayout {
  QRectF curve;  // the plot areas, inside their axes
  QRectF tree;
};
ChartLayout chart_layout(const QRectF& area);

// What a paint placed, for tests and hit checks: the level labels under the curve and the marks.
struct ChartRecord {
  std::vector<std::pair<QString, QPointF>> labels;
  std::vector<QPointF> marks;
};

constexpr QRgb CURVE_COLOUR = 0xff0000a0;
constexpr QRgb MARK_COLOUR = 0xffc00000;
constexpr QRgb TREE_COLOUR = 0xff006000;
constexpr QRgb HIGHLIGHT_COLOUR = 0xffe07000;

// highlighted: a stored level to mark in both panels, -1 for none. note: a text for the right
// panel when there is no dendrogram.
void paint_chart(QPainter& p, const QRectF& area, const TreeModel& model, const Texts& texts, int highlighted,
                 const QString& note, ChartRecord* record = nullptr);

// The centre of a level's mark on the curve.
QPointF level_mark(const ChartLayout& layout, const TreeModel& model, int level);
// The stored level under a point of either panel; -1 outside them.
int level_at(const ChartLayout& layout, const TreeModel& model, const QPointF& point);

}  // namespace graphic
