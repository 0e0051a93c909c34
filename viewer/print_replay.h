#pragma once
// Printing: the picture of the last full redraw replayed on a page, every screen position scaled by
// the printable width over the plot width. The page is any QPainter device (printer, PDF, image).

#include <QPainter>
#include <QString>

#include <functional>
#include <vector>

#include "viewer/plot_renderer.h"

namespace ventrik {

struct PrintJob {
  int page_width = 0;   // device units
  int page_height = 0;
  int plot_width = 0;   // W in screen pixels
  View view;
  const RenderRecords* records = nullptr;
  const PolylineStore* polylines = nullptr;
  bool names_shown = true;
  QString title_caption = QStringLiteral("Title");  // in the interface language
  QString title;            // the text of the title field
  QString date_text;        // empty: not printed
  QString time_text;        // empty: not printed
  QString x_axis_text;      // status panel 0
  QString y_axis_text;      // status panel 1
  QString inertia_caption;  // followed by the minimum inertia
  int min_inertia = 0;
  std::function<void(int ticks)> on_tick;  // told after each tick drawn
};

constexpr int PRINT_MARGIN = 50;

// Scale from screen pixels to device units: printable width over W, in single precision.
float print_scale(int page_width, int plot_width);

void replay_print(QPainter& p, const PrintJob& job);

// The header's second line (x axis, minimum inertia, y axis), laid one after the other from x with a
// gap of a few characters so that no text runs into the next: their left ends.
std::vector<int> header_positions(const QFontMetrics& metrics, int x, const std::vector<QString>& texts);

}  // namespace ventrik
