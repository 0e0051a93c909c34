// Element tools: the data panel, search, classes, polylines and the names that found no place.
#include <QPainter>

#include <cstdio>

#include "viewer/tmain.h"
#include "viewer/viewer_ui.h"

namespace ventrik {

// The button has already toggled when this runs, so an unchecked TB_Mostra means the user has just
// switched the tool off. release_modes_except must come before enter_mode, because it resets
// tool_mode_, the status text and the cursor that enter_mode then sets.
void TMain::TB_MostraClick() {
  if (in_help_toggle(TB_Mostra, 7)) return;
  DisattHelp();
  if (!TB_Mostra->isChecked()) {
    DisattStati();
    return;
  }
  release_modes_except(TB_Mostra);
  enter_mode(MODE_DATA, 107, EDITCURSOR);
}

// DisattStati unchecks the tool buttons, TB_Mostra among them, so the button is checked only after
// that call.
void TMain::MostraDati1Click() {
  DisattStati();
  TB_Mostra->setChecked(true);
  DisattHelp();
  enter_mode(MODE_DATA, 107, EDITCURSOR);
}

// Searches the four groups in turn and shows the element near the press. Each group with a hit
// gets its own yellow square, but the panel is filled again each time, so it ends up describing
// the hit of the last group in order.
void TMain::data_press(int mx, int my) {
  const int wx = world_x(view_, mx), wy = world_y(view_, my);
  const int64_t t = pick_tolerance(view_.scale);
  const size_t xf = static_cast<size_t>(switches_.x_factor), yf = static_cast<size_t>(switches_.y_factor);
  static constexpr int order[4] = {kolm::ACTIVE_OBJECTS, kolm::ACTIVE_VARIABLES, kolm::SUPPLEMENTARY_VARIABLES,
                                   kolm::SUPPLEMENTARY_OBJECTS};
  // Runs parallel to order: titles[o] is the message naming the group order[o], so the two arrays
  // have to be changed together.
  static constexpr int titles[4] = {6, 4, 5, 7};
  bool any = false;
  for (int o = 0; o < 4; ++o) {
    const std::vector<PlaneElement>& items = model_.groups[static_cast<size_t>(order[o])].items;
    const PlaneElement* pick = nullptr;
    for (const PlaneElement& e : items) {
      // The area is an open square in world thousandths. At scale 10 the tolerance is 25, so a
      // press at 1000 finds coordinates from 976 to 1024. There is no break, so the last match in
      // the group wins. Subtracting in 64 bits keeps distant coordinates from overflowing.
      if (std::abs(int64_t{e.coord[xf]} - wx) < t && std::abs(int64_t{e.coord[yf]} - wy) < t) pick = &e;
    }
    if (pick == nullptr) continue;
    any = true;
    // Moves the panel away from the pressed point, towards the roomier side: a press at (100, 300)
    // puts it at (160, 120), one at (400, 100) at (200, 130).
    data_panel_pos_ = QPoint(mx < 320 ? mx + 60 : mx - 200, my < 200 ? my + 30 : my - 180);
    place_panel(Dati, data_panel_pos_.x(), data_panel_pos_.y());
    NomeOgg->setText(QString::fromUtf8(pick->name.data(), static_cast<qsizetype>(pick->name.size())));
    Label23->setText(qmsg(106) + QString::number(switches_.x_factor + 1));
    Label25->setText(qmsg(106) + QString::number(switches_.y_factor + 1));
    In_Rel1->setText(QString::number(pick->rel_contrib[xf]));
    In_Rel2->setText(QString::number(pick->rel_contrib[yf]));
    In_Ass1->setText(QString::number(pick->abs_contrib[xf]));
    In_Ass2->setText(QString::number(pick->abs_contrib[yf]));
    // Coordinates are stored in thousandths, so 1500 is shown as 1.5.
    Coord1->setText(QString::number(pick->coord[xf] / 1000.0, 'g'));
    Coord2->setText(QString::number(pick->coord[yf] / 1000.0, 'g'));
    LDatiTipoOgg->setText(qmsg(titles[o]));
    QPainter p(&canvas_);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 255, 0));
    const int x = screen_x(view_, pick->coord[xf]), y = screen_y(view_, pick->coord[yf]);
    canvas_rectangle(p, x - 5, y - 5, x + 5, y + 5);
  }
  PaintBox1->update();
  if (!any) warn(msg(42), "VENTRIK Warning!");
}

