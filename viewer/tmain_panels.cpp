// The side panel and the floating panels of the form, placed by coordinates as on the form.
#include <QButtonGroup>
#include <QVBoxLayout>

#include "viewer/tmain.h"

namespace ventrik {
namespace {
// Builds the controls of the main window at fixed coordinates and connects their signals to the
// handlers of TMain. Both build methods create widgets through make, which names and places them,
// and store them in the members that the rest of the class uses; the Qt parent owns each one. The
// side panel is a fixed column beside the plot, while the floating panels start hidden and are
// shown when needed. The central widget must exist and W_ must be set before the side panel is
// built.
template <typename T>
T* make(QWidget* parent, const char* name, int x, int y, int w, int h) {
  T* widget = new T(parent);
  widget->setObjectName(name);
  widget->setGeometry(x, y, w, h);
  return widget;
}

// The frame starts at 0, 0 and hidden; its place is chosen when it is shown, as open_plane does
// for Progress. It fills its own background so that what lies beneath does not show through.
QFrame* floating(QWidget* parent, const char* name, int w, int h) {
  auto* frame = make<QFrame>(parent, name, 0, 0, w, h);
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setAutoFillBackground(true);
  frame->hide();
  return frame;
}
}  // namespace

// Builds the column from top to bottom, then makes the connections, and last the help table, which
// needs the finished widgets as keys.
void TMain::build_side_panel() {
  QWidget* central = centralWidget();
  Panel1 = make<QFrame>(central, "Panel1", W_ + 50, 20, 150, 560);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  QFrame* p = Panel1;
  LABElemVisualizz = make<QLabel>(p, "LABElemVisualizz", 4, 4, 142, 16);
  DrawPolylineeCheck = make<QCheckBox>(p, "DrawPolylineeCheck", 4, 22, 142, 18);
  DrawPolylineeCheck->setChecked(true);
  RG1 = make<QGroupBox>(p, "RG1", 4, 42, 142, 130);
  // fill_axis_lists adds its radio buttons through group->layout() without a null test, so both
  // groups need their layout from the start.
  new QVBoxLayout(RG1);
  BRedraw = make<QPushButton>(p, "BRedraw", 4, 174, 142, 22);
  RG2 = make<QGroupBox>(p, "RG2", 4, 198, 142, 130);
  new QVBoxLayout(RG2);
  // Each row holds the addresses of the member pointers, so the loop below can create the widgets
  // and store them in the members.
  struct Row {
    QLabel** label;
    const char* label_name;
    QLineEdit** edit;
    const char* edit_name;
    QCheckBox** check;
    const char* check_name;
  };
  // Variables stand above objects on the panel, whereas the edit numbers follow the group order:
  // Edit1 and Edit2 count objects, Edit3 and Edit4 variables. Keep each edit paired with its own
  // group, since open_plane fills them by that order.
  const Row rows[] = {{&LABVarAttive, "LABVarAttive", &Edit3, "Edit3", &CheckVarAtt, "CheckVarAtt"},
                      {&LABVarSupp, "LABVarSupp", &Edit4, "Edit4", &CheckVarSupp, "CheckVarSupp"},
                      {&LABOggAtt, "LABOggAtt", &Edit1, "Edit1", &CheckOggAtt, "CheckOggAtt"},
                      {&LABOggSupp, "LABOggSupp", &Edit2, "Edit2", &CheckOggSupp, "CheckOggSupp"}};
  // Four rows of 40 start at 332, 372, 412 and 452, so the names row begins at 492, the grid row
  // at 514 and the inertia row at 538. That last row ends at 558, just inside the panel's height
  // of 560, so another row needs a taller panel.
  int y = 332;
  for (const Row& row : rows) {
    *row.label = make<QLabel>(p, row.label_name, 4, y, 142, 16);
    *row.edit = make<QLineEdit>(p, row.edit_name, 4, y + 16, 60, 20);
    (*row.edit)->setReadOnly(true);
    *row.check = make<QCheckBox>(p, row.check_name, 70, y + 16, 76, 20);
    (*row.check)->setChecked(true);
    y += 40;
  }
  LABNomi = make<QLabel>(p, "LABNomi", 4, y, 60, 20);
  CheckNomi = make<QCheckBox>(p, "CheckNomi", 70, y, 76, 20);
  y += 22;
  LABGriglia = make<QLabel>(p, "LABGriglia", 4, y, 60, 20);
  CheckGriglia = make<QCheckBox>(p, "CheckGriglia", 70, y, 76, 20);
  y += 24;
  LABInerzia = make<QLabel>(p, "LABInerzia", 4, y, 44, 20);
  LABInerzia->setText("IN min.");
  Inerzia = make<QLineEdit>(p, "Inerzia", 48, y, 40, 20);
  UpDown1 = make<QSpinBox>(p, "UpDown1", 88, y, 18, 20);
  // These limits hold for the arrows alone; a number typed into Inerzia is not held to them.
  UpDown1->setRange(0, 999);
  UpDown1->setSingleStep(25);
  UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  Go = make<QPushButton>(p, "Go", 108, y, 38, 20);
  Go->setText("Go");

  // clicked comes from the user's action and not from setChecked, so open_plane can preset the
  // boxes without starting a redraw for each.
  connect(DrawPolylineeCheck, &QCheckBox::clicked, this, [this] { DrawPolylineeCheckClick(); });
  connect(BRedraw, &QPushButton::clicked, this, [this] { BRedrawClick(); });
  connect(CheckVarAtt, &QCheckBox::clicked, this, [this] { CheckVarAttClick(); });
  connect(CheckVarSupp, &QCheckBox::clicked, this, [this] { CheckVarSuppClick(); });
  connect(CheckOggAtt, &QCheckBox::clicked, this, [this] { CheckOggAttClick(); });
  connect(CheckOggSupp, &QCheckBox::clicked, this, [this] { CheckOggSuppClick(); });
  connect(CheckNomi, &QCheckBox::clicked, this, [this] { CheckNomiClick(); });
  connect(CheckGriglia, &QCheckBox::clicked, this, [this] { CheckGrigliaClick(); });
  connect(Go, &QPushButton::clicked, this, [this] { GoClick(); });
  // The copy goes one way: the arrows overwrite the text field, but typing there does not move the
  // spin box. The new minimum takes effect when Go is pressed.
  connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) { Inerzia->setText(QString::number(v)); });

  // Mouse-down help topics of the side panel's controls.
  help_topics_ = {{DrawPolylineeCheck, 2}, {CheckVarAtt, 29}, {CheckVarSupp, 30}, {Edit4, 30},
                  {CheckOggAtt, 31},       {Edit1, 31},       {CheckOggSupp, 32}, {Edit2, 32},
                  {Inerzia, 36},           {UpDown1, 36},     {CheckNomi, 37},    {CheckGriglia, 38}};
  // eventFilter looks up the topic by the same widget pointer, so a control needs both its table
  // entry and this filter. RG1, RG2, BRedraw and Go are not in the table; their click handlers
  // test help mode themselves.
  for (const auto& [widget, topic] : help_topics_) widget->installEventFilter(this);
}

