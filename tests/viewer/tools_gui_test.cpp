// The element tools of the viewer window: data panel, search, classes, polylines, printing and
// saving the picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "viewer/print_replay.h"
#include "viewer_fixture.h"

namespace ventrik {
namespace {

using test::fixture;
using test::plane_text;
using test::ViewerWindow;

// One active object at the world origin, seen at scale 10 with the origin at the centre.
void open_single(ViewerWindow& v) {
  // ASSERT_TRUE leaves the function it stands in by a plain return, so this helper has to return
  // void.
  ASSERT_TRUE(v->FormCreate());
  v.dir.write("one.vnt", plane_text({{"Solo 0 0 0 100 200 30 40"}}));
  v.open(v.dir.file("one.vnt"));
  // The fixed pixel positions in the tests depend on this step. The origin then lies at pixel
  // (320, 230) and one pixel covers 10 world units.
  v->TB_ScUnoClick();
}

TEST(ViewerDataTool, PicksWithinTheToleranceAndPlacesThePanel) {
  ViewerWindow v;
  open_single(v);
  v->MostraDati1Click();
  EXPECT_EQ(v->tool_mode(), MODE_DATA);
  EXPECT_TRUE(v->TB_Mostra->isChecked());
  // At scale 10 the pick tolerance is 25 units. Two pixels off the origin is 20 units and hits,
  // while three pixels, tried further down, is 30 and misses.
  v->PaintBox1MouseDown(Qt::LeftButton, 322, 230);  // 20 world units away
  EXPECT_EQ(v.box_count(), 0u);
  EXPECT_EQ(v->NomeOgg->text(), "Solo");
  EXPECT_EQ(v->LDatiTipoOgg->text(), "Active objects");
  EXPECT_EQ(v->Label23->text(), "Factor 1");
  EXPECT_EQ(v->In_Rel2->text(), "200");
  EXPECT_EQ(v->In_Ass1->text(), "30");
  EXPECT_EQ(v->Coord1->text(), "0");
  // With room enough, the panel goes 200 pixels left of the pointer and 180 above it, here to
  // (122, 50).
  EXPECT_EQ(v->data_panel_position(), QPoint(322 - 200, 230 - 180));
  EXPECT_EQ(v->canvas().pixelColor(320, 230), QColor(255, 255, 0));  // the yellow square
  v->PaintBox1MouseUp(Qt::LeftButton, 322, 230);
  // Releasing the button leaves two spaces in the status field, not an empty string.
  EXPECT_EQ(v->status_text(4), "  ");
  v->PaintBox1MouseDown(Qt::LeftButton, 323, 230);  // 30 units: nothing
  EXPECT_EQ(v.last_box_text(), "No element under the pointer.");

  v.dir.write("two.vnt", plane_text({{"a 0 -3190 1900 0 0 0 0"}}));
  v.open(v.dir.file("two.vnt"));
  v->TB_ScUnoClick();
  v->MostraDati1Click();
  v->PaintBox1MouseDown(Qt::LeftButton, 1, 40);  // (-3190, 1900)
  // Left and above would give (-199, -140), off the window, so the panel goes 60 pixels right of
  // the pointer and 30 below it.
  EXPECT_EQ(v->data_panel_position(), QPoint(61, 70));
}

TEST(ViewerDataTool, LaterElementsAndLaterGroupsWin) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  v.open(fixture("clusters.vnt"));
  v->TB_ScUnoClick();
  v->MostraDati1Click();
  // The offset of (-80, -40) pixels is world (-800, 400), because screen y grows downward. With
  // several elements within the tolerance, the last one examined is taken, so the supplementary
  // variable beats the one clicked on.
  v->PaintBox1MouseDown(Qt::LeftButton, 320 - 80, 230 - 40);  // Milano; Roma and clas01 are within 25
  EXPECT_EQ(v->NomeOgg->text(), "clas01");
  EXPECT_EQ(v->LDatiTipoOgg->text(), "Supplementary variables");
  // setChecked emits no clicked signal, so a change of a box in these tests is followed by a
  // direct call of its handler.
  v->CheckVarSupp->setChecked(false);
  v->CheckVarSuppClick();  // group switches play no part in picking
  v->MostraDati1Click();
  v->PaintBox1MouseDown(Qt::LeftButton, 320 - 80, 230 - 40);
  EXPECT_EQ(v->NomeOgg->text(), "clas01");
}

TEST(ViewerSearch, MarksTheChosenElementOrWarnsWhenOutside) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  v.open(fixture("clusters.vnt"));
  v->TB_ScUnoClick();
  v->TB_Cerca2Click();
  EXPECT_TRUE(v->CercaPanel->isVisibleTo(v.main.get()));
  EXPECT_TRUE(v->CBox1->isEnabled());
  v->CB3Change(0);  // AGE at (500, 500)
  EXPECT_FALSE(v->CercaPanel->isVisibleTo(v.main.get()));
  // (500, 500) is pixel (370, 180) at scale 10. The grey mark is looked for 8 pixels to the right,
  // clear of the element's own symbol.
  EXPECT_EQ(v->canvas().pixelColor(370 + 8, 180), QColor(128, 128, 128));
  v->TB_ZoomPiuUnoClick();
  // With the origin in the top left corner and scale 100, AGE falls at pixel (500, -500), above
  // the canvas. Choosing it again must therefore warn instead of marking it.
  v->view() = View{100, 0, 0};
  v->CB3Change(0);
  EXPECT_EQ(v.last_box_text(), "The element found lies outside the view.");
  // The count is taken after the warning, so a repaint that warned again would raise it.
  const size_t boxes = v.box_count();
  v->Refresh();
  EXPECT_EQ(v.box_count(), boxes);  // warned once
}

