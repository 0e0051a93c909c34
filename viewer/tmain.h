#pragma once
// TMain, the viewer's single window: menu, tool bar, rulers, plot area, side panel, floating
// panels and status bar. The handlers carry the names of the form's events; they hold no
// computation of their own beyond calling the model, the view and the renderer.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QPrinter>

#include <array>
#include <map>
#include <memory>
#include <string>

#include "viewer/cursors.h"
#include "viewer/plane_model.h"
#include "viewer/plot_renderer.h"
#include "viewer/polylines.h"
#include "viewer/print_replay.h"
#include "viewer/view.h"
#include "viewer/viewer_strings.h"

namespace ventrik {

class CanvasWidget;

enum ToolMode : int {
  MODE_NONE = 0,
  MODE_DATA = 1,
  MODE_ERASE_LINE = 2,
  MODE_DRAW_LINE = 3,
  MODE_PAN = 4,
  MODE_ZOOM_IN = 5,
  MODE_ZOOM_OUT = 6,
  MODE_ZOOM_WINDOW = 7,
};

struct StartOptions {
  std::vector<std::string> args;  // the command line: program, plane file, language
  std::string program_dir;        // overrides the folder of args[0] when not empty
  int plot_width = 0;             // W and H; 0 takes them from the screen
  int plot_height = 0;
};

class TMain : public QMainWindow {
 public:
  explicit TMain(const StartOptions& options);
  ~TMain() override;

  // Start-up: strings, captions, the command-line plane file. False when the viewer must end.
  bool FormCreate();
  void FormShow();
  void FormPaint() { Refresh(); }
  void FormActivate() {}

  // File and model
  void Apri1Click();
  void TB_ChiudiClick();
  void Esci1Click();
  void RG1Click(int index);
  void RG2Click(int index);
  void BRedrawClick();
  void CheckOggAttClick();
  void CheckOggSuppClick();
  void CheckVarAttClick();
  void CheckVarSuppClick();
  void CheckNomiClick();
  void CheckGrigliaClick();
  void GoClick();
  void InerziaChange() {}

  // Rendering
  void Refresh();
  void UD_BTSetFontClick();
  void TB_VediLabNascClick();
  void TB_TableLabNascClick();
  void BTEsciPanLabSaltClick();

  // Navigation
  void TB_ScUnoClick();
  void TB_ZoomExtentClick();
  bool ZoomExtens2();
  void TB_ZoomPiuUnoClick();
  void TB_ZoomMenoUnoClick();
  void TB_ZoomPrecClick();
  void TB_ZoomSuccClick();
  void TB_ZoomWinClick();
  void ZoomFinestra1Click();
  void TB_PanClick();
  void Muovi1Click();
  void TB_ZoomInClick();
  void ZoomPiu1Click();
  void TB_ZoomOutClick();
  void ZoomMeno1Click();
  void PaintBox1MouseDown(Qt::MouseButton button, int mx, int my);
  void PaintBox1MouseMove(int mx, int my);
  void PaintBox1MouseUp(Qt::MouseButton button, int mx, int my);
  void DisattStati();

  // Element tools
  void TB_MostraClick();
  void MostraDati1Click();
  void OK1Click();
  void TB_Cerca2Click();
  void CBox1Change(int index) { choose_found(kolm::ACTIVE_OBJECTS, index); }
  void CB2Change(int index) { choose_found(kolm::SUPPLEMENTARY_OBJECTS, index); }
  void CB3Change(int index) { choose_found(kolm::ACTIVE_VARIABLES, index); }
  void CB4Change(int index) { choose_found(kolm::SUPPLEMENTARY_VARIABLES, index); }
  void EsciCercaClick();
  void TB_ClassiClick();
  void DrawClassi3Click();
  void SelectAllClick();
  void DeSelectAllClick();
  void TB_DrawLineClick();
  void BChiudiClick();
  void BTPolyPanelQuitClick();
  void TB_EraseLineClick();
  void DrawPolylineeCheckClick() { Refresh(); }

  // Printing and saving
  void TB_StampaClick();
  void BTStampantePanStampaClick();
  void BTStampaPanStampaClick();
  void BTEsciPanStampaClick();
  void Salva1Click();
  void Button1Click();

  // Help
  void About1Click();
  void TB_HelpClick();
  void DisattHelp();

