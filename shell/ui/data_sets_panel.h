#pragma once
// The side panel of the main window that lists the open data sets, each with its units and its
// variables (number, short name, long name, kind, valid values). A double click shows a
// variable's statistics or a data set's data view; the context menu offers statistics, variable
// settings, the data view, saving and closing. The main window refreshes it after every command.

#include <QDockWidget>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

namespace kolm {

class DataSetsPanel : public QDockWidget {
 public:
  // What the panel's menu asks of the main window for a data set slot.
  struct Actions {
    std::function<void(int slot)> settings;  // the variable settings dialog on that data set
    std::function<void(int slot)> save;      // the save dialog on that data set
    std::function<void(int slot)> close;     // the close dialog on that data set
  };

  explicit DataSetsPanel(QWidget* parent);
  void set_actions(Actions actions) { actions_ = std::move(actions); }

  // Lists the open data sets again, keeping which ones were expanded and the current line.
  void refresh();
  // The captions in the language of the message table.
  void show_texts();

  QTreeWidget* tree() const { return tree_; }
  // The slot of a data-set line, or of the data set of a variable line; -1 for none.
  static int slot_of(const QTreeWidgetItem* item);
  // The variable index of a variable line, -1 for a data-set line.
  static int variable_of(const QTreeWidgetItem* item);

  // What a double click does: statistics of a variable, the data view of a data set.
  void open_item(QTreeWidgetItem* item);
  // Statistics and distributions of a variable, or of every variable when variable is -1; the
  // data view of a data set.
  void statistics(int slot, int variable);
  void data_view(int slot);

 private:
  void context_menu(const QPoint& at);

  QTreeWidget* tree_ = nullptr;
  QLabel* empty_ = nullptr;
  Actions actions_;
};

}  // namespace kolm
