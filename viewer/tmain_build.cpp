// Building the form: menu, tool bar, rulers and plot area, side panel, floating panels, status bar,
// and the captions and hints taken from the viewer's strings.
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <vector>

#include "viewer/tmain.h"
#include "viewer/viewer_ui.h"

namespace ventrik {

namespace {
// The least plot width and height wherever the size is derived from the screen or the window. A
// size given in StartOptions is not held to it.
constexpr int MIN_PLOT = 200;
// Makes 54. The side panel stands at x = W_ + 50, which is the 30 of the left ruler, the plot and
// a gap of 20, and 4 more pixels stay free on its right.
constexpr int SIDE_EXTRA = 30 + 20 + 4;  // besides the side panel: left ruler, gap, margin
constexpr int FRAME_ROOM = 16;                // the window's borders
constexpr int BARS_ROOM = 150;                // title, menu, tool and status bars, top ruler
constexpr int SIDE_PANEL_HEIGHT = 560;
}  // namespace

// The widget keeps only the address of the form's image. set_plot_size assigns new pictures to the
// same members, so the paint boxes show them without being told. The plot flag marks the one box
// that passes on mouse and show events and draws the rubber band.
CanvasWidget::CanvasWidget(TMain* form, const QImage* image, bool plot, QWidget* parent)
    : QWidget(parent), form_(form), image_(image), plot_(plot) {
  // With tracking on, Qt sends move events even when no button is held, so PaintBox1MouseMove
  // follows the pointer all the time.
  setMouseTracking(plot);
  // Qt no longer clears the background before paintEvent, so the image must cover the whole
  // widget. The rulers' images are one pixel larger than their boxes (20 against 19, 30 against
  // 29), and the plot's is exactly W_ by H_.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Drawn unscaled from the corner, so a mouse position in the widget is also a pixel position on
  // the canvas.
  p.drawImage(0, 0, *image_);
  if (plot_ && form_->band_on_) {
    // The rubber band is an overlay, so the picture under it never needs restoring.
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // A QRect whose corners are reversed has a negative width or height. normalized() swaps them,
    // so the band looks the same in whichever direction it was dragged.
    p.drawRect(form_->band_.normalized());
  }
}

// A full Refresh runs when the plot box is shown. Ordinary paint events only copy the finished
// canvas, which keeps them cheap.
void CanvasWidget::showEvent(QShowEvent*) {
  if (plot_) form_->FormPaint();
}

// Positions are relative to the widget and rounded to whole pixels. The base handler is not
// called, so the event stays accepted and a click on a ruler ends there instead of going on to the
// parent.
void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  if (plot_) form_->PaintBox1MouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
}
void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  if (plot_) form_->PaintBox1MouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}
// Qt keeps sending events to the pressed widget until the button is released, so the position may
// lie outside the plot: negative, or beyond W_ and H_.
void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (plot_) form_->PaintBox1MouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
}

// The plot size and the three images are settled first because build_plot_area reads W_ and H_ for
// its geometry. The texts given while building are provisional; set_captions replaces nearly all
// of them with those of the language shown.
TMain::TMain(const StartOptions& options) : options_(options), printer_(std::make_unique<QPrinter>()) {
  setObjectName("Main");
  // Plot size: the screen's available area (without the desktop's panels) less room for the window
  // frame, the rulers, the side panel and the bars, so that the side panel is never cut off.
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize area = screen != nullptr ? screen->availableGeometry().size() : QSize(800, 600);
  // With the 800 x 600 fallback and the initial side panel of 150, side_room() is 204, so W_ = 800
  // - 204 - 16 = 580 and H_ = 600 - 150 = 450. Width and height are chosen separately, so the
  // caller may give just one.
  W_ = options.plot_width > 0 ? options.plot_width : std::max(MIN_PLOT, area.width() - side_room() - FRAME_ROOM);
  H_ = options.plot_height > 0 ? options.plot_height : std::max(MIN_PLOT, area.height() - BARS_ROOM);
  canvas_ = make_canvas(W_, H_);
  top_ruler_ = make_canvas(W_, 20);
  left_ruler_ = make_canvas(30, H_);
  view_.origin_x = W_ / 2;
  view_.origin_y = H_ / 2;
  // Comes after the origin is set to the plot's centre, so that the history starts from the
  // centred view.
  history_.reset(view_);
  // In dots per inch. The page's size in device units follows from it.
  printer_->setResolution(600);
  build_menu();
  build_tool_bar();
  build_plot_area();
  build_side_panel();
  build_floating_panels();
  build_status_bar();
  // The spin box starts at 0 and its valueChanged is already connected, so this call also runs
  // UD_BTSetFontClick. It stands after the build calls so that every widget exists by then.
  UD_BTSetFont->setValue(7);
  set_status(4, " ");
}

