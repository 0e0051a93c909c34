/*
 * Serves the lines of one text to a Qt view as table rows. Loading the text records where lines
 * start and sets a leading heading line apart; after that, cell requests split one line at a time
 * and keep the result until another row is asked for. The legend fixes the column count and names,
 * whatever number of fields a line holds. Everything rests on offsets into the stored text, so
 * text, offsets and row cache must change together.
 */
#include "tools/didovida/data_table_model.h"

#include <algorithm>

namespace didovida {

namespace {
constexpr int KIND_ID = 32;
}

DataTableModel::DataTableModel(Legend legend, int delimiter, QObject* parent)
    : QAbstractTableModel(parent), legend_(std::move(legend)), delimiter_(delimiter) {}

// The reset calls bracket the whole change, so attached views drop their old indexes and ask
// again. The cached row is forgotten too, or row 0 could still show fields of the previous text.
void DataTableModel::set_text(std::string text) {
  beginResetModel();
  text_ = std::move(text);
  line_starts_.clear();
  cached_row_ = -1;
  // For "a,b\n1,2\n" the starts are 0 and 4; the position then reaches the size, 8, and the loop
  // ends, so a final line end adds no empty row.
  std::size_t pos = 0;
  while (pos < text_.size()) {
    line_starts_.push_back(pos);
    std::size_t end = text_.find('\n', pos);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  const bool all_ids = std::all_of(legend_.variables.begin(), legend_.variables.end(),
                                   [](const LegendVariable& v) { return v.kind == KIND_ID; });
  heading_ = !line_starts_.empty() && is_heading_line(line(0), legend_.variables.size(), all_ids);
  heading_cells_.clear();
  if (heading_) {
    // The heading is split at commas whatever the data delimiter is. Its start is erased only
    // afterwards, because line(0) must still mean the heading here.
    split_record(line(0), ',', heading_cells_);
    line_starts_.erase(line_starts_.begin());
  }
  endResetModel();
}

std::string_view DataTableModel::line(int row) const {
  const std::size_t start = line_starts_[static_cast<std::size_t>(row)];
  std::size_t end = text_.find('\n', start);
  if (end == std::string::npos) end = text_.size();
  return std::string_view(text_).substr(start, end - start);
}

// The pointer refers to the row cache: a call for another row, or new text, invalidates it. Null
// covers both a position outside the table and a line with fewer fields than the legend has
// variables.
const Cell* DataTableModel::cell(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0) return nullptr;
  if (row != cached_row_) {
    split_record(line(row), delimiter_, cached_cells_);
    cached_row_ = row;
  }
  if (static_cast<std::size_t>(column) >= cached_cells_.size()) return nullptr;
  return &cached_cells_[static_cast<std::size_t>(column)];
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(line_starts_.size());
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(legend_.variables.size());
}

QString DataTableModel::cell_text(int row, int column) const {
  const Cell* c = cell(row, column);
  return c ? QString::fromUtf8(c->text.data(), static_cast<qsizetype>(c->text.size())) : QString();
}

QString DataTableModel::cell_label(int row, int column) const {
  if (column < 0 || column >= columnCount()) return {};
  const Cell* c = cell(row, column);
  if (!c) return {};
  const std::string* label = category_label(legend_.variables[static_cast<std::size_t>(column)], c->text);
  return label ? QString::fromStdString(*label) : QString();
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return cell_text(index.row(), index.column());
  if (role == Qt::ToolTipRole) {
    QString label = cell_label(index.row(), index.column());
    return label.isEmpty() ? QVariant() : QVariant(label);
  }
  return {};
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // Numbers count data rows, so with a heading line row 1 is the second line of the file.
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  }
  if (section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) {
    return QString::fromStdString(legend_.variables[static_cast<std::size_t>(section)].name);
  }
  // The short name from the file's own heading line, when it has one.
  if (role == Qt::ToolTipRole && heading_ && static_cast<std::size_t>(section) < heading_cells_.size()) {
    const std::string_view s = heading_cells_[static_cast<std::size_t>(section)].text;
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  }
  return {};
}

}  // namespace didovida