// Releasing the mouse in data mode clears the cursor and the status text but leaves the tool
// active; entering the mode again brings both back.
void TMain::OK1Click() {
  Dati->hide();
  if (TB_Mostra->isChecked()) enter_mode(MODE_DATA, 107, EDITCURSOR);
}

void TMain::TB_Cerca2Click() {
  if (in_help(23)) return;
  DisattHelp();
  place_panel(CercaPanel, 20, 20);
  set_status(4, qmsg(110));
  // Indexed by group number, here and in choose_found, so the order of the boxes has to follow the
  // group constants.
  QComboBox* lists[GROUP_COUNT] = {CBox1, CB2, CB3, CB4};
  for (int g = 0; g < GROUP_COUNT; ++g) {
    const int64_t count = model_.groups[static_cast<size_t>(g)].count();
    const bool object = g == kolm::ACTIVE_OBJECTS || g == kolm::SUPPLEMENTARY_OBJECTS;
    bool enabled = count > 0 && switches_.group_shown[static_cast<size_t>(g)];
    // Only the two object groups are held to LARGE_GROUP_LIMIT; a variable list is enabled at any
    // size, provided its group is shown and not empty.
    if (object) enabled = enabled && count <= LARGE_GROUP_LIMIT;
    lists[g]->setEnabled(enabled);
  }
}

// Index is the position in the group's items, so a list has to hold its names in the same order as
// items. An index of -1 or one past the end just closes the panel.
void TMain::choose_found(int group, int index) {
  const std::vector<PlaneElement>& items = model_.groups[static_cast<size_t>(group)].items;
  QComboBox* lists[GROUP_COUNT] = {CBox1, CB2, CB3, CB4};
  lists[group]->setCurrentIndex(-1);
  CercaPanel->hide();
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return;
  const PlaneElement& e = items[static_cast<size_t>(index)];
  // The marker is kept in world coordinates on the two factors now displayed. It lasts for one
  // redraw: the Refresh below passes it to the renderer and then clears marker_pending_.
  marker_ = {e.coord[static_cast<size_t>(switches_.x_factor)], e.coord[static_cast<size_t>(switches_.y_factor)]};
  marker_pending_ = true;
  Refresh();
}

void TMain::EsciCercaClick() {
  CercaPanel->hide();
  Refresh();
}

void TMain::TB_ClassiClick() {
  if (in_help(39)) return;
  DisattHelp();
  place_panel(PanClassi3, 20, 20);
  set_status(4, qmsg(95));
}

namespace {
// The class number of a class check box: the digits after "Chk"; -1 for any other box.
int class_of_box(const QString& name) {
  if (!name.startsWith("Chk") || name.size() == 3) return -1;
  bool ok = false;
  const int j = name.mid(3).toInt(&ok);
  // The conversion fails on anything but a whole number, so "Chk12" gives 12 while "Chk12b" gives
  // -1.
  return ok ? j : -1;
}
}  // namespace

// Carries the ticks over to the model and redraws. Boxes without a class number, and number 0, are
// passed over by the j > 0 test.
void TMain::DrawClassi3Click() {
  for (QCheckBox* box : PanClassi3->findChildren<QCheckBox*>()) {
    const int j = class_of_box(box->objectName());
    if (j > 0) model_.set_class_visible(j, box->isChecked());
  }
  PanClassi3->hide();
  Refresh();
}

// Changes the ticks only; the classes in the model follow when DrawClassi3Click reads the boxes.
void TMain::SelectAllClick() {
  for (QCheckBox* box : PanClassi3->findChildren<QCheckBox*>()) box->setChecked(true);
}

void TMain::DeSelectAllClick() {
  for (QCheckBox* box : PanClassi3->findChildren<QCheckBox*>()) box->setChecked(false);
}