  // State, for the program's own parts and its tests.
  const PlaneModel& model() const { return model_; }
  DisplaySwitches& switches() { return switches_; }
  View& view() { return view_; }
  const ViewHistory& history() const { return history_; }
  const RenderRecords& records() const { return records_; }
  const PolylineStore& polylines() const { return polylines_; }
  const QImage& canvas() const { return canvas_; }
  const QImage& top_ruler() const { return top_ruler_; }
  const QImage& left_ruler() const { return left_ruler_; }
  int plot_width() const { return W_; }
  int plot_height() const { return H_; }
  int tool_mode() const { return tool_mode_; }
  bool help_mode() const { return help_mode_; }
  QString status_text(int panel) const;
  const ViewerStrings& strings() const { return strings_; }
  const CommandLine& command_line() const { return command_line_; }
  std::string help_path() const;
  QPrinter& printer() { return *printer_; }
  const CursorSet& cursors() const { return cursors_; }
  // Saves the image as a bitmap (".bmp"), a PDF page (".pdf") or else PNG; false when it failed.
  static bool save_image(const QImage& image, const std::string& path);
  // Writes the current picture on a printer (or PDF); false when the printer could not start.
  bool print_on(QPrinter& printer);
  // What printing on a page of that size in device units replays.
  PrintJob print_job(int page_width, int page_height);

  // Widgets, named as on the form.
  QMenu *File1 = nullptr, *Edita1 = nullptr, *Visualizza1 = nullptr, *HelpMenu = nullptr;
  QAction *Apri1 = nullptr, *Chiudi1 = nullptr, *Salva1 = nullptr, *Stampa1 = nullptr, *Esci1 = nullptr;
  QAction *MostraDati1 = nullptr, *Cerca1 = nullptr;
  QAction *ZoomPiu1 = nullptr, *ZoomMeno1 = nullptr, *ZoomFinestra1 = nullptr, *Muovi1 = nullptr;
  QAction *ZoomPrecedente1 = nullptr, *ZoomAvanti1 = nullptr, *About1 = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton *TB_Apri = nullptr, *TB_Chiudi = nullptr, *TB_Esci = nullptr, *TB_Salva = nullptr,
              *TB_Stampa = nullptr, *TB_Mostra = nullptr, *TB_ScUno = nullptr, *TB_ZoomExtent = nullptr,
              *TB_ZoomPiuUno = nullptr, *TB_ZoomMenoUno = nullptr, *TB_ZoomPrec = nullptr,
              *TB_ZoomSucc = nullptr, *TB_ZoomWin = nullptr, *TB_Pan = nullptr, *TB_ZoomIn = nullptr,
              *TB_ZoomOut = nullptr, *TB_DrawLine = nullptr, *TB_EraseLine = nullptr, *TB_Cerca2 = nullptr,
              *TB_VediLabNasc = nullptr, *TB_TableLabNasc = nullptr, *TB_Classi = nullptr, *TB_Help = nullptr;
  QLabel* LabelSetFont = nullptr;
  QSpinBox* UD_BTSetFont = nullptr;  // the label size field with its up-down arrows (BTSetFont)
  CanvasWidget *PB3 = nullptr, *PB2 = nullptr, *PaintBox1 = nullptr;
  QFrame* Bevel1 = nullptr;
  QPushButton* Button1 = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel *LABElemVisualizz = nullptr, *LABVarAttive = nullptr, *LABVarSupp = nullptr, *LABOggAtt = nullptr,
         *LABOggSupp = nullptr, *LABNomi = nullptr, *LABGriglia = nullptr, *LABInerzia = nullptr;
  QCheckBox *DrawPolylineeCheck = nullptr, *CheckVarAtt = nullptr, *CheckVarSupp = nullptr,
            *CheckOggAtt = nullptr, *CheckOggSupp = nullptr, *CheckNomi = nullptr, *CheckGriglia = nullptr;
  QGroupBox *RG1 = nullptr, *RG2 = nullptr;
  QPushButton *BRedraw = nullptr, *Go = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Inerzia = nullptr;
  QSpinBox* UpDown1 = nullptr;
  std::array<QLabel*, 8> StatusPanels{};
  // Floating panels
  QFrame* Progress = nullptr;
  QLabel* TipoOgg = nullptr;
  QProgressBar* PB1 = nullptr;
  QFrame* Dati = nullptr;
  QLabel *LTDati = nullptr, *LDatiNome = nullptr, *NomeOgg = nullptr, *LDatiTipo = nullptr,
         *LDatiTipoOgg = nullptr, *LDatiAssiX = nullptr, *LDatiAssiY = nullptr, *Label23 = nullptr,
         *Label25 = nullptr, *LDatiCR1 = nullptr, *LDatiCR2 = nullptr, *LDatiCA1 = nullptr,
         *LDatiCA2 = nullptr, *In_Rel1 = nullptr, *In_Rel2 = nullptr, *In_Ass1 = nullptr, *In_Ass2 = nullptr,
         *Coord1 = nullptr, *Coord2 = nullptr;
  QPushButton* OK1 = nullptr;
  QFrame* CercaPanel = nullptr;
  QLabel *LTPanCerca = nullptr, *L1PanCerca = nullptr, *L2PanCerca = nullptr, *L3PanCerca = nullptr,
         *L4PanCerca = nullptr;
  QComboBox *CBox1 = nullptr, *CB2 = nullptr, *CB3 = nullptr, *CB4 = nullptr;
  QPushButton* EsciCerca = nullptr;
  QFrame* PanClassi3 = nullptr;
  QLabel* LTPanClassi3 = nullptr;
  QPushButton *DrawClassi3 = nullptr, *SelectAll = nullptr, *DeSelectAll = nullptr;
  QFrame* PolyPanel = nullptr;
  QPushButton *BTPolyPanelChiudi = nullptr, *BTPolyPanelQuit = nullptr;
  QFrame* PanStampa = nullptr;
  QLabel *LTPanStampa = nullptr, *L1PanStampa = nullptr, *L2PanStampa = nullptr;
  QLineEdit* Titolo = nullptr;
  QCheckBox *CKDataPanStampa = nullptr, *CKOraPanStampa = nullptr, *CKFilePanStampa = nullptr;
  QPushButton *BTStampaPanStampa = nullptr, *BTStampantePanStampa = nullptr, *BTEsciPanStampa = nullptr;
  QFrame* PanLabSalt = nullptr;
  QLabel* LTPanLabSalt = nullptr;
  QListWidget* LBLabelSaltate = nullptr;
  QPushButton* BTEsciPanLabSalt = nullptr;