TMain::~TMain() = default;

QString TMain::qmsg(int n) const { return display_text(msg(n)); }

void TMain::warn(const std::string& text, const std::string& caption) {
  kolm::ui().message_box(text, caption, kolm::BOX_OK | kolm::BOX_ICON_WARNING | kolm::BOX_FOREGROUND);
}

void TMain::plain(const std::string& text) { kolm::ui().message_box(text, "VENTRIK", kolm::BOX_OK); }

// The panel must be 0 to 7, as the index is not checked, and build_status_bar must have run, since
// the pointers are null before it.
void TMain::set_status(int panel, const QString& text) { StatusPanels[static_cast<size_t>(panel)]->setText(text); }

QString TMain::status_text(int panel) const { return StatusPanels[static_cast<size_t>(panel)]->text(); }

// The folder is joined without a separator, so program_dir must already end in one.
std::string TMain::help_path() const {
  return command_line_.program_dir + "KOLM" + language_suffix(command_line_.language) + ".html";
}

namespace {
// The bar owns the button. A toggle button has already changed its checked state when clicked
// arrives, so its handler can read the new state.
QToolButton* tool_button(QToolBar* bar, const char* name, const QString& text, bool toggle) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(text);
  b->setAutoRaise(true);
  b->setCheckable(toggle);
  b->setFixedHeight(22);
  bar->addWidget(b);
  return b;
}

// The name serves as object name and as first text. set_captions later replaces the text, while
// the object name stays the same in every language.
QAction* menu_item(QMenu* menu, const char* name) {
  QAction* a = menu->addAction(name);
  a->setObjectName(name);
  return a;
}
}  // namespace

// Where the matching tool button is a toggle (data, pan, the zoom modes), the item calls a handler
// of its own, because choosing a menu item does not flip the button's checked state. Items such as
// open, close, save, print and find share the button's handler.
void TMain::build_menu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  File1 = bar->addMenu("File");
  File1->setObjectName("File1");
  Apri1 = menu_item(File1, "Apri1");
  Chiudi1 = menu_item(File1, "Chiudi1");
  File1->addSeparator();
  Salva1 = menu_item(File1, "Salva1");
  Stampa1 = menu_item(File1, "Stampa1");
  File1->addSeparator();
  Esci1 = menu_item(File1, "Esci1");
  Edita1 = bar->addMenu("Edit");
  Edita1->setObjectName("Edita1");
  MostraDati1 = menu_item(Edita1, "MostraDati1");
  Cerca1 = menu_item(Edita1, "Cerca1");
  Visualizza1 = bar->addMenu("View");
  Visualizza1->setObjectName("Visualizza1");
  ZoomPiu1 = menu_item(Visualizza1, "ZoomPiu1");
  ZoomMeno1 = menu_item(Visualizza1, "ZoomMeno1");
  ZoomFinestra1 = menu_item(Visualizza1, "ZoomFinestra1");
  Visualizza1->addSeparator();
  Muovi1 = menu_item(Visualizza1, "Muovi1");
  Visualizza1->addSeparator();
  ZoomPrecedente1 = menu_item(Visualizza1, "ZoomPrecedente1");
  ZoomAvanti1 = menu_item(Visualizza1, "ZoomAvanti1");
  HelpMenu = bar->addMenu("&?");
  About1 = menu_item(HelpMenu, "About1");
  // The lambdas drop the checked argument that triggered carries, and passing this as context ends
  // the connection when the form goes.
  connect(Apri1, &QAction::triggered, this, [this] { Apri1Click(); });
  connect(Chiudi1, &QAction::triggered, this, [this] { TB_ChiudiClick(); });
  connect(Salva1, &QAction::triggered, this, [this] { Salva1Click(); });
  connect(Stampa1, &QAction::triggered, this, [this] { TB_StampaClick(); });
  connect(Esci1, &QAction::triggered, this, [this] { Esci1Click(); });
  connect(MostraDati1, &QAction::triggered, this, [this] { MostraDati1Click(); });
  connect(Cerca1, &QAction::triggered, this, [this] { TB_Cerca2Click(); });
  connect(ZoomPiu1, &QAction::triggered, this, [this] { ZoomPiu1Click(); });
  connect(ZoomMeno1, &QAction::triggered, this, [this] { ZoomMeno1Click(); });
  connect(ZoomFinestra1, &QAction::triggered, this, [this] { ZoomFinestra1Click(); });
  connect(Muovi1, &QAction::triggered, this, [this] { Muovi1Click(); });
  connect(ZoomPrecedente1, &QAction::triggered, this, [this] { TB_ZoomPrecClick(); });
  connect(ZoomAvanti1, &QAction::triggered, this, [this] { TB_ZoomSuccClick(); });
  connect(About1, &QAction::triggered, this, [this] { About1Click(); });
}

