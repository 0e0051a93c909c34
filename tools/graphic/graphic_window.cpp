/*
 * Shows the tree model in a window and keeps it in step with the files on disk.
 * GraphicWindow::load fills model_, which ChartView reads by reference, and the new note then
 * triggers the repaint. Changes to the tree file or its folder reach load through a delay timer,
 * while a request from another run switches the tree file and loads at once. The screen, the PNG
 * picture and the printed page all go through paint_chart with the same model, highlighted level
 * and note.
 */
#include "tools/graphic/graphic_window.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QStatusBar>

#include "platform/named_instance.h"
#include "tools/graphic/chart_painter.h"

namespace graphic {

namespace {
constexpr int RELOAD_DELAY_MS = 400;  // lets the clustering finish writing both files
constexpr int PRINT_WIDTH = 1000;      // the printed chart is laid out at this width, then scaled

QString qtext(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// The view keeps references to the model and the texts, so both must outlive its use. The window
// passes its own members and refills the model in place.
ChartView::ChartView(const TreeModel& model, const Texts& texts, QWidget* parent)
    : QWidget(parent), model_(model), texts_(texts) {
  // Without tracking, Qt reports mouse moves only while a button is held down.
  setMouseTracking(true);
  setMinimumSize(640, 360);
}

void ChartView::set_note(const QString& note) {
  note_ = note;
  update();
}

void ChartView::highlight(int level) {
  // Most moves stay within one level; leaving here avoids a repaint and a signal for each of them.
  if (level == highlighted_) return;
  highlighted_ = level;
  update();
  emit level_hovered(level);
}

void ChartView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_chart(p, QRectF(rect()), model_, texts_, highlighted_, note_);
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  // The layout is worked out again from the current rectangle, so the hit test follows a resized
  // window.
  highlight(level_at(chart_layout(QRectF(rect())), model_, event->position()));
}

void ChartView::leaveEvent(QEvent*) { highlight(-1); }

// The chart, the pointer label and the connections must exist before load(), which uses both
// widgets and therefore comes last.
GraphicWindow::GraphicWindow(const CommandLine& line, QWidget* parent)
    : QMainWindow(parent), line_(line), texts_(line.language) {
  setWindowTitle(QString::fromUtf8(texts_(Text::WindowTitle)));
  chart_ = new ChartView(model_, texts_, this);
  setCentralWidget(chart_);
  pointer_ = new QLabel(this);
  // A permanent widget stays visible while the temporary messages about saving and printing are
  // shown.
  statusBar()->addPermanentWidget(pointer_, 1);
  build_menu();
  connect(chart_, &ChartView::level_hovered, this, &GraphicWindow::show_level);
  reload_timer_.setSingleShot(true);
  reload_timer_.setInterval(RELOAD_DELAY_MS);
  connect(&reload_timer_, &QTimer::timeout, this, &GraphicWindow::load);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &GraphicWindow::files_changed);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &GraphicWindow::files_changed);
  resize(1000, 560);
  load();
}

void GraphicWindow::build_menu() {
  QMenu* file = menuBar()->addMenu(QString::fromUtf8(texts_(Text::FileMenu)));
  QAction* save = file->addAction(QString::fromUtf8(texts_(Text::SavePicture)), this, &GraphicWindow::choose_and_save);
  save->setShortcut(QKeySequence::Save);
  QAction* print = file->addAction(QString::fromUtf8(texts_(Text::Print)), this, &GraphicWindow::print);
  print->setShortcut(QKeySequence::Print);
  QAction* reload = file->addAction(QString::fromUtf8(texts_(Text::Reload)), this, &GraphicWindow::load);
  reload->setShortcut(QKeySequence::Refresh);
  file->addSeparator();
  QAction* quit = file->addAction(QString::fromUtf8(texts_(Text::Quit)), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);
}

void GraphicWindow::load() {
  // The mark is dropped while the old model is still in place, since its index may not exist in
  // the model about to be read.
  chart_->highlight(-1);
  QString note;
  if (line_.tree_file.empty()) {
    model_ = TreeModel();
    note = QString::fromUtf8(texts_(Text::NoTreeFileGiven));
  } else {
    // load_tree_model empties the model before it reads, so a failure leaves an empty chart with a
    // note, not the previous tree.
    switch (load_tree_model(line_.tree_file, model_)) {
      case TreeState::CannotOpen:
        note = qtext(fill(texts_(Text::CannotOpenTree), line_.tree_file));
        break;
      case TreeState::Damaged:
        note = qtext(fill(texts_(Text::DamagedTree), line_.tree_file));
        break;
      case TreeState::Read:
        // Tested first, because with no level stored the state of the levels file does not matter
        // to the user.
        if (model_.levels() == 0) {
          note = QString::fromUtf8(texts_(Text::NoLevels));
        } else if (model_.levels_state == LevelsState::Missing) {
          note = QString::fromUtf8(texts_(Text::LevelsMissing));
        } else if (model_.levels_state == LevelsState::Damaged) {
          note = QString::fromUtf8(texts_(Text::LevelsDamaged));
        } else if (model_.levels_state == LevelsState::Mismatch) {
          note = QString::fromUtf8(texts_(Text::LevelsMismatch));
        }
        break;
    }
    // A file replaced by a new run drops out of the watch: watch it again, and its folder for
    // the moment it reappears.
    const QString tree = QString::fromStdString(line_.tree_file);
    if (QFileInfo::exists(tree) && !watcher_.files().contains(tree)) watcher_.addPath(tree);
    const QString folder = QFileInfo(tree).absolutePath();
    // A folder is added only when none is watched; request_changed empties the list so that the
    // folder of a new tree gets in.
    if (watcher_.directories().isEmpty() && QFileInfo(folder).isDir()) watcher_.addPath(folder);
  }
  // set_note asks for a repaint even when the note is unchanged, and this is what brings the new
  // model onto the screen.
  chart_->set_note(note);
  show_level(-1);
}

