/*
 * Shows the open data sets as a dockable tree, one bold line per data set with its variables
 * beneath, or a hint when there is none. refresh rebuilds the whole tree from data_sets() and
 * carries expansion and current line over by name. Each line stores its slot and variable index,
 * and clicks and menu actions work from these numbers, looking the data set up again before using
 * it. Opening a variable shows its statistics, opening a data set its data file; settings, saving
 * and closing go out through the callbacks in actions_.
 */
#include "shell/ui/data_sets_panel.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QStackedWidget>
#include <QTreeWidget>

#include "analyses/ui/table_dialog_parts.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "datasets/ui/data_set_files.h"
#include "shell/menu_state.h"

namespace kolm {
namespace {

// The long name last, where it may take what room is left.
enum Column { NUMBER, SHORT_NAME, KIND, VALID, LONG_NAME, COLUMNS };
// The roles are all kept on column 0, whatever column shows the text, so lookups must ask that
// column.
constexpr int SLOT_ROLE = Qt::UserRole;
constexpr int VARIABLE_ROLE = Qt::UserRole + 1;
constexpr int NAME_ROLE = Qt::UserRole + 2;  // data-set lines: the name, to find them again

QString text_of(int n) { return QString::fromUtf8(message(n)); }

QString kind_name(const Variable& v) {
  switch (v.kind) {
    case QUANTITATIVE: return QStringLiteral("QUANTITATIVE");
    case COUNT: return QStringLiteral("COUNT");
    // A categorial variable also shows how many codes it has: three codes give "CATEGORIAL (3)".
    case CATEGORIAL: return QStringLiteral("CATEGORIAL (%1)").arg(v.category_codes.size());
    case ID: return QStringLiteral("ID");
    default: return QString::number(v.kind);
  }
}

// Builds a line without a parent; the caller must add it to a tree or another line, which then
// owns it. The number shown counts from 1, the stored index from 0.
QTreeWidgetItem* variable_line(const Variable& v, int slot, int index) {
  auto* item = new QTreeWidgetItem;
  item->setText(NUMBER, QString::number(index + 1));
  item->setText(SHORT_NAME, QString::fromStdString(v.short_name));
  item->setText(LONG_NAME, QString::fromStdString(v.long_name));
  item->setToolTip(LONG_NAME, QString::fromStdString(v.long_name));
  item->setText(KIND, kind_name(v));
  item->setText(VALID, QString::number(v.n_valid));
  item->setTextAlignment(NUMBER, Qt::AlignRight | Qt::AlignVCenter);
  item->setTextAlignment(VALID, Qt::AlignRight | Qt::AlignVCenter);
  item->setData(0, SLOT_ROLE, slot);
  item->setData(0, VARIABLE_ROLE, index);
  return item;
}

QTreeWidgetItem* data_set_line(const DataSet& set, int slot) {
  auto* item = new QTreeWidgetItem;
  QFont bold = item->font(NUMBER);
  bold.setBold(true);
  item->setFont(NUMBER, bold);
  // The whole heading goes into the number column, which refresh later spans across the line.
  item->setText(NUMBER, QString::fromStdString(format_message(message(1075), set.name.c_str(),
                                                              static_cast<int>(set.n_units), set.n_vars)));
  // The tooltip names the data file, or the parameter file when there is no data path; with
  // neither there is no tooltip.
  const std::string from = !set.data_path.empty() ? set.data_path : set.param_path;
  if (!from.empty()) item->setToolTip(NUMBER, QString::fromStdString(from));
  item->setData(0, SLOT_ROLE, slot);
  // -1 marks a data-set line; open_item, statistics and refresh tell the two sorts of line apart
  // by it.
  item->setData(0, VARIABLE_ROLE, -1);
  for (int k = 0; k < static_cast<int>(set.vars.size()); ++k) {
    item->addChild(variable_line(set.vars[static_cast<size_t>(k)], slot, k));
  }
  return item;
}

}  // namespace

DataSetsPanel::DataSetsPanel(QWidget* parent) : QDockWidget(parent) {
  setObjectName("dataSetsPanel");
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  auto* stack = new QStackedWidget(this);
  tree_ = new QTreeWidget(stack);
  tree_->setObjectName("dataSets");
  tree_->setColumnCount(COLUMNS);
  tree_->setRootIsDecorated(true);
  tree_->setUniformRowHeights(true);
  tree_->setAlternatingRowColors(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  tree_->header()->setStretchLastSection(true);
  empty_ = new QLabel(stack);
  empty_->setObjectName("noDataSet");
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  empty_->setMargin(8);
  stack->addWidget(empty_);
  stack->addWidget(tree_);
  setWidget(stack);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { open_item(item); });
  connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // Enter on a line does what a double click does; the mouse has its own signal.
    if (!tree_->underMouse()) open_item(item);
  });
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { context_menu(at); });
  // Both calls need tree_, empty_ and the stack in place, so they come last.
  show_texts();
  refresh();
}

// Sets the title, headings and hint from the message table. The data-set lines carry message text
// too, but only refresh renews those.
void DataSetsPanel::show_texts() {
  setWindowTitle(text_of(1073));
  const QStringList headings = text_of(1074).split(QLatin1Char('|'));
  // One message holds all the headings, separated by "|"; their order must follow the Column
  // enumeration.
  tree_->setHeaderLabels(headings);
  empty_->setText(text_of(1072));
}

// Without a line the answer is -1, as in variable_of.
int DataSetsPanel::slot_of(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, SLOT_ROLE).toInt() : -1;
}

