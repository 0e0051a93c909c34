#pragma once
// The data view as a table: one row per line of the file, one column per legend variable. Only the
// line starts are indexed up front; a row is split when the view asks for it.

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "tools/didovida/legend.h"
#include "tools/didovida/record_split.h"

namespace didovida {

class DataTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  DataTableModel(Legend legend, int delimiter, QObject* parent = nullptr);

  // Replaces the data (UTF-8 text of the whole file).
  void set_text(std::string text);
  bool has_heading() const { return heading_; }
  const Legend& legend() const { return legend_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The cell's text as shown and the category label shown over it (empty when none).
  QString cell_text(int row, int column) const;
  QString cell_label(int row, int column) const;

 private:
  std::string_view line(int row) const;
  const Cell* cell(int row, int column) const;

  Legend legend_;
  int delimiter_;
  std::string text_;
  std::vector<std::size_t> line_starts_;  // one per data row, after the heading line when there is one
  bool heading_ = false;
  std::vector<Cell> heading_cells_;
  // The last row split, kept because a view asks for every cell of a row in turn.
  mutable int cached_row_ = -1;
  mutable std::vector<Cell> cached_cells_;
};

}  // namespace didovida
