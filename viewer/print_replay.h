#pragma once
// Printing: the picture of the last full redraw replayed on a page. The plot area is scaled to the
// printable area below the header, keeping its proportions; symbols, lines and fonts keep their
// size relative to the plot, and the names are placed again at the page's scale by the rule the
// screen uses, so that they collide on paper no more than on screen. The page is any QPainter
// device (printer, PDF, image).

#include <QPainter>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

#include "viewer/plot_renderer.h"

namespace ventrik {

struct PrintJob {
  int page_width = 0;   // device units
  int page_height = 0;
  int plot_width = 0;   // W in screen pixels
  int plot_height = 0;  // H in screen pixels
  int label_font_size = 7;  // the names' point size on screen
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

// What went where on the page, in device units.
struct PrintLayout {
  QRect plot;                  // the plot area
  float scale = 0;             // device units per screen pixel
  std::vector<QRect> symbols;  // the boxes the symbols hold
  std::vector<QRect> names;    // the names printed
  int names_left_out = 0;      // names shown on screen that found no room on the page
};

// The largest rectangle of the plot's proportions within the printable area below header_bottom.
PrintLayout print_layout(int page_width, int page_height, int header_bottom, int plot_width, int plot_height);

// Prints the job; an empty layout when there is no plot to print.
PrintLayout replay_print(QPainter& p, const PrintJob& job);

// The header's second line (x axis, minimum inertia, y axis), laid one after the other from x with a
// gap of a few characters so that no text runs into the next: their left ends.
std::vector<int> header_positions(const QFontMetrics& metrics, int x, const std::vector<QString>& texts);

}  // namespace ventrik