void TMain::build_tool_bar() {
  ToolBar1 = addToolBar("ToolBar1");
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  QToolBar* b = ToolBar1;
  TB_Apri = tool_button(b, "TB_Apri", "Open", false);
  TB_Chiudi = tool_button(b, "TB_Chiudi", "Close", false);
  TB_Esci = tool_button(b, "TB_Esci", "Exit", false);
  b->addSeparator();
  TB_Salva = tool_button(b, "TB_Salva", "Save", false);
  TB_Stampa = tool_button(b, "TB_Stampa", "Print", false);
  b->addSeparator();
  TB_Mostra = tool_button(b, "TB_Mostra", "Data", true);
  b->addSeparator();
  TB_ScUno = tool_button(b, "TB_ScUno", "1:1", false);
  TB_ZoomExtent = tool_button(b, "TB_ZoomExtent", "[ ]", false);
  TB_ZoomPiuUno = tool_button(b, "TB_ZoomPiuUno", "+1", false);
  TB_ZoomMenoUno = tool_button(b, "TB_ZoomMenoUno", "-1", false);
  TB_ZoomPrec = tool_button(b, "TB_ZoomPrec", "<<", false);
  TB_ZoomSucc = tool_button(b, "TB_ZoomSucc", ">>", false);
  b->addSeparator();
  TB_ZoomWin = tool_button(b, "TB_ZoomWin", "Win", true);
  TB_Pan = tool_button(b, "TB_Pan", "Pan", true);
  TB_ZoomIn = tool_button(b, "TB_ZoomIn", "+", true);
  TB_ZoomOut = tool_button(b, "TB_ZoomOut", "-", true);
  b->addSeparator();
  TB_DrawLine = tool_button(b, "TB_DrawLine", "Line", true);
  TB_EraseLine = tool_button(b, "TB_EraseLine", "Erase", true);
  b->addSeparator();
  TB_Cerca2 = tool_button(b, "TB_Cerca2", "Find", false);
  b->addSeparator();
  TB_VediLabNasc = tool_button(b, "TB_VediLabNasc", "Hidden", true);
  TB_TableLabNasc = tool_button(b, "TB_TableLabNasc", "List", false);
  b->addSeparator();
  TB_Classi = tool_button(b, "TB_Classi", "Classes", false);
  b->addSeparator();
  TB_Help = tool_button(b, "TB_Help", "?", true);
  b->addSeparator();
  LabelSetFont = new QLabel("Size", b);
  LabelSetFont->setObjectName("LabelSetFont");
  b->addWidget(LabelSetFont);
  UD_BTSetFont = new QSpinBox(b);
  UD_BTSetFont->setObjectName("UD_BTSetFont");
  UD_BTSetFont->setRange(0, 100);
  b->addWidget(UD_BTSetFont);
  TB_TableLabNasc->setEnabled(false);
  TB_Classi->setEnabled(false);

  // Uses clicked rather than toggled: clicked comes from a user's click but not from setChecked,
  // so code can release a toggle button without starting its handler.
  auto on = [this](QToolButton* button, void (TMain::*handler)()) {
    connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  on(TB_Apri, &TMain::Apri1Click);
  on(TB_Chiudi, &TMain::TB_ChiudiClick);
  on(TB_Esci, &TMain::Esci1Click);
  on(TB_Salva, &TMain::Salva1Click);
  on(TB_Stampa, &TMain::TB_StampaClick);
  on(TB_Mostra, &TMain::TB_MostraClick);
  on(TB_ScUno, &TMain::TB_ScUnoClick);
  on(TB_ZoomExtent, &TMain::TB_ZoomExtentClick);
  on(TB_ZoomPiuUno, &TMain::TB_ZoomPiuUnoClick);
  on(TB_ZoomMenoUno, &TMain::TB_ZoomMenoUnoClick);
  on(TB_ZoomPrec, &TMain::TB_ZoomPrecClick);
  on(TB_ZoomSucc, &TMain::TB_ZoomSuccClick);
  on(TB_ZoomWin, &TMain::TB_ZoomWinClick);
  on(TB_Pan, &TMain::TB_PanClick);
  on(TB_ZoomIn, &TMain::TB_ZoomInClick);
  on(TB_ZoomOut, &TMain::TB_ZoomOutClick);
  on(TB_DrawLine, &TMain::TB_DrawLineClick);
  on(TB_EraseLine, &TMain::TB_EraseLineClick);
  on(TB_Cerca2, &TMain::TB_Cerca2Click);
  on(TB_VediLabNasc, &TMain::TB_VediLabNascClick);
  on(TB_TableLabNasc, &TMain::TB_TableLabNascClick);
  on(TB_Classi, &TMain::TB_ClassiClick);
  on(TB_Help, &TMain::TB_HelpClick);
  // Unlike clicked, valueChanged is also sent when code sets a new value.
  connect(UD_BTSetFont, &QSpinBox::valueChanged, this, [this] { UD_BTSetFontClick(); });
}

// Children are placed by fixed coordinates, without a layout: the plot's corner is at (30, 20),
// and the rulers are 29 and 19 pixels thick, which leaves one pixel for the frame around the plot.
// set_plot_size repeats this geometry, so the two must be changed together.
void TMain::build_plot_area() {
  auto* central = new QWidget(this);
  central->setObjectName("Centre");
  setCentralWidget(central);
  Button1 = new QPushButton(central);
  Button1->setObjectName("Button1");
  Button1->setGeometry(2, 2, 24, 16);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  PB3 = new CanvasWidget(this, &top_ruler_, false, central);
  PB3->setObjectName("PB3");
  PB3->setGeometry(30, 0, W_, 19);
  PB2 = new CanvasWidget(this, &left_ruler_, false, central);
  PB2->setObjectName("PB2");
  PB2->setGeometry(0, 20, 29, H_);
  Bevel1 = new QFrame(central);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(29, 19, W_ + 2, H_ + 2);
  // Created after Bevel1, which covers the same area. Later siblings lie on top, so the plot box
  // is the one that is seen and gets the mouse.
  PaintBox1 = new CanvasWidget(this, &canvas_, true, central);
  PaintBox1->setObjectName("PaintBox1");
  PaintBox1->setGeometry(30, 20, W_, H_);
  // The side panel's height is the least the form needs; the plot shrinks with the window.
  central->setMinimumSize(MIN_PLOT + side_room(), SIDE_PANEL_HEIGHT + 24);
}

// The width the plot cannot have: 54 plus the side panel, 204 at the start. It follows
// side_width_, so that must be updated before this is asked.
int TMain::side_room() const { return SIDE_EXTRA + side_width_; }

// The 24 is the top ruler's 20 and a margin of 4. A central area of 1000 x 700 with a side panel
// of 150 gives a plot of 796 x 676.
void TMain::refit_plot() {
  const QSize area = centralWidget()->size();
  set_plot_size(std::max(MIN_PLOT, area.width() - side_room()), std::max(MIN_PLOT, area.height() - 24));
}

void TMain::set_plot_size(int w, int h) {
  // An unchanged size costs no new images and no redraw.
  if (w == W_ && h == H_) return;
  // Half the change goes to the origin, which keeps the centre in place: from W_ = 600 to 700, an
  // origin at 300 moves to 350. It must be done before W_ and H_ take the new values.
  view_.origin_x = view_.origin_x + (w - W_) / 2;
  view_.origin_y = view_.origin_y + (h - H_) / 2;
  W_ = w;
  H_ = h;
  canvas_ = make_canvas(W_, H_);
  top_ruler_ = make_canvas(W_, 20);
  left_ruler_ = make_canvas(30, H_);
  PB3->setGeometry(30, 0, W_, 19);
  PB2->setGeometry(0, 20, 29, H_);
  Bevel1->setGeometry(29, 19, W_ + 2, H_ + 2);
  PaintBox1->setGeometry(30, 20, W_, H_);
  Panel1->move(W_ + 50, 20);
  // Comes last, because the new canvas does not hold the picture until it is redrawn at the new
  // size.
  Refresh();
}

// The content is as wide as the widest text needs but at least 142, and 8 more make the panel, so
// the smallest panel is the initial 150. If the widest hint is 170, the panel becomes 178 and
// grown is 28. A language with shorter texts makes it narrower again, and grown is then negative.
void TMain::fit_side_panel() {
  const std::vector<QWidget*> full_width = {LABElemVisualizz, DrawPolylineeCheck, RG1, BRedraw, RG2,
                                            LABVarAttive, LABVarSupp, LABOggAtt, LABOggSupp};
  int content = 142;
  for (QWidget* w : full_width) content = std::max(content, w->sizeHint().width());
  const int width = content + 8;
  if (width == side_width_) return;
  for (QWidget* w : full_width) w->resize(content, w->height());
  Panel1->resize(width, Panel1->height());
  const int grown = width - side_width_;
  side_width_ = width;
  // Follows the change of side_width_, which side_room() reads; otherwise the window could be made
  // too narrow for the panel.
  centralWidget()->setMinimumSize(MIN_PLOT + side_room(), SIDE_PANEL_HEIGHT + 24);
  if (options_.plot_width > 0 || options_.plot_height > 0) return;  // a plot size given by the caller stays
  if (isVisible()) {
    refit_plot();
  } else {
    // Before the window is shown the central area does not have its final size, so the growth is
    // taken from the present width instead: 580 less 28 gives 552.
    set_plot_size(std::max(MIN_PLOT, W_ - grown), H_);
  }
}

// One given dimension is enough to stop the refit for both, so the other keeps its value too.
void TMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // A plot size given by the caller stays as given.
  if (options_.plot_width <= 0 && options_.plot_height <= 0) refit_plot();
}

