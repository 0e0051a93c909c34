// The printed page: the plot scaled to the printable area with its proportions, and the names placed
// again at the page's scale so that they collide on paper no more than on screen.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPrinter>

#include <cmath>

#include "viewer/print_replay.h"
#include "viewer_fixture.h"

namespace ventrik {
namespace {

using test::plane_text;
using test::ViewerWindow;

// A crowd of named active objects on a spiral around the origin, close enough for their names to
// fight for room.
std::string crowded_plane() {
  std::vector<std::string> objects;
  for (int i = 0; i < 120; ++i) {
    const double angle = i * 0.5, radius = 150.0 + 28.0 * i;
    const int x = static_cast<int>(radius * std::cos(angle)), y = static_cast<int>(radius * std::sin(angle));
    objects.push_back("Element" + std::to_string(i) + " 0 " + std::to_string(x) + " " + std::to_string(y) +
                      " 100 100 10 10");
  }
  return plane_text({objects});
}

bool touch(const QRect& a, const QRect& b) {
  // Touching edges count as a collision, as on screen.
  return a.right() >= b.left() && b.right() >= a.left() && a.bottom() >= b.top() && b.bottom() >= a.top();
}

struct Page {
  QPageLayout::Orientation orientation;
  int plot_width, plot_height;  // the viewer's plot area on screen
};

TEST(ViewerPrintLayout, PlotKeepsItsProportionsAndNamesDoNotCollideOnThePage) {
  const Page pages[] = {{QPageLayout::Portrait, 1800, 1000},
                        {QPageLayout::Landscape, 1800, 1000},
                        {QPageLayout::Portrait, 640, 460},
                        {QPageLayout::Landscape, 500, 700}};
  for (const Page& page : pages) {
    SCOPED_TRACE(std::to_string(page.plot_width) + "x" + std::to_string(page.plot_height) +
                 (page.orientation == QPageLayout::Portrait ? " portrait" : " landscape"));
    ViewerWindow v({"ventrik"}, page.plot_width, page.plot_height);
    ASSERT_TRUE(v->FormCreate());
    v.dir.write("crowd.vnt", crowded_plane());
    v.open(v.dir.file("crowd.vnt"));
    v->TB_ScUnoClick();
    const RenderRecords& screen = v->records();
    ASSERT_GT(screen.placed.size(), 40u) << "the screen names most of the crowd";

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(v.dir.file("page.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(page.orientation);
    printer.setResolution(600);
    QPainter p;
    ASSERT_TRUE(p.begin(&printer));
    const PrintLayout layout = replay_print(p, v->print_job(printer.width(), printer.height()));
    ASSERT_TRUE(p.end());

    // Inside the printable area, below the header, as large as it can be with the plot's proportions.
    const int m = PRINT_MARGIN;
    const QRect plot = layout.plot;
    ASSERT_FALSE(plot.isEmpty());
    EXPECT_GE(plot.left(), m);
    EXPECT_GE(plot.top(), 3 * m);
    EXPECT_LE(plot.right(), printer.width() - m);
    EXPECT_LE(plot.bottom(), printer.height() - m);
    EXPECT_NEAR(double(plot.width()) / plot.height(), double(page.plot_width) / page.plot_height, 0.005);
    const bool fills_width = plot.width() >= printer.width() - 2 * m - 1;
    const bool fills_height = plot.bottom() >= printer.height() - m - 2;
    EXPECT_TRUE(fills_width || fills_height) << plot.width() << "x" << plot.height() << " on "
                                             << printer.width() << "x" << printer.height();

    // Every name the screen showed is printed, inside the plot, clear of every symbol and name.
    EXPECT_EQ(layout.names.size() + static_cast<size_t>(layout.names_left_out), screen.placed.size());
    EXPECT_LE(layout.names_left_out * 20, static_cast<int>(screen.placed.size())) << "hardly any name is lost";
    for (size_t i = 0; i < layout.names.size(); ++i) {
      const QRect& name = layout.names[i];
      EXPECT_TRUE(plot.contains(name)) << i;
      for (const QRect& symbol : layout.symbols) EXPECT_FALSE(touch(name, symbol)) << i;
      for (size_t j = i + 1; j < layout.names.size(); ++j) EXPECT_FALSE(touch(name, layout.names[j])) << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace ventrik
