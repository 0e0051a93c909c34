#pragma once
// The cells chosen in a table as the text a spreadsheet pastes: a heading line with the names of
// the chosen columns, then one line per row that has a chosen cell, fields separated by tabs.
// Cells of those rows and columns that were not chosen stay empty, so the fields keep their places.

#include <QAbstractItemModel>
#include <QModelIndexList>
#include <QString>

namespace didovida {

QString selected_cells_text(const QAbstractItemModel& model, const QModelIndexList& selected);

}  // namespace didovida