TEST(ViewerClasses, CheckBoxesSwitchTheirClassByNumber) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  std::vector<std::string> objects, centres;
  for (int j = 1; j <= 12; ++j) {
    // The first number after the name is the class, followed by x and y. Class j has one object on
    // the x axis and one centre on the y axis, so no two elements share a place.
    objects.push_back(std::string("o").append(std::to_string(j)) + " " + std::to_string(j) + " " + std::to_string(j * 50) + " 0 1 1 1 1");
    centres.push_back(std::string("clas").append(std::to_string(j)) + " " + std::to_string(j) + " 0 " + std::to_string(j * 30) + " 1 1 1 1");
  }
  v.dir.write("k.vnt", plane_text({objects, {}, {}, centres}));
  v.open(v.dir.file("k.vnt"));
  ASSERT_EQ(v->model().class_count, 12);
  QCheckBox* chk12 = v->PanClassi3->findChild<QCheckBox*>("Chk12");
  ASSERT_NE(chk12, nullptr);
  EXPECT_EQ(chk12->text(), "Class12");
  // The rows start at y 30 and are 18 pixels apart, so the twelfth box is 11 steps down, at y 228.
  EXPECT_EQ(chk12->geometry().topLeft(), QPoint(20, 30 + 18 * 11));
  v->TB_ClassiClick();
  chk12->setChecked(false);
  v->DrawClassi3Click();
  EXPECT_FALSE(v->model().class_shown(12));
  EXPECT_TRUE(v->model().class_shown(1));
  // The hidden class must be missing from the drawing records too, not just be marked as hidden in
  // the model, since printing replays those records.
  for (const DisplayItem& item : v->records().items) {
    if (item.kind == KIND_ACTIVE_OBJECT_CLASS) {
      EXPECT_NE(item.class_no, 12);
    }
  }
  v->DeSelectAllClick();
  v->DrawClassi3Click();
  EXPECT_FALSE(v->model().class_shown(1));
  v->SelectAllClick();
  v->DrawClassi3Click();
  EXPECT_TRUE(v->model().class_shown(12));
}

