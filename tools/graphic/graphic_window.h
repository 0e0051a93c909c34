#pragma once
// The tree display's window: the chart, the number of classes under the pointer in the status bar,
// saving the chart as a PNG picture and printing it. The window reads the files again when the
// clustering rewrites them, so that the one running display always shows the last run.

#include <QFileSystemWatcher>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include "tools/graphic/graphic_texts.h"
#include "tools/graphic/tree_model.h"

namespace graphic {

class ChartView : public QWidget {
  Q_OBJECT

 public:
  ChartView(const TreeModel& model, const Texts& texts, QWidget* parent = nullptr);
  void set_note(const QString& note);
  const QString& note() const { return note_; }
  int highlighted() const { return highlighted_; }
  // Marks a level in both panels (-1: none) and tells who listens.
  void highlight(int level);

 signals:
  void level_hovered(int level);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  const TreeModel& model_;
  const Texts& texts_;
  QString note_;
  int highlighted_ = -1;
};

class GraphicWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit GraphicWindow(const CommandLine& line, QWidget* parent = nullptr);

  // Reads the tree file and the levels file again.
  void load();
  // Follows the requests sent to the running display under instance_name: each names the tree
  // file of the run that asked (the main program sends one per Tree button), which is shown.
  void follow_requests(const std::string& instance_name);
  const std::string& tree_file() const { return line_.tree_file; }
  const TreeModel& model() const { return model_; }
  ChartView* chart() { return chart_; }
  QString pointer_text() const { return pointer_->text(); }

  // The chart drawn at a size of its own (the window's when empty).
  QImage picture(QSize size = QSize()) const;
  bool save_picture(const QString& path) const;
  bool print_on(QPrinter& printer) const;

 private:
  void build_menu();
  void show_level(int level);
  void choose_and_save();
  void print();
  void files_changed();
  void request_changed();

  CommandLine line_;
  Texts texts_;
  TreeModel model_;
  ChartView* chart_ = nullptr;
  QLabel* pointer_ = nullptr;
  QFileSystemWatcher watcher_;
  QTimer reload_timer_;
  std::string instance_name_;
  QFileSystemWatcher request_watcher_;
};

}  // namespace graphic