// Children are placed relative to their own panel, so a panel can be moved without touching them.
// Connections come after the widgets they use, because the member pointers are set by the make
// calls.
void TMain::build_floating_panels() {
  QWidget* c = centralWidget();
  Progress = floating(c, "Progress", 260, 60);
  TipoOgg = make<QLabel>(Progress, "TipoOgg", 8, 6, 244, 18);
  PB1 = make<QProgressBar>(Progress, "PB1", 8, 30, 244, 20);

  // Rows are 18 apart. The three X rows start at 56, 74 and 92 and the three Y rows at 110, 128
  // and 146, so the last ends at 162 within the height of 176.
  Dati = floating(c, "Dati", 190, 176);
  LTDati = make<QLabel>(Dati, "LTDati", 6, 2, 178, 16);
  LDatiNome = make<QLabel>(Dati, "LDatiNome", 6, 20, 50, 16);
  NomeOgg = make<QLabel>(Dati, "NomeOgg", 60, 20, 124, 16);
  LDatiTipo = make<QLabel>(Dati, "LDatiTipo", 6, 38, 50, 16);
  LDatiTipoOgg = make<QLabel>(Dati, "LDatiTipoOgg", 60, 38, 124, 16);
  LDatiAssiX = make<QLabel>(Dati, "LDatiAssiX", 6, 56, 50, 16);
  Label23 = make<QLabel>(Dati, "Label23", 60, 56, 60, 16);
  Coord1 = make<QLabel>(Dati, "Coord1", 122, 56, 62, 16);
  LDatiCR1 = make<QLabel>(Dati, "LDatiCR1", 6, 74, 116, 16);
  In_Rel1 = make<QLabel>(Dati, "In_Rel1", 122, 74, 62, 16);
  LDatiCA1 = make<QLabel>(Dati, "LDatiCA1", 6, 92, 116, 16);
  In_Ass1 = make<QLabel>(Dati, "In_Ass1", 122, 92, 62, 16);
  LDatiAssiY = make<QLabel>(Dati, "LDatiAssiY", 6, 110, 50, 16);
  Label25 = make<QLabel>(Dati, "Label25", 60, 110, 60, 16);
  Coord2 = make<QLabel>(Dati, "Coord2", 122, 110, 62, 16);
  LDatiCR2 = make<QLabel>(Dati, "LDatiCR2", 6, 128, 116, 16);
  In_Rel2 = make<QLabel>(Dati, "In_Rel2", 122, 128, 62, 16);
  LDatiCA2 = make<QLabel>(Dati, "LDatiCA2", 6, 146, 116, 16);
  In_Ass2 = make<QLabel>(Dati, "In_Ass2", 122, 146, 62, 16);
  // The button overlaps the right end of the title label. Being created later, it lies on top and
  // receives the clicks there.
  OK1 = make<QPushButton>(Dati, "OK1", 150, 2, 36, 18);
  OK1->setText("OK");

  CercaPanel = floating(c, "CercaPanel", 250, 220);
  LTPanCerca = make<QLabel>(CercaPanel, "LTPanCerca", 6, 2, 238, 16);
  // The order is that of the groups, as in fill_search_lists: active objects, supplementary
  // objects, active variables, supplementary variables. The label numbers do not follow it, as
  // L2PanCerca belongs to CBox1.
  const std::tuple<QLabel**, const char*, QComboBox**, const char*> lists[] = {
      {&L2PanCerca, "L2PanCerca", &CBox1, "CBox1"},
      {&L1PanCerca, "L1PanCerca", &CB2, "CB2"},
      {&L3PanCerca, "L3PanCerca", &CB3, "CB3"},
      {&L4PanCerca, "L4PanCerca", &CB4, "CB4"}};
  // Each pair takes 42, so the lists start at 20, 62, 104 and 146 and the OK button at 188, ending
  // at 210 within the height of 220.
  int y = 20;
  for (const auto& [label, label_name, combo, combo_name] : lists) {
    *label = make<QLabel>(CercaPanel, label_name, 6, y, 238, 16);
    *combo = make<QComboBox>(CercaPanel, combo_name, 6, y + 16, 238, 22);
    y += 42;
  }
  EsciCerca = make<QPushButton>(CercaPanel, "EsciCerca", 190, y, 54, 22);
  EsciCerca->setText("OK");
  // activated is sent when the user picks an entry, even the one already selected. Filling,
  // clearing or resetting the lists from code does not send it, so loading a plane starts no
  // search.
  connect(CBox1, &QComboBox::activated, this, [this](int i) { CBox1Change(i); });
  connect(CB2, &QComboBox::activated, this, [this](int i) { CB2Change(i); });
  connect(CB3, &QComboBox::activated, this, [this](int i) { CB3Change(i); });
  connect(CB4, &QComboBox::activated, this, [this](int i) { CB4Change(i); });
  connect(EsciCerca, &QPushButton::clicked, this, [this] { EsciCercaClick(); });
  connect(OK1, &QPushButton::clicked, this, [this] { OK1Click(); });

  // The class boxes are added later by create_class_boxes. Its twelfth row starts at 30 + 18 * 11
  // = 228 and ends at 246, just above these buttons at 250, so the rows per column and the button
  // position must change together. The width of 440 is also the least that method resizes to.
  PanClassi3 = floating(c, "PanClassi3", 440, 280);
  LTPanClassi3 = make<QLabel>(PanClassi3, "LTPanClassi3", 6, 4, 200, 18);
  DrawClassi3 = make<QPushButton>(PanClassi3, "DrawClassi3", 20, 250, 80, 22);
  DrawClassi3->setText("Draw");
  SelectAll = make<QPushButton>(PanClassi3, "SelectAll", 110, 250, 100, 22);
  SelectAll->setText("Select ALL");
  DeSelectAll = make<QPushButton>(PanClassi3, "DeSelectAll", 220, 250, 100, 22);
  DeSelectAll->setText("De-select ALL");
  connect(DrawClassi3, &QPushButton::clicked, this, [this] { DrawClassi3Click(); });
  connect(SelectAll, &QPushButton::clicked, this, [this] { SelectAllClick(); });
  connect(DeSelectAll, &QPushButton::clicked, this, [this] { DeSelectAllClick(); });

  PolyPanel = floating(c, "PolyPanel", 180, 64);
  // The title is kept in a local variable because no other code here needs it; PolyPanel owns the
  // label.
  auto* poly_title = make<QLabel>(PolyPanel, "LTPolyPanel", 6, 2, 168, 16);
  poly_title->setText("Polyline");
  BTPolyPanelChiudi = make<QPushButton>(PolyPanel, "BTPolyPanelChiudi", 6, 24, 80, 24);
  BTPolyPanelQuit = make<QPushButton>(PolyPanel, "BTPolyPanelQuit", 94, 24, 80, 24);
  connect(BTPolyPanelChiudi, &QPushButton::clicked, this, [this] { BChiudiClick(); });
  connect(BTPolyPanelQuit, &QPushButton::clicked, this, [this] { BTPolyPanelQuitClick(); });

  // The title and the date and time boxes are read when the print job is made, so they can be
  // changed until then. After a successful print the boxes are cleared and the title is set to a
  // single space.
  PanStampa = floating(c, "PanStampa", 280, 190);
  LTPanStampa = make<QLabel>(PanStampa, "LTPanStampa", 6, 2, 268, 16);
  L1PanStampa = make<QLabel>(PanStampa, "L1PanStampa", 6, 22, 268, 16);
  Titolo = make<QLineEdit>(PanStampa, "Titolo", 6, 40, 268, 22);
  L2PanStampa = make<QLabel>(PanStampa, "L2PanStampa", 6, 66, 268, 16);
  CKDataPanStampa = make<QCheckBox>(PanStampa, "CKDataPanStampa", 6, 84, 268, 18);
  CKOraPanStampa = make<QCheckBox>(PanStampa, "CKOraPanStampa", 6, 104, 268, 18);
  CKFilePanStampa = make<QCheckBox>(PanStampa, "CKFilePanStampa", 6, 124, 268, 18);
  BTStampaPanStampa = make<QPushButton>(PanStampa, "BTStampaPanStampa", 6, 156, 84, 24);
  BTStampantePanStampa = make<QPushButton>(PanStampa, "BTStampantePanStampa", 96, 156, 84, 24);
  BTEsciPanStampa = make<QPushButton>(PanStampa, "BTEsciPanStampa", 186, 156, 84, 24);
  connect(BTStampaPanStampa, &QPushButton::clicked, this, [this] { BTStampaPanStampaClick(); });
  connect(BTStampantePanStampa, &QPushButton::clicked, this, [this] { BTStampantePanStampaClick(); });
  connect(BTEsciPanStampa, &QPushButton::clicked, this, [this] { BTEsciPanStampaClick(); });

  // The list ends at 266 and the button runs from 270 to 294, which fills the panel's height of
  // 300.
  PanLabSalt = floating(c, "PanLabSalt", 240, 300);
  LTPanLabSalt = make<QLabel>(PanLabSalt, "LTPanLabSalt", 6, 2, 228, 16);
  LBLabelSaltate = make<QListWidget>(PanLabSalt, "LBLabelSaltate", 6, 20, 228, 246);
  BTEsciPanLabSalt = make<QPushButton>(PanLabSalt, "BTEsciPanLabSalt", 180, 270, 54, 24);
  BTEsciPanLabSalt->setText("OK");
  connect(BTEsciPanLabSalt, &QPushButton::clicked, this, [this] { BTEsciPanLabSaltClick(); });
}

}  // namespace ventrik