void TMain::TB_DrawLineClick() {
  if (in_help_toggle(TB_DrawLine, 21)) return;
  if (!TB_DrawLine->isChecked()) {
    DisattStati();
    return;
  }
  release_modes_except(TB_DrawLine);
  DisattHelp();
  enter_mode(MODE_DRAW_LINE, 52, PENCURSOR);
  // The stored polylines are painted over the present canvas, which spares a full Refresh.
  if (DrawPolylineeCheck->isChecked()) {
    QPainter p(&canvas_);
    render_polylines(p, view_, polylines_);
    PaintBox1->update();
  }
}

// A left press adds a point; the right button adds none and opens the panel from which the line is
// finished.
void TMain::polyline_press(Qt::MouseButton button, int mx, int my) {
  if (button == Qt::RightButton) {
    // Keeps the panel inside the plot: with W_ 600, a panel 200 wide and a press at 550, x becomes
    // 400 instead of 560. The inner max keeps the position from going negative when the panel is
    // larger than the plot.
    place_panel(PolyPanel, std::min(mx + 10, std::max(0, W_ - PolyPanel->width())),
                std::min(my + 10, std::max(0, H_ - PolyPanel->height())));
    return;
  }
  const PolylineStore::AddResult added = polylines_.add_point({world_x(view_, mx), world_y(view_, my)});
  if (added == PolylineStore::AddResult::PolylineFull) {
    warn(msg(124), "VENTRIK Warning!");
    return;
  }
  if (added == PolylineStore::AddResult::NoPolylineLeft) {
    warn(msg(125), "VENTRIK Warning!");
    return;
  }
  // Reached only when the store took the point, so a refused press leaves no cross on the plot.
  QPainter p(&canvas_);
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(mx - 3, my, mx + 3, my);
  p.drawLine(mx, my - 3, mx, my + 3);
  PaintBox1->update();
}

// Ends the current line but not the tool: tool_mode_ stays as it was, so the next left press goes
// to polyline_press again.
void TMain::finish_polyline(bool closed) {
  polylines_.finish(closed);
  PolyPanel->hide();
  Refresh();
  set_plot_cursor(0);
}

void TMain::BChiudiClick() { finish_polyline(true); }
void TMain::BTPolyPanelQuitClick() { finish_polyline(false); }

void TMain::TB_EraseLineClick() {
  if (in_help_toggle(TB_EraseLine, 22)) return;
  if (!TB_EraseLine->isChecked()) {
    DisattStati();
    return;
  }
  DisattHelp();
  release_modes_except(TB_EraseLine);
  enter_mode(MODE_ERASE_LINE, 53, QUADCURSOR);
}

// The mode stays active after an erasure, so further presses go on erasing; only the cursor
// returns to the default.
void TMain::erase_press(int mx, int my) {
  polylines_.erase_at({world_x(view_, mx), world_y(view_, my)}, int64_t{5} * view_.scale);
  Refresh();
  set_plot_cursor(0);
}

void TMain::TB_VediLabNascClick() {
  if (in_help_toggle(TB_VediLabNasc, 24)) return;
  DisattStati();
  DisattHelp();
  // This button is not among those that release_modes_except unchecks, so its state survives the
  // DisattStati above. The names come from records_, which the last Refresh handed to render_plot,
  // and are painted over the existing picture.
  if (TB_VediLabNasc->isChecked()) {
    QPainter p(&canvas_);
    RenderScene scene;
    scene.switches = &switches_;
    scene.view = view_;
    render_hidden_names(p, scene, records_);
    PaintBox1->update();
    TB_TableLabNasc->setEnabled(true);
  } else {
    Refresh();
    TB_TableLabNasc->setEnabled(false);
  }
}

void TMain::TB_TableLabNascClick() {
  if (in_help(25)) return;
  DisattHelp();
  place_panel(PanLabSalt, 20, 20);
  // The list is built anew from records_ at each opening; without the clear, names would pile up
  // from one opening to the next.
  LBLabelSaltate->clear();
  for (const HiddenLabel& label : records_.hidden) LBLabelSaltate->addItem(label.text);
}

void TMain::BTEsciPanLabSaltClick() {
  PanLabSalt->hide();
  Refresh();
}

void TMain::UD_BTSetFontClick() {
  if (in_help(43)) return;
  DisattHelp();
  // The scene reads its settings from switches_, so the size has to be stored there before the
  // redraw.
  switches_.label_font_size = UD_BTSetFont->value();
  Refresh();
}

}  // namespace ventrik
