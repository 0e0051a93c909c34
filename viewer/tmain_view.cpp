// The full redraw, the view: fixed steps, extents, history, mode tools and the plot's mouse.
#include <QPainter>

#include "viewer/tmain.h"
#include "viewer/viewer_ui.h"

namespace ventrik {

// Paints the plot into canvas_ from the current view, switches and model, then the rulers, and
// finally asks the widget to show the result. Callers change that state first and call this
// afterwards. The inner block closes the painter before the rulers are drawn.
void TMain::Refresh() {
  {
    QPainter p(&canvas_);
    RenderScene scene;
    scene.model = &model_;
    scene.switches = &switches_;
    scene.view = view_;
    scene.width = W_;
    scene.height = H_;
    scene.polylines = &polylines_;
    scene.draw_polylines = DrawPolylineeCheck->isChecked();
    scene.show_hidden = TB_VediLabNasc->isChecked();
    scene.marker_pending = marker_pending_;
    scene.marker = marker_;
    const RenderOutcome outcome = render_plot(p, scene, cache_, records_);
    if (switches_.names_shown && model_.loaded) {
      set_status(5, QString::fromStdString(format_with(msg(37), static_cast<long long>(outcome.hidden_count))));
    }
    // Cleared whether or not the marker could be drawn, so the marker and its warning belong to a
    // single redraw.
    marker_pending_ = false;
    if (outcome.marker_outside) {
      // A message box runs its own event loop, during which the plot can be repainted. The painter
      // is therefore closed and the rulers brought up to date before the warning appears.
      p.end();
      redraw_rulers();
      PaintBox1->update();
      warn(msg(73), "VENTRIK Warning!");
      return;
    }
  }
  redraw_rulers();
  PaintBox1->update();
}

void TMain::redraw_rulers() {
  {
    QPainter p(&top_ruler_);
    render_top_ruler(p, view_, W_);
  }
  {
    QPainter p(&left_ruler_);
    render_left_ruler(p, view_, H_);
  }
  PB3->update();
  PB2->update();
}

// Number 0 gives the widget back its default cursor; other numbers are keys into cursors_.
void TMain::set_plot_cursor(int number) {
  if (number == 0) {
    PaintBox1->unsetCursor();
  } else {
    PaintBox1->setCursor(cursors_.at(number));
  }
}

// The common reset behind every tool change: it releases the other buttons, drops a drag or rubber
// band in progress and returns to MODE_NONE. With nullptr as keep, no tool button stays checked.
// It must run before enter_mode, whose settings it would wipe out.
void TMain::release_modes_except(QToolButton* keep) {
  for (QToolButton* b : {TB_ZoomWin, TB_Pan, TB_ZoomIn, TB_ZoomOut, TB_Mostra, TB_DrawLine, TB_EraseLine}) {
    if (b != keep) b->setChecked(false);
  }
  // The table of names remains available as long as the hidden names are displayed.
  if (!TB_VediLabNasc->isChecked()) TB_TableLabNasc->setEnabled(false);
  set_plot_cursor(0);
  tool_mode_ = MODE_NONE;
  dragging_ = false;
  band_on_ = false;
  set_status(4, "    ");
}

void TMain::DisattStati() { release_modes_except(nullptr); }

// Sets mode, status text and cursor only. Buttons and drag flags are left alone, so a handler that
// changes tools releases the old one first.
void TMain::enter_mode(ToolMode mode, int status_message, int cursor) {
  tool_mode_ = mode;
  set_status(4, qmsg(status_message));
  set_plot_cursor(cursor);
}

void TMain::TB_ScUnoClick() {
  if (in_help(11)) return;
  DisattStati();
  DisattHelp();
  history_.record(view_);
  // Scale 10 makes one coordinate unit 100 pixels, with the world origin in the middle of the
  // plot.
  view_ = View{10, W_ / 2, H_ / 2};
  Refresh();
}

void TMain::TB_ZoomPiuUnoClick() {
  if (in_help(13)) return;
  DisattStati();
  DisattHelp();
  history_.record(view_);
  // One step adds 10 pixels per coordinate unit, from 100 to 110 when going from scale 10 to 11.
  // The origin is not moved, so the world origin keeps its place on the screen.
  view_.scale += 1;
  Refresh();
}

void TMain::TB_ZoomMenoUnoClick() {
  if (in_help(14)) return;
  DisattStati();
  DisattHelp();
  history_.record(view_);
  // The scale stops at 1: at 0, screen_x and screen_y would put every point on the origin. The
  // redraw follows in both cases.
  if (view_.scale <= 1) {
    warn(msg(40), "VENTRIK Warning!");
    view_.scale = 1;
  } else {
    view_.scale -= 1;
  }
  Refresh();
}

void TMain::TB_ZoomExtentClick() {
  if (in_help(12)) return;
  ZoomExtens2();
  Refresh();
  DisattHelp();
}

// Joins the extents of the groups shown, on the two displayed factors, and fits the view to them.
// False means that no group is shown, which is reported here, or that fit_box refused the box.
bool TMain::ZoomExtens2() {
  bool any_shown = false;
  WorldBox box;
  const size_t xf = static_cast<size_t>(switches_.x_factor), yf = static_cast<size_t>(switches_.y_factor);
  for (int g = 0; g < GROUP_COUNT; ++g) {
    if (!switches_.group_shown[static_cast<size_t>(g)]) continue;
    any_shown = true;
    const GroupData& group = model_.groups[static_cast<size_t>(g)];
    // If every group shown is empty, the box keeps its inverted start values, from 10000 to
    // -10000. fit_box then finds a negative width and leaves the view unchanged.
    if (group.items.empty()) continue;
    box.xmin = std::min(box.xmin, group.min[xf]);
    box.xmax = std::max(box.xmax, group.max[xf]);
    box.ymin = std::min(box.ymin, group.min[yf]);
    box.ymax = std::max(box.ymax, group.max[yf]);
  }
  if (!any_shown) {
    plain(msg(36));
    return false;
  }
  return fit_box(view_, W_, H_, box);
}

void TMain::TB_ZoomPrecClick() {
  if (in_help(15)) return;
  DisattStati();
  DisattHelp();
  // At the first entry view_ is left untouched, so there is nothing to redraw.
  if (!history_.previous(view_)) {
    warn(msg(112), msg(111));
    return;
  }
  Refresh();
}

void TMain::TB_ZoomSuccClick() {
  if (in_help(16)) return;
  DisattStati();
  DisattHelp();
  if (!history_.next(view_)) {
    warn(msg(35), msg(111));
    return;
  }
  Refresh();
}

void TMain::TB_ZoomWinClick() {
  if (in_help(17)) return;
  DisattHelp();
  if (!TB_ZoomWin->isChecked()) {
    DisattStati();
    return;
  }
  release_modes_except(TB_ZoomWin);
  enter_mode(MODE_ZOOM_WINDOW, 87, FINCURSOR);
  history_.record(view_);
}

// Menu counterpart of the button: nothing has toggled TB_ZoomWin here, so it is checked by hand,
// after DisattStati has unchecked it with the others.
void TMain::ZoomFinestra1Click() {
  DisattStati();
  DisattHelp();
  TB_ZoomWin->setChecked(true);
  enter_mode(MODE_ZOOM_WINDOW, 87, FINCURSOR);
  history_.record(view_);
}

void TMain::TB_PanClick() {
  if (in_help(18)) return;
  DisattHelp();
  if (!TB_Pan->isChecked()) {
    DisattStati();
    return;
  }
  release_modes_except(TB_Pan);
  enter_mode(MODE_PAN, 88, MOVECURSOR);
  history_.record(view_);
}

void TMain::Muovi1Click() {
  DisattStati();
  DisattHelp();
  TB_Pan->setChecked(true);
  enter_mode(MODE_PAN, 88, MOVECURSOR);
  history_.record(view_);
}

void TMain::TB_ZoomInClick() {
  if (in_help(19)) return;
  DisattHelp();
  if (!TB_ZoomIn->isChecked()) {
    DisattStati();
    return;
  }
  release_modes_except(TB_ZoomIn);
  enter_mode(MODE_ZOOM_IN, 89, WINCURSOR);
  history_.record(view_);
}

void TMain::ZoomPiu1Click() {
  DisattStati();
  DisattHelp();
  enter_mode(MODE_ZOOM_IN, 89, WINCURSOR);
  history_.record(view_);
}

void TMain::TB_ZoomOutClick() {
  if (in_help(20)) return;
  DisattHelp();
  if (!TB_ZoomOut->isChecked()) {
    DisattStati();
    return;
  }
  release_modes_except(TB_ZoomOut);
  // A press with this tool takes 5 off the scale, so 6 is the smallest scale that still ends at 1
  // or more. Below that the mode is not entered, and MODE_NONE from the release above stays in
  // force.
  if (view_.scale <= 5) {
    // The refusal's explanation is the text, the usual warning caption the title.
    warn(msg(109), msg(111));
    return;
  }
  enter_mode(MODE_ZOOM_OUT, 90, OUTCURSOR);
  history_.record(view_);
}

void TMain::ZoomMeno1Click() {
  DisattStati();
  DisattHelp();
  if (view_.scale <= 5) {
    warn(msg(109), msg(111));
    return;
  }
  enter_mode(MODE_ZOOM_OUT, 90, OUTCURSOR);
  history_.record(view_);
}

// Zoom in and zoom out act at once on the press. Zoom window and pan only note the starting point
// here; PaintBox1MouseMove follows the pointer and PaintBox1MouseUp completes the action.
void TMain::PaintBox1MouseDown(Qt::MouseButton button, int mx, int my) {
  switch (tool_mode_) {
    case MODE_ZOOM_IN:
      history_.record(view_);
      zoom_on_point(view_, W_, H_, mx, my, 5);
      Refresh();
      break;
    case MODE_ZOOM_OUT:
      history_.record(view_);
      // Checked again because the mode outlasts a press: from scale 8 the first press gives 3, and
      // the next one only warns and centres the point with a change of 0.
      if (view_.scale > 5) {
        zoom_on_point(view_, W_, H_, mx, my, -5);
      } else {
        warn(msg(40), "VENTRIK Warning!");
        zoom_on_point(view_, W_, H_, mx, my, 0);
      }
      Refresh();
      break;
    case MODE_ZOOM_WINDOW:
      band_on_ = true;
      band_ = QRect(QPoint(mx, my), QPoint(mx, my));
      break;
    case MODE_PAN:
      dragging_ = true;
      press_ = QPoint(mx, my);
      set_plot_cursor(MANOCHIUSA);
      break;
    case MODE_DATA: data_press(mx, my); break;
    case MODE_DRAW_LINE: polyline_press(button, mx, my); break;
    case MODE_ERASE_LINE: erase_press(mx, my); break;
    default: break;
  }
}

void TMain::PaintBox1MouseMove(int mx, int my) {
  if (view_.scale == 0) view_.scale = 1;
  char text[64];
  // World values are thousandths, so 1500 is displayed as 1.500.
  std::snprintf(text, sizeof text, "coord X: %2.3f", world_x(view_, mx) / 1000.0);
  set_status(2, text);
  std::snprintf(text, sizeof text, "coord Y: %2.3f", world_y(view_, my) / 1000.0);
  set_status(3, text);
  if (tool_mode_ == MODE_PAN && dragging_) {
    // press_ stays at the starting point, so every move event shifts the view by a tenth of the
    // whole distance from it, and the plot travels faster the farther the pointer is.
    pan_step(view_, press_.x(), press_.y(), mx, my);
    set_plot_cursor(MANOCHIUSA);
    Refresh();
  } else if (tool_mode_ == MODE_ZOOM_WINDOW && band_on_) {
    band_.setBottomRight(QPoint(mx, my));
    PaintBox1->update();
  }
}

void TMain::PaintBox1MouseUp(Qt::MouseButton, int mx, int my) {
  if (tool_mode_ == MODE_PAN && dragging_) {
    set_plot_cursor(MOVECURSOR);
    set_status(4, "  ");
    history_.record(view_);
    dragging_ = false;
  } else if (tool_mode_ == MODE_ZOOM_WINDOW && band_on_) {
    // The band is switched off before zoom_to_band, so it no longer counts as active when one of
    // the messages below appears.
    band_on_ = false;
    PaintBox1->update();
    // Moving the pointer changes only the bottom right corner of band_, so left and top still hold
    // the pressed point even after a drag up or to the left. That lets zoom_to_band recognise such
    // a drag by its negative size.
    const BandResult result = zoom_to_band(view_, W_, H_, band_.left(), band_.top(), mx, my);
    if (result == BandResult::NotDownRight) warn(msg(70), "VENTRIK Warning!");
    if (result == BandResult::ZeroSize) plain(msg(117));
    band_ = QRect();
    history_.record(view_);
    // The tool itself stays active: only the cursor and the hint go, and the next press looks up
    // another element.
    Refresh();
  } else if (tool_mode_ == MODE_DATA) {
    set_plot_cursor(0);
    set_status(4, "  ");
  }
}

}  // namespace ventrik
