// Start-up, loading and closing a plane, the axis choice and the display switches.
#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>

#include "platform/input_file.h"
#include "viewer/tmain.h"
#include "viewer/viewer_ui.h"

namespace ventrik {
namespace {
// Brings the main window up, loads a plane into it and empties it again, and handles the axis
// choice, the display switches and help mode. FormCreate loads the strings and may pass a
// command-line file to open_plane, which the menu handler also calls. open_plane first clears what
// the former plane left, reads the new one into model_, rebuilds cache_ from it, and then fills
// the axis, class and search controls. Later clicks mostly store a value in switches_ and call
// Refresh to redraw; in help mode many of them show a topic instead.
std::vector<QRadioButton*> radios(QGroupBox* group) {
  // The buttons come back in the order they were added to the group, so position k is factor k.
  // The copy in a vector lets close_steps delete buttons while looping.
  const QList<QRadioButton*> found = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
  return std::vector<QRadioButton*>(found.begin(), found.end());
}
}  // namespace

// A false result means start-up cannot go on: either the strings did not load or the command-line
// file could not be opened. A file that opens but fails while being read is reported by open_plane
// and still gives true.
bool TMain::FormCreate() {
  command_line_ = parse_command_line(options_.args);
  // The override has to come before the strings are loaded, because their path is built from
  // program_dir.
  if (!options_.program_dir.empty()) command_line_.program_dir = options_.program_dir;
  std::string error;
  if (!strings_.load(strings_file_path(command_line_.program_dir), command_line_.language, error)) {
    // This text is fixed in the code because the message table it would otherwise come from has
    // just failed to load.
    warn(error + "\nCannot continue.", "KOLMEN initialization error!");
    return false;
  }
  set_captions();
  if (!command_line_.plane_file.empty()) {
    if (!open_plane(&command_line_.plane_file)) return false;
  } else {
    setWindowTitle(QString::fromStdString(format_with(msg(43), msg(68))));
  }
  return true;
}

void TMain::FormShow() {
  showMaximized();
  Inerzia->setText(QString::number(switches_.min_inertia));
  Refresh();
}

// Handlers call this first and return when it gives true, so a click in help mode shows its topic
// and changes nothing else.
bool TMain::in_help(int topic) {
  if (!help_mode_) return false;
  kolm::ui().show_help(help_path(), topic);
  return true;
}

// A checkable button has already flipped by the time its click arrives, so it is flipped back
// before the topic is shown.
bool TMain::in_help_toggle(QToolButton* button, int topic) {
  if (!help_mode_) return false;
  button->setChecked(!button->isChecked());  // the click only asked for help
  kolm::ui().show_help(help_path(), topic);
  return true;
}

void TMain::Apri1Click() {
  if (in_help(4)) return;
  open_plane(nullptr);
}

// A null path means the user is asked for a file. False is returned just when a command-line file
// cannot be opened; a cancelled choice, an unreadable chosen file and a failed read all give true
// and leave the window running.
bool TMain::open_plane(const std::string* command_line_path) {
  DisattStati();
  // Help mode must be off before the axis lists are filled: fill_axis_lists calls RG1Click and
  // RG2Click, which in help mode would show a topic and leave the factors unset.
  DisattHelp();
  set_status(4, " ");
  set_status(5, " ");
  switches_.names_shown = false;
  // The former plane is closed before the chooser appears, so cancelling leaves the window empty.
  // The first open has nothing to close.
  if (opened_once_) close_steps();
  opened_once_ = true;

  std::string path;
  if (command_line_path != nullptr) {
    path = *command_line_path;
  } else {
    kolm::FileChooserRequest request;
    request.filters = {{ventrik::format_with(msg(142), "VNT"), "*.vnt"}};
    request.default_extension = "vnt";
    request.mode = kolm::FileChooserMode::Open;
    std::vector<std::string> chosen;
    if (!kolm::ui().choose_file(request, chosen) || chosen.empty()) return true;
    path = chosen.front();
  }
  // Only a regular file: a FIFO would hold the viewer before any window, a device never ends.
  kolm::InputOpen opened = kolm::InputOpen::CannotOpen;
  std::FILE* file = kolm::open_input_file(path, opened);
  if (file == nullptr) {
    if (command_line_path != nullptr) {
      plain(format_with(msg(34), path));
      return false;
    }
    warn(format_with(msg(34), path), msg(111));
    return true;
  }
  setWindowTitle(QString::fromStdString(format_with(msg(43), path)));

  static const char* const titles[GROUP_COUNT] = {"Oggetti ATTIVI", "Oggetti SUPPLEMENTARI", "Variabili ATTIVE",
                                                  "Variabili SUPPLEMENTARI"};
  place_panel(Progress, (W_ - Progress->width()) / 2, (H_ - Progress->height()) / 2);
  int shown_group = -1;
  kolm::PlaneContents contents;
  const kolm::PlaneReadResult read = kolm::read_plane_stream(
      file, path, contents, [&](int group, int64_t done, int64_t announced) {
        // The range is reset once per group, when the reader moves on to the next one. Counts are
        // 64-bit while the bar takes int, hence the cap at INT32_MAX.
        if (group != shown_group) {
          shown_group = group;
          TipoOgg->setText(titles[group]);
          PB1->setRange(0, static_cast<int>(std::min<int64_t>(announced, INT32_MAX)));
        }
        // The bar moves on each 1024th item and on the last one: 5000 items give steps at 1024,
        // 2048, 3072, 4096 and 5000.
        if (done % 1024 == 0 || done == announced) PB1->setValue(static_cast<int>(std::min<int64_t>(done, INT32_MAX)));
      });
  std::fclose(file);
  Progress->hide();
  if (!read.ok) {
    warn(read.error, msg(111));
    Refresh();
    return true;
  }
  // The contents are moved out, so from here on the plane is read through model_. The cache
  // follows at once because fill_search_lists takes its names from it.
  model_.load(std::move(contents));
  cache_.rebuild(model_);
  QLineEdit* counts[GROUP_COUNT] = {Edit1, Edit2, Edit3, Edit4};
  for (int g = 0; g < GROUP_COUNT; ++g) counts[g]->setText(QString::number(model_.groups[static_cast<size_t>(g)].count()));
  fill_axis_lists();
  if (model_.has_classes) {
    TB_Classi->setEnabled(true);
    create_class_boxes();
  }
  fill_search_lists();
  switches_.names_shown = true;
  set_check(CheckNomi, true);
  const int64_t active = model_.groups[kolm::ACTIVE_OBJECTS].count();
  const int64_t supplementary = model_.groups[kolm::SUPPLEMENTARY_OBJECTS].count();
  // Object groups of LARGE_GROUP_LIMIT items or more start hidden, while variables start shown
  // whatever their number. The supplementary objects' box also stays clear when that group is
  // empty.
  switches_.group_shown = {active < LARGE_GROUP_LIMIT, supplementary < LARGE_GROUP_LIMIT, true, true};
  set_check(CheckOggAtt, active < LARGE_GROUP_LIMIT);
  set_check(CheckOggSupp, supplementary >= 1 && supplementary < LARGE_GROUP_LIMIT);
  set_check(CheckVarAtt, true);
  set_check(CheckVarSupp, true);
  ZoomExtens2();
  Refresh();
  return true;
}

void TMain::fill_axis_lists() {
  for (QGroupBox* group : {RG1, RG2}) {
    auto* layout = group->layout();
    for (int k = 0; k < model_.factor_count; ++k) {
      char pct[32];
      // The share is printed with two decimals, so a first factor with 41.5 reads ". 1 : 41.50 %"
      // after its caption.
      std::snprintf(pct, sizeof pct, "%2.2f", static_cast<double>(model_.inertia_pct[static_cast<size_t>(k)]));
      auto* radio = new QRadioButton(qmsg(122) + QString(". %1 : %2 %").arg(k + 1).arg(pct), group);
      radio->setObjectName(QString("%1_%2").arg(group->objectName()).arg(k));
      layout->addWidget(radio);
      connect(radio, &QRadioButton::clicked, this, [this, group, k] {
        if (group == RG1) {
          RG1Click(k);
        } else {
          RG2Click(k);
        }
      });
    }
  }
  const std::vector<QRadioButton*> xs = radios(RG1), ys = radios(RG2);
  // setChecked does not emit clicked, so the handler is called by hand to store the factor and
  // write its status text.
  if (!xs.empty()) {
    xs[0]->setChecked(true);
    RG1Click(0);
  }
  // With a single factor the Y axis stays on factor 1.
  const size_t y_index = ys.size() > 1 ? 1 : 0;
  if (!ys.empty()) {
    ys[y_index]->setChecked(true);
    RG2Click(static_cast<int>(y_index));
  }
  fit_side_panel();
}

// Boxes are numbered from 1 with two digits at least, as in "Chk03", and fill the panel column by
// column. Box 14 is the second of the second column, at x 20 + 80 = 100 and y 30 + 18 = 48.
void TMain::create_class_boxes() {
  const int boxes = std::min(model_.class_count, MAX_CLASS_BOXES);
  for (int j = 1; j <= boxes; ++j) {
    const QString number = j < 10 ? QString("0%1").arg(j) : QString::number(j);
    auto* box = new QCheckBox("Class" + number, PanClassi3);
    box->setObjectName("Chk" + number);
    // Twelve boxes a column; columns go on to the right.
    box->setGeometry(20 + 80 * ((j - 1) / 12), 30 + 18 * ((j - 1) % 12), 78, 18);
    box->setChecked(true);
    box->show();
  }
  // Adding 11 rounds the column count up: 30 boxes make 3 columns and need 280, so the width stays
  // 440, while 6 columns would widen it to 520.
  PanClassi3->resize(std::max(440, 20 + 80 * ((boxes + 11) / 12) + 20), PanClassi3->height());
}

void TMain::fill_search_lists() {
  QComboBox* lists[GROUP_COUNT] = {CBox1, CB2, CB3, CB4};
  for (int g = 0; g < GROUP_COUNT; ++g) {
    const int64_t count = model_.groups[static_cast<size_t>(g)].count();
    const bool object = g == kolm::ACTIVE_OBJECTS || g == kolm::SUPPLEMENTARY_OBJECTS;
    // Large object groups are left out of the search lists, so their combo boxes stay empty;
    // variables are listed in full.
    if (object && count >= LARGE_GROUP_LIMIT) continue;
    QStringList names;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) names << cache_.name(g, i);
    lists[g]->addItems(names);
    // A combo box selects its first item when filled from empty; -1 takes that selection away.
    lists[g]->setCurrentIndex(-1);
  }
}