int DataSetsPanel::variable_of(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, VARIABLE_ROLE).toInt() : -1;
}

void DataSetsPanel::refresh() {
  // Lines are found again by data-set name (slots are reused) and variable index.
  QSet<QString> known;
  // Names seen before are kept apart from the expanded ones, so that a data set the user collapsed
  // is not taken for a new one.
  QSet<QString> expanded;
  QString current_set;
  int current_variable = -1;
  for (int k = 0; k < tree_->topLevelItemCount(); ++k) {
    const QTreeWidgetItem* top = tree_->topLevelItem(k);
    known.insert(top->data(0, NAME_ROLE).toString());
    if (top->isExpanded()) expanded.insert(top->data(0, NAME_ROLE).toString());
  }
  if (const QTreeWidgetItem* current = tree_->currentItem()) {
    // For a variable line the name is on its parent, since only data-set lines carry NAME_ROLE.
    const QTreeWidgetItem* top = current->parent() != nullptr ? current->parent() : current;
    current_set = top->data(0, NAME_ROLE).toString();
    current_variable = variable_of(current);
  }
  // This deletes every line, so from here on only the copied names and numbers may be used.
  tree_->clear();
  const DataSetsState& state = data_sets();
  QTreeWidgetItem* restore = nullptr;
  for (int slot = 0; slot < static_cast<int>(state.open_data_sets.size()); ++slot) {
    const DataSet* set = data_set_at(slot);
    // A slot being filled by the load dialog holds a data set without a cache yet.
    if (set == nullptr || set->cache_name.empty() || set->name.empty()) continue;
    QTreeWidgetItem* top = data_set_line(*set, slot);
    const QString name = QString::fromStdString(set->name);
    // Must be set here, as data_set_line does not do it; without it the next refresh could not
    // recognise the line.
    top->setData(0, NAME_ROLE, name);
    tree_->addTopLevelItem(top);
    top->setFirstColumnSpanned(true);  // only an item in the tree keeps it
    // A data set just opened shows its variables; the others stay as the user left them.
    top->setExpanded(expanded.contains(name) || !known.contains(name));
    if (name == current_set) {
      // If the variable is gone, its data set is selected instead: index 5 with only 4 variables
      // left falls back to the heading line.
      restore = current_variable >= 0 && current_variable < top->childCount() ? top->child(current_variable) : top;
    }
  }
  if (restore != nullptr) tree_->setCurrentItem(restore);
  // The data-set lines span every column: the number column is sized for the numbers alone.
  const QFontMetrics metrics(tree_->font());
  // Variable lines sit two steps in (the decoration, then the indentation).
  tree_->header()->resizeSection(NUMBER, 2 * tree_->indentation() + metrics.horizontalAdvance(QStringLiteral("000")) + 8);
  // Covers the short name, kind and valid count; the long name is left out because the last
  // section stretches.
  for (int c = SHORT_NAME; c < LONG_NAME; ++c) tree_->resizeColumnToContents(c);
  auto* stack = static_cast<QStackedWidget*>(widget());
  stack->setCurrentWidget(tree_->topLevelItemCount() > 0 ? static_cast<QWidget*>(tree_) : empty_);
}

void DataSetsPanel::open_item(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  if (variable_of(item) >= 0) {
    statistics(slot_of(item), variable_of(item));
  } else {
    data_view(slot_of(item));
  }
}

// Shows the distribution of variable v, or of all the data set's variables when v is negative, as
// it is when the menu is opened on a data-set line.
void DataSetsPanel::statistics(int slot, int v) {
  DataSet* set = data_set_at(slot);
  if (set == nullptr) return;
  std::vector<int> variables;
  if (v >= 0) {
    variables.push_back(v);
  } else {
    for (int k = 0; k < set->n_vars; ++k) variables.push_back(k);
  }
  table_dialog::show_distributions(*set, variables, command_state_for(CMD_DISTRIB));
}

void DataSetsPanel::data_view(int slot) {
  // The slot may have been emptied since the line was built; then nothing happens.
  if (data_set_at(slot) != nullptr) show_data_set_file(slot, DataSetFile::Data);
}

void DataSetsPanel::context_menu(const QPoint& at) {
  QTreeWidgetItem* item = tree_->itemAt(at);
  if (item == nullptr) return;
  // Makes the line under the pointer current, so the highlight shows what the menu acts on.
  tree_->setCurrentItem(item);
  // The lines may be rebuilt by what an action does: the action keeps numbers, not the line.
  const int slot = slot_of(item);
  const int variable = variable_of(item);
  QMenu menu(this);
  menu.addAction(text_of(1076), this, [this, slot, variable] { statistics(slot, variable); });
  menu.addAction(text_of(1078), this, [this, slot] { data_view(slot); });
  menu.addAction(text_of(1077), this, [this, slot] {
    // The callbacks are optional: while one is unset, its entry stays in the menu but does
    // nothing.
    if (actions_.settings) actions_.settings(slot);
  });
  menu.addSeparator();
  menu.addAction(text_of(1079), this, [this, slot] {
    if (actions_.save) actions_.save(slot);
  });
  menu.addAction(text_of(1080), this, [this, slot] {
    if (actions_.close) actions_.close(slot);
  });
  // exec returns only when the menu closes, so the local menu outlives the choice. The point is in
  // viewport coordinates, as itemAt expects, and is mapped from there.
  menu.exec(tree_->viewport()->mapToGlobal(at));
}

}  // namespace kolm