// Each change starts the wait over, so a burst of changes gives one reload: signals at 0, 100 and
// 300 ms lead to a single load at about 700 ms.
void GraphicWindow::files_changed() { reload_timer_.start(); }

// Only sets up the watch; a request is read when a change is reported. Each call connects the
// signals again, so one call per window is enough.
void GraphicWindow::follow_requests(const std::string& instance_name) {
  instance_name_ = instance_name;
  const std::string request = kolm::instance_request_path(instance_name);
  if (request.empty()) return;
  // The request is replaced whole (a rename), so its folder is watched as well.
  connect(&request_watcher_, &QFileSystemWatcher::fileChanged, this, &GraphicWindow::request_changed);
  connect(&request_watcher_, &QFileSystemWatcher::directoryChanged, this, &GraphicWindow::request_changed);
  request_watcher_.addPath(QFileInfo(QString::fromStdString(request)).absolutePath());
  if (QFileInfo::exists(QString::fromStdString(request))) request_watcher_.addPath(QString::fromStdString(request));
}

void GraphicWindow::request_changed() {
  const std::string request = kolm::instance_request_path(instance_name_);
  const QString request_file = QString::fromStdString(request);
  // A file replaced by a rename is no longer watched under its path, so it is added again at each
  // change.
  if (QFileInfo::exists(request_file) && !request_watcher_.files().contains(request_file))
    request_watcher_.addPath(request_file);
  const std::string tree = kolm::read_instance_request(instance_name_);
  // An empty request changes nothing, and the tree already shown is followed by watcher_ anyway.
  if (tree.empty() || tree == line_.tree_file) return;
  // Another run asked: its tree (and the levels file beside it) from now on.
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  // With both lists empty, load() below registers the new tree file and its folder.
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  line_.tree_file = tree;
  load();
}

void GraphicWindow::show_level(int level) {
  // Covers -1 for no level as well as an index beyond the levels of the present model.
  if (level < 0 || level >= model_.levels()) {
    pointer_->clear();
    return;
  }
  // A level neither file numbers shows "?" rather than a wrong number.
  const int classes = model_.classes[static_cast<size_t>(level)];
  std::string text = texts_(Text::PointerLevel);
  const size_t at = text.find("%d");
  // The count is put in by hand because it may be "?", which the numeric fill cannot write. With
  // 12 classes and a share of 0.8 the English text becomes "Classes: 12   share of inertia:
  // 0.800000".
  if (at != std::string::npos) text.replace(at, 2, classes > 0 ? std::to_string(classes) : std::string("?"));
  pointer_->setText(qtext(fill(text, QString::number(model_.shares[static_cast<size_t>(level)], 'f', 6).toStdString())));
}

QImage GraphicWindow::picture(QSize size) const {
  if (size.isEmpty()) size = chart_->size();
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  paint_chart(p, QRectF(QPointF(0, 0), QSizeF(size)), model_, texts_, chart_->highlighted(), chart_->note());
  // Painting must be finished before the image is handed back, as p itself is destroyed only after
  // the return value has been formed.
  p.end();
  return image;
}

bool GraphicWindow::save_picture(const QString& path) const { return picture().save(path, "PNG"); }

bool GraphicWindow::print_on(QPrinter& printer) const {
  QPainter p;
  // Beginning fails when the printer cannot be started, for example when its output file cannot be
  // written.
  if (!p.begin(&printer)) return false;
  // Laid out at a screen-like width and scaled to the page, keeping the window's proportions.
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  // The inner max prevents a division by zero, and 0.56 stands in for a view without height.
  const double aspect = chart_->height() > 0 ? double(chart_->height()) / std::max(1, chart_->width()) : 0.56;
  const QSizeF logical(PRINT_WIDTH, PRINT_WIDTH * aspect);
  // The smaller ratio keeps the whole chart on the page. A view of 1000 x 500 gives a logical size
  // of 1000 x 500; on a page of 3000 x 2000 pixels the ratios are 3 and 4, so it prints at 3000 x
  // 1500.
  const double scale = std::min(page.width() / logical.width(), page.height() / logical.height());
  p.scale(scale, scale);
  paint_chart(p, QRectF(QPointF(0, 0), logical), model_, texts_, chart_->highlighted(), chart_->note());
  return p.end();
}

void GraphicWindow::choose_and_save() {
  QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8(texts_(Text::SavePictureTitle)), QString(),
                                              QString::fromUtf8(texts_(Text::PictureFiles)) + " (*.png)");
  if (path.isEmpty()) return;
  // The suffix is added when the typed name lacks it; "tree.PNG" stays as it is.
  if (!path.endsWith(".png", Qt::CaseInsensitive)) path += ".png";
  const std::string name = path.toStdString();
  statusBar()->showMessage(qtext(fill(texts_(save_picture(path) ? Text::Saved : Text::CannotSave), name)), 5000);
}

void GraphicWindow::print() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  statusBar()->showMessage(QString::fromUtf8(texts_(print_on(printer) ? Text::Printed : Text::CannotPrint)), 5000);
}

}  // namespace graphic