// Sets a box from code without its signals. The former blocking state is put back, so a caller
// that had already blocked them keeps them blocked.
void TMain::set_check(QCheckBox* box, bool on) {
  const bool blocked = box->blockSignals(true);
  box->setChecked(on);
  box->blockSignals(blocked);
}

// Returns the window to its state without a plane. The model, cache and records are emptied before
// the final Refresh, so that redraw finds nothing of the old plane. Axis buttons and class boxes
// are created anew by each load and must be deleted here, or the next load would add a second set.
void TMain::close_steps() {
  DisattStati();
  DisattHelp();
  model_.clear();
  cache_.rebuild(model_);
  records_.clear();
  set_status(4, " ");
  set_status(5, " ");
  for (QGroupBox* group : {RG1, RG2}) {
    for (QRadioButton* radio : radios(group)) delete radio;
  }
  for (QComboBox* list : {CBox1, CB2, CB3, CB4}) list->clear();
  TB_Classi->setEnabled(false);
  polylines_.clear_points();
  for (QCheckBox* box : PanClassi3->findChildren<QCheckBox*>()) {
    // The "Chk" prefix given by create_class_boxes picks out the per-class boxes.
    if (box->objectName().startsWith("Chk")) delete box;
  }
  for (QLineEdit* count : {Edit1, Edit2, Edit3, Edit4}) count->clear();
  view_ = View{10, W_ / 2, H_ / 2};
  marker_pending_ = false;
  Refresh();
}