TEST(ViewerPolylines, ClosingEndingAndErasing) {
  ViewerWindow v;
  open_single(v);
  v->TB_DrawLine->setChecked(true);
  v->TB_DrawLineClick();
  EXPECT_EQ(v->tool_mode(), MODE_DRAW_LINE);
  for (QPoint p : {QPoint(100, 100), QPoint(200, 100), QPoint(200, 200), QPoint(100, 200)}) {
    v->PaintBox1MouseDown(Qt::LeftButton, p.x(), p.y());
  }
  EXPECT_EQ(v->canvas().pixelColor(103, 100), QColor(Qt::black));  // the cross of a point
  // The right button opens the panel and adds no point: the closed line below has the four clicked
  // points plus the first one repeated.
  v->PaintBox1MouseDown(Qt::RightButton, 100, 200);
  EXPECT_TRUE(v->PolyPanel->isVisibleTo(v.main.get()));
  v->BChiudiClick();
  ASSERT_EQ(v->polylines().at(0).points.size(), 5u);  // four sides
  // Pixel (100, 150) lies on the side from the last point back to the first, which exists only
  // because the line was closed.
  EXPECT_EQ(v->canvas().pixelColor(100, 150), QColor(Qt::black));
  for (QPoint p : {QPoint(400, 100), QPoint(500, 100), QPoint(500, 200), QPoint(400, 200)}) {
    v->PaintBox1MouseDown(Qt::LeftButton, p.x(), p.y());
  }
  // Quitting the panel finishes the line as it stands. No fifth point is added, and the side that
  // would run through (400, 150) stays undrawn.
  v->BTPolyPanelQuitClick();
  ASSERT_EQ(v->polylines().at(1).points.size(), 4u);  // three sides
  EXPECT_EQ(v->canvas().pixelColor(400, 150), QColor(Qt::white));
  EXPECT_EQ(v->tool_mode(), MODE_DRAW_LINE);

  v->DrawPolylineeCheck->setChecked(false);
  v->DrawPolylineeCheckClick();
  EXPECT_EQ(v->canvas().pixelColor(100, 150), QColor(Qt::white));
  // The lines are shown again so that the white pixel at the end proves an erasure and not a
  // hidden layer.
  v->DrawPolylineeCheck->setChecked(true);
  v->DrawPolylineeCheckClick();

  v->TB_EraseLine->setChecked(true);
  v->TB_EraseLineClick();
  EXPECT_EQ(v->tool_mode(), MODE_ERASE_LINE);
  EXPECT_FALSE(v->TB_DrawLine->isChecked());
  v->PaintBox1MouseDown(Qt::LeftButton, 600, 400);
  EXPECT_TRUE(v->polylines().at(0).finished);
  EXPECT_TRUE(v->polylines().at(1).finished);
  // A hit needs a side of the polyline to cross the small square around the pointer, so a click in
  // the middle of the outline erases nothing.
  v->PaintBox1MouseDown(Qt::LeftButton, 150, 150);  // inside the square, crossing none of its sides
  EXPECT_TRUE(v->polylines().at(0).finished);
  // Two pixels below the top side at y 100, near enough for that side to cross the pointer's
  // square.
  v->PaintBox1MouseDown(Qt::LeftButton, 150, 102);
  // An erased line keeps its place in the store and only loses its finished flag, so the second
  // line is still number 1.
  EXPECT_FALSE(v->polylines().at(0).finished);
  EXPECT_TRUE(v->polylines().at(1).finished);
  EXPECT_EQ(v->canvas().pixelColor(100, 150), QColor(Qt::white));
}

PrintJob job_for(const RenderRecords& records, const PolylineStore& lines, bool names, View view) {
  PrintJob job;
  job.page_width = 1100;
  job.page_height = 1500;
  job.plot_width = 100;  // the plot goes to (50, 300) and is 1000 x 1000: f = 10
  job.plot_height = 100;
  job.view = view;
  // The job holds plain pointers, so the records and the polylines must outlive it.
  job.records = &records;
  job.polylines = &lines;
  job.names_shown = names;
  job.title = "T";
  return job;
}

