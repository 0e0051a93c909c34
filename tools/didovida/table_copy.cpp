/*
 * Lays a selection out as tab-separated lines over the grid of all rows and columns it touches, in
 * ascending order.
 */
#include "tools/didovida/table_copy.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace didovida {
namespace {

// A tab or a line end inside a cell would move the fields after it.
QString field(const QVariant& value) {
  QString text = value.toString();
  for (QChar& c : text) {
    if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
  }
  return text;
}

// QSet has no fixed order, so the numbers are sorted to follow the model's rows and columns.
std::vector<int> sorted(const QSet<int>& set) {
  std::vector<int> v(set.begin(), set.end());
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

QString selected_cells_text(const QAbstractItemModel& model, const QModelIndexList& selected) {
  // No selection gives an empty text, without even the heading line.
  if (selected.isEmpty()) return QString();
  QSet<int> row_set;
  QSet<int> column_set;
  QSet<QPair<int, int>> chosen;
  for (const QModelIndex& index : selected) {
    row_set.insert(index.row());
    column_set.insert(index.column());
    chosen.insert({index.row(), index.column()});
  }
  const std::vector<int> rows = sorted(row_set);
  const std::vector<int> columns = sorted(column_set);
  QStringList lines;
  QStringList heading;
  for (int c : columns) heading.push_back(field(model.headerData(c, Qt::Horizontal, Qt::DisplayRole)));
  lines.push_back(heading.join(QLatin1Char('\t')));
  for (int r : rows) {
    QStringList fields;
    for (int c : columns) {
      // Choosing (1,0) and (3,2) spans rows 1 and 3 and columns 0 and 2: two lines of two fields,
      // with (1,2) and (3,0) left empty.
      fields.push_back(chosen.contains({r, c}) ? field(model.data(model.index(r, c), Qt::DisplayRole)) : QString());
    }
    lines.push_back(fields.join(QLatin1Char('\t')));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace didovida