void TMain::TB_ChiudiClick() {
  if (in_help(5)) return;
  close_steps();
}

void TMain::Esci1Click() {
  if (in_help(6)) return;
  close();
}

void TMain::closeEvent(QCloseEvent* event) {
  model_.clear();
  event->accept();
}

// Stores the factor counted from 0 and shows it counted from 1: index 2 is written as 3 in status
// cell 0. The picture keeps its old axes until a redraw.
void TMain::RG1Click(int index) {
  if (in_help(27)) return;
  switches_.x_factor = std::clamp(index, 0, kolm::PLANE_MAX_FACTORS - 1);
  set_status(0, qmsg(121) + QString::number(switches_.x_factor + 1));
}

void TMain::RG2Click(int index) {
  if (in_help(28)) return;
  switches_.y_factor = std::clamp(index, 0, kolm::PLANE_MAX_FACTORS - 1);
  set_status(1, qmsg(123) + QString::number(switches_.y_factor + 1));
}

void TMain::BRedrawClick() {
  if (in_help(26)) return;
  // The same factor on both axes is refused. The Y button is then set to match the stored factor,
  // without running RG2Click, since setChecked emits no clicked signal.
  if (switches_.x_factor == switches_.y_factor) {
    plain(msg(33));
    const std::vector<QRadioButton*> ys = radios(RG2);
    if (static_cast<size_t>(switches_.x_factor) < ys.size()) ys[static_cast<size_t>(switches_.x_factor)]->setChecked(true);
    return;
  }
  Refresh();
}