// Takes plot coordinates and adds the plot box's place: (10, 10) becomes (40, 30). The panel must
// therefore have the same parent as PaintBox1. Raising it puts it above the plot and any panel
// shown earlier.
void TMain::place_panel(QFrame* panel, int left, int top) {
  panel->move(PaintBox1->x() + left, PaintBox1->y() + top);
  panel->raise();
  panel->show();
}

void TMain::build_status_bar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  // One width for each entry of StatusPanels; the loop takes its count from the array, so both
  // must grow together. Fixed widths keep the panels from shifting when their texts change.
  const int widths[8] = {60, 60, 90, 90, 150, 200, 100, 50};
  for (size_t i = 0; i < StatusPanels.size(); ++i) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QString("StatusPanel%1").arg(i));
    panel->setFixedWidth(widths[i]);
    panel->setFrameStyle(QFrame::Panel | (i == 4 ? QFrame::Raised : QFrame::Sunken));
    bar->addWidget(panel);
    StatusPanels[i] = panel;
  }
}

// Needs the strings loaded and all the build steps done, as it writes to widgets from each of
// them. A text number may serve several widgets: 4 to 7 name both a side panel label and a search
// list.
void TMain::set_captions() {
  auto label = [this](QLabel* w, int n) { w->setText(qmsg(n)); };
  label(LABElemVisualizz, 1);
  DrawPolylineeCheck->setText(qmsg(3));
  label(LABVarAttive, 4);
  label(L3PanCerca, 4);
  label(LABVarSupp, 5);
  label(L4PanCerca, 5);
  label(LABOggAtt, 6);
  label(L2PanCerca, 6);
  label(LABOggSupp, 7);
  label(L1PanCerca, 7);
  label(LABNomi, 8);
  label(LABGriglia, 9);
  for (QCheckBox* box : {CheckNomi, CheckGriglia, CheckVarAtt, CheckVarSupp, CheckOggAtt, CheckOggSupp}) {
    box->setText(qmsg(10));
  }
  RG1->setTitle(qmsg(11));
  label(LDatiAssiX, 11);
  RG2->setTitle(qmsg(12));
  label(LDatiAssiY, 12);
  const std::pair<QAction*, int> items[] = {
      {Apri1, 14}, {Chiudi1, 15}, {Salva1, 16}, {Stampa1, 17}, {Esci1, 18}, {MostraDati1, 20},
      {Cerca1, 21}, {Muovi1, 25}, {ZoomFinestra1, 26}, {ZoomMeno1, 27}, {ZoomPiu1, 28}, {About1, 29},
      {ZoomPrecedente1, 50}, {ZoomAvanti1, 51}};
  for (const auto& [action, n] : items) action->setText(qmsg(n));
  Visualizza1->setTitle(qmsg(22));
  File1->setTitle(qmsg(44));
  Edita1->setTitle(qmsg(45));
  BTEsciPanStampa->setText(qmsg(18));
  const std::pair<QWidget*, int> hints[] = {
      {TB_Help, 30}, {TB_ScUno, 48}, {TB_ZoomExtent, 49}, {TB_ZoomPrec, 50}, {TB_ZoomSucc, 51},
      {TB_DrawLine, 52}, {TB_EraseLine, 53}, {TB_VediLabNasc, 54}, {TB_TableLabNasc, 55},
      {TB_Cerca2, 57}, {TB_Apri, 74}, {TB_Salva, 77}, {TB_Stampa, 78}, {TB_Mostra, 80},
      {TB_ZoomPiuUno, 83}, {TB_ZoomMenoUno, 84}, {TB_ZoomWin, 87}, {TB_Pan, 88}, {TB_ZoomIn, 89},
      {TB_ZoomOut, 90}, {TB_Classi, 95}, {TB_Chiudi, 115}, {TB_Esci, 116}, {UD_BTSetFont, 120}};
  for (const auto& [widget, n] : hints) widget->setToolTip(qmsg(n));
  // The worded tool buttons in the language shown; the symbols (1:1, +1, <<, ?) stay as they are.
  const std::pair<QToolButton*, int> captions[] = {
      {TB_Apri, 128},   {TB_Chiudi, 129}, {TB_Esci, 130},    {TB_Salva, 131},         {TB_Stampa, 132},
      {TB_Mostra, 133}, {TB_ZoomWin, 134}, {TB_Pan, 135},    {TB_DrawLine, 136},      {TB_EraseLine, 137},
      {TB_Cerca2, 138}, {TB_VediLabNasc, 139}, {TB_TableLabNasc, 140}, {TB_Classi, 141}};
  for (const auto& [button, n] : captions) button->setText(qmsg(n));
  label(LTPanClassi3, 56);
  label(LTPanCerca, 57);
  label(LTPanStampa, 58);
  label(L1PanStampa, 59);
  label(L2PanStampa, 60);
  CKDataPanStampa->setText(qmsg(61));
  CKOraPanStampa->setText(qmsg(62));
  CKFilePanStampa->setText(qmsg(63));
  BTStampaPanStampa->setText(qmsg(64));
  BTStampantePanStampa->setText(qmsg(65));
  label(LTPanLabSalt, 67);
  BTPolyPanelChiudi->setText(qmsg(75));
  BTPolyPanelQuit->setText(qmsg(76));
  // The buttons take the width their texts need in the language shown.
  for (QPushButton* b : {BTPolyPanelChiudi, BTPolyPanelQuit}) b->resize(std::max(80, b->sizeHint().width()), 24);
  // Works with the widths just set, so it must follow the resizing. If the first button stands at
  // x = 6 and is 100 wide, the second goes to 114; with a width of 80 the panel becomes 200, above
  // its minimum of 180.
  BTPolyPanelQuit->move(BTPolyPanelChiudi->x() + BTPolyPanelChiudi->width() + 8, BTPolyPanelQuit->y());
  PolyPanel->resize(std::max(180, BTPolyPanelQuit->x() + BTPolyPanelQuit->width() + 6), PolyPanel->height());
  BRedraw->setText(qmsg(79));
  label(LTDati, 96);
  label(LDatiNome, 97);
  label(LDatiTipo, 98);
  label(LDatiCR1, 99);
  label(LDatiCR2, 99);
  label(LDatiCA1, 100);
  label(LDatiCA2, 100);
  label(LabelSetFont, 120);
  // Last, because it measures the size hints of widgets whose texts were set above.
  fit_side_panel();
}

}  // namespace ventrik