  // Where the data panel was last shown, in plot-area coordinates.
  QPoint data_panel_position() const { return data_panel_pos_; }
  int page_width() const { return page_width_; }
  int page_height() const { return page_height_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class CanvasWidget;
  // Building the form (tmain_build.cpp)
  void build_menu();
  void build_tool_bar();
  void build_plot_area();
  void build_side_panel();
  void build_floating_panels();
  void build_status_bar();
  // Lays the plot area, its rulers and the side panel out in the central area's present size, the
  // picture's centre staying where it was.
  void refit_plot();
  void set_plot_size(int width, int height);
  // The side panel takes the width its texts need in the language shown; the plot gives up the room.
  void fit_side_panel();
  int side_room() const;
  void set_captions();
  void place_panel(QFrame* panel, int left, int top);

  // Shared helpers
  const std::string& msg(int n) const { return strings_.text(n); }
  QString qmsg(int n) const;
  void warn(const std::string& text, const std::string& caption);
  void plain(const std::string& text);
  void set_status(int panel, const QString& text);
  bool in_help(int topic);
  bool in_help_toggle(QToolButton* button, int topic);
  void release_modes_except(QToolButton* keep);
  void set_plot_cursor(int number);
  void enter_mode(ToolMode mode, int status_message, int cursor);
  void redraw_rulers();
  std::vector<QWidget*> help_cursor_widgets() const;

  // File steps (tmain_file.cpp)
  bool open_plane(const std::string* command_line_path);
  void close_steps();
  void fill_axis_lists();
  void create_class_boxes();
  void fill_search_lists();
  void set_check(QCheckBox* box, bool on);
  void group_switch(int group, QCheckBox* box);

  // Tools (tmain_tools.cpp)
  void choose_found(int group, int index);
  void data_press(int mx, int my);
  void polyline_press(Qt::MouseButton button, int mx, int my);
  void erase_press(int mx, int my);
  void finish_polyline(bool closed);

  // Printing (tmain_print.cpp)
  void read_page_size();
  // Saves image in the type the user chooses (PNG, bitmap or PDF), the same picture in each.
  void save_picture(const QImage& image);
  // The plot with its rulers and, below them, the axes with their share of the inertia.
  QImage framed_picture() const;

  StartOptions options_;
  CommandLine command_line_;
  ViewerStrings strings_;
  CursorSet cursors_;
  PlaneModel model_;
  DisplaySwitches switches_;
  View view_;
  ViewHistory history_;
  PolylineStore polylines_;
  RenderRecords records_;
  LabelCache cache_;
  QImage canvas_, top_ruler_, left_ruler_;
  int W_ = 0, H_ = 0;
  int side_width_ = 150;  // the side panel's width
  int tool_mode_ = MODE_NONE;
  bool help_mode_ = false;
  bool opened_once_ = false;
  bool marker_pending_ = false;
  WorldPoint marker_;
  bool dragging_ = false;
  QPoint press_;
  bool band_on_ = false;
  QRect band_;
  QPoint data_panel_pos_;
  std::map<QObject*, int> help_topics_;  // mouse-down help topics of the side panel's controls
  std::unique_ptr<QPrinter> printer_;
  int page_width_ = 0, page_height_ = 0;
  QString print_date_, print_time_;
};

// A paint box: shows an image and hands its mouse events to the form.
class CanvasWidget : public QWidget {
 public:
  CanvasWidget(TMain* form, const QImage* image, bool plot, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TMain* form_;
  const QImage* image_;
  bool plot_;
};

}  // namespace ventrik