// There is no help test here because eventFilter swallows the mouse press on these boxes in help
// mode, so their click does not arise.
void TMain::group_switch(int group, QCheckBox* box) {
  switches_.group_shown[static_cast<size_t>(group)] = box->isChecked();
  Refresh();
}

void TMain::CheckOggAttClick() { group_switch(kolm::ACTIVE_OBJECTS, CheckOggAtt); }
void TMain::CheckOggSuppClick() { group_switch(kolm::SUPPLEMENTARY_OBJECTS, CheckOggSupp); }
void TMain::CheckVarAttClick() { group_switch(kolm::ACTIVE_VARIABLES, CheckVarAtt); }
void TMain::CheckVarSuppClick() { group_switch(kolm::SUPPLEMENTARY_VARIABLES, CheckVarSupp); }

void TMain::CheckNomiClick() {
  switches_.names_shown = CheckNomi->isChecked();
  Refresh();
}

void TMain::CheckGrigliaClick() {
  switches_.grid_shown = CheckGriglia->isChecked();
  Refresh();
}

void TMain::GoClick() {
  if (in_help(36)) return;
  bool ok = false;
  const int value = Inerzia->text().trimmed().toInt(&ok);
  // Text that is not a whole number, an empty field included, is reported and the former minimum
  // stays in force. Spaces around the number are accepted.
  if (!ok) {
    plain(QStringLiteral("'%1' is not a valid integer value.").arg(Inerzia->text()).toStdString());
    return;
  }
  switches_.min_inertia = value;
  Refresh();
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
  if (help_mode_ && event->type() == QEvent::MouseButtonPress) {
    auto it = help_topics_.find(watched);
    if (it != help_topics_.end()) {
      kolm::ui().show_help(help_path(), it->second);
      return true;  // in help mode the press only shows the topic
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMain::About1Click() { kolm::ui().show_help(help_path(), 1); }

// The controls that show the help cursor while help mode is on.
std::vector<QWidget*> TMain::help_cursor_widgets() const {
  return {ToolBar1,    Panel1,       DrawPolylineeCheck, RG1,       RG2, CheckVarAtt, CheckVarSupp,
          CheckOggAtt, CheckOggSupp, CheckNomi,          CheckGriglia, Go, BRedraw};
}

// The button has already changed state when this runs, so unchecked means the user has just left
// help mode.
void TMain::TB_HelpClick() {
  if (!TB_Help->isChecked()) {
    DisattHelp();
    return;
  }
  DisattStati();
  help_mode_ = true;
  for (QWidget* w : help_cursor_widgets()) {
    w->setCursor(Qt::WhatsThisCursor);
  }
  Inerzia->setEnabled(false);
  PaintBox1->setEnabled(false);
  set_status(4, qmsg(72));
}

void TMain::DisattHelp() {
  // With help already off this returns early, which keeps the text in status cell 4 from being
  // overwritten.
  if (!help_mode_ && !TB_Help->isChecked()) return;
  help_mode_ = false;
  set_status(4, "    ");
  TB_Help->setChecked(false);
  for (QWidget* w : help_cursor_widgets()) {
    w->unsetCursor();
  }
  Inerzia->setEnabled(true);
  PaintBox1->setEnabled(true);
}

}  // namespace ventrik