TEST(ViewerPrinting, ReplaysRecordsAtPageScaleWithOrWithoutNames) {
  RenderRecords records;
  // Records hold canvas pixels, while polylines hold world points that the replay passes through
  // the view. The item at (20, 60) prints at (50 + 200, 300 + 600).
  records.items.push_back({KIND_ACTIVE_OBJECT, 20, 60, 0});
  records.placed.push_back({LABEL_RIGHT, 23, 50, "Name", 20, 60});
  PolylineStore lines;
  for (WorldPoint p : {WorldPoint{-500, -300}, {500, -300}}) lines.add_point(p);  // screen y 80
  lines.finish(false);
  // The origin is in the middle of the 100 x 100 plot, which puts the axes at page x 550 and y
  // 800.
  const View view{10, 50, 50};
  int ticks = 0;
  for (bool names : {true, false}) {
    QImage page(1100, 1500, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    PrintJob job = job_for(records, lines, names, view);
    job.on_tick = [&](int n) { ticks = n; };
    const PrintLayout layout = replay_print(p, job);
    p.end();
    ASSERT_EQ(layout.plot, QRect(50, 300, 1000, 1000));
    EXPECT_EQ(page.pixelColor(250, 900), QColor(255, 0, 0));    // the square at (20, 60) x 10
    EXPECT_EQ(page.pixelColor(230, 900), QColor(Qt::black));    // its outline: half-size 2 x 10
    EXPECT_EQ(page.pixelColor(400, 1100), QColor(Qt::black));   // the polyline, always printed
    EXPECT_EQ(page.pixelColor(400, 1120), QColor(Qt::white));
    // The counted area lies right of the square, which ends at x 270, below the horizontal axis at
    // y 800 and left of the vertical one at x 550. Only the name can darken it.
    int dark = 0;
    for (int y = 830; y < 910; ++y) {
      for (int x = 290; x < 400; ++x) dark += page.pixelColor(x, y) != QColor(Qt::white);
    }
    if (names) {
      ASSERT_EQ(layout.names.size(), 1u);
      // The square's centre is at 50 + 200, its half-size is 20, and one canvas pixel is 10 on the
      // page, so the name starts at 280. That agrees with the recorded label position of 23.
      EXPECT_EQ(layout.names[0].left(), 50 + 200 + 20 + 10) << "right of the square, a scaled pixel away";
      EXPECT_EQ(layout.names[0].bottom(), 300 + 600 + 20);
      EXPECT_GT(dark, 10) << "the name is printed";
    } else {
      EXPECT_TRUE(layout.names.empty());
      EXPECT_EQ(dark, 0) << "no name without names";
    }
  }
  EXPECT_EQ(ticks, 4);  // 500 -> 400, 300, 200, 100 in the plot (0 is its left edge)

  // Cleared so that the 4 left by the loop cannot reach the next check.
  ticks = 0;
  QImage page(1100, 1500, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter p(&page);
  // An origin 5 pixels left of the plot would put the vertical axis at page x 0, which is on the
  // paper but outside the plot. The axis and its ticks must then be left out.
  PrintJob left = job_for(records, lines, true, View{10, -5, 50});
  left.on_tick = [&](int n) { ticks = n; };
  replay_print(p, left);
  p.end();
  EXPECT_EQ(ticks, 0);
  // Row 700 is above the horizontal axis at 800, the square and the polyline, so only a vertical
  // axis could blacken it. The range stops short of the plot's edges at 50 and 1050.
  for (int x = 52; x < 1048; ++x) ASSERT_NE(page.pixelColor(x, 700), QColor(Qt::black)) << "no vertical axis, x " << x;
}

TEST(ViewerPrinting, PrintsToAPdfFileAndResetsThePanel) {
  ViewerWindow v;
  ASSERT_TRUE(v->FormCreate());
  v.open(fixture("clusters.vnt"));
  // Output to a PDF file lets the print run without a printer, and it is set before the print
  // panel is opened.
  v->printer().setOutputFormat(QPrinter::PdfFormat);
  v->printer().setOutputFileName(QString::fromStdString(v.dir.file("out.pdf")));
  v->TB_StampaClick();
  EXPECT_GT(v->page_width(), 0);
  v->Titolo->setText("Survey");
  v->CKDataPanStampa->setChecked(true);
  v->BTStampaPanStampaClick();
  EXPECT_EQ(v.last_box_text(), "Printing finished.");
  QFile pdf(QString::fromStdString(v.dir.file("out.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
  EXPECT_GT(pdf.size(), 1000);
  // The title is reset to a single space, not to an empty string.
  EXPECT_EQ(v->Titolo->text(), " ");
  EXPECT_FALSE(v->CKDataPanStampa->isChecked());
  EXPECT_FALSE(v->PanStampa->isVisibleTo(v.main.get()));
}

// The header's texts follow one another with room between them, however long each is.
TEST(ViewerPrinting, HeaderTextsDoNotRunIntoEachOther) {
  QImage page(2400, 600, QImage::Format_RGB32);
  QPainter p(&page);
  QFont font("Arial");
  font.setPointSize(10);
  p.setFont(font);
  const std::vector<QString> texts = {"X: Fact. 1 : 45.20 %", "Min. inertia 250", "Y: Fact. 2 : 31.00 %"};
  const std::vector<int> at = header_positions(p.fontMetrics(), 30, texts);
  // The sizes must agree before the loop reads at[i + 1].
  ASSERT_EQ(at.size(), texts.size());
  EXPECT_EQ(at[0], 30);
  for (size_t i = 0; i + 1 < texts.size(); ++i) {
    EXPECT_LT(at[i] + p.fontMetrics().horizontalAdvance(texts[i]), at[i + 1]) << texts[i].toStdString();
  }
}

// Every type holds the same picture: the plot with its rulers and, below it, the axes with their
// percentages. PNG is offered first; the chosen file's extension names the type written.
TEST(ViewerSaving, WritesTheSamePictureInEveryTypeAndReportsACancel) {
  // The small 300 x 200 canvas gives the sizes expected below.
  ViewerWindow v({"ventrik"}, 300, 200);
  ASSERT_TRUE(v->FormCreate());
  v.open(fixture("clusters.vnt"));
  v->TB_ZoomPiuUnoClick();
  // Each save takes one prepared answer from the file chooser. When none is left, the chooser
  // counts as cancelled, which the last call of Salva1Click relies on.
  v.ui->file_answers.push_back({v.dir.file("plot.bmp")});
  v->Salva1Click();
  const kolm::FileChooserRequest& request = v.ui->file_requests.back();
  ASSERT_EQ(request.filters.size(), 3u);
  EXPECT_EQ(request.filters[0].pattern, "*.PNG");
  EXPECT_EQ(request.filters[2].pattern, "*.PDF");
  EXPECT_EQ(request.filters[1].label, "BMP files");  // named in the viewer's language
  EXPECT_EQ(request.default_extension, "png");
  EXPECT_EQ(request.mode, kolm::FileChooserMode::Save);
  EXPECT_EQ(v.dir.read("plot.bmp").substr(0, 2), "BM");
  const QImage bmp(QString::fromStdString(v.dir.file("plot.bmp")), "BMP");
  // The upper case extension must select PNG just as the lower case one would.
  v.ui->file_answers.push_back({v.dir.file("plot.PNG")});
  v->Salva1Click();
  // The PNG signature begins with a byte that is not a letter, so the name is read from the second
  // byte.
  EXPECT_EQ(v.dir.read("plot.PNG").substr(1, 3), "PNG");
  const QImage png(QString::fromStdString(v.dir.file("plot.PNG")));
  // The left ruler takes 30 columns, the top ruler 20 rows and the axis texts 24 rows below the
  // plot, which makes 330 x 244.
  ASSERT_EQ(png.size(), QSize(30 + 300, 20 + 200 + 24));
  // QImage counts images of different formats as unequal, so both are brought to one format first.
  EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), png.convertToFormat(QImage::Format_RGB32))
      << "the bitmap holds the same picture";
  EXPECT_EQ(png.pixelColor(30 + 10, 20 + 10), v->canvas().pixelColor(10, 10));
  EXPECT_EQ(png.pixelColor(5, 20 + 50), v->left_ruler().pixelColor(5, 50));
  bool axis_text = false;
  for (int x = 30; x < png.width() && !axis_text; ++x) {
    // The search covers rows 222 to 241, leaving out two rows at each edge of the strip so that a
    // border line would not pass for text.
    for (int y = 20 + 200 + 2; y < png.height() - 2; ++y) axis_text = axis_text || png.pixelColor(x, y) != Qt::white;
  }
  EXPECT_TRUE(axis_text) << "the axes are written below the plot";
  v.ui->file_answers.push_back({v.dir.file("plot.pdf")});
  v->Salva1Click();
  EXPECT_EQ(v.dir.read("plot.pdf").substr(0, 4), "%PDF");
  v->Salva1Click();  // no answer: cancelled
  EXPECT_EQ(v.last_box_text(), "Saving cancelled: no file was written.");
  v->show();
  v->resize(700, 500);
  v.ui->file_answers.push_back({v.dir.file("window.bmp")});
  v->Button1Click();
  QImage window(QString::fromStdString(v.dir.file("window.bmp")));
  // The expected size is read back from the window because its minimum size may overrule the
  // resize. At exactly 700 x 500 the picture would be 700 x 458.
  EXPECT_EQ(window.size(), QSize(v->width(), v->height() - 42));
}

}  // namespace
}  // namespace ventrik
