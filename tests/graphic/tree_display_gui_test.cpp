// The tree display's window offscreen: what it draws, the level under the pointer in both
// languages, the picture it saves and prints, following a rewritten tree file, one instance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPrinter>

#include <cstdlib>
#include <fstream>

#include "graphic/levels_fixture.h"
#include "platform/named_instance.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "tools/graphic/chart_painter.h"
#include "tools/graphic/graphic_window.h"

namespace graphic {
namespace {

const QSize SIZE(1000, 560);

// A tree file of n levels from n + 1 classes down to 2 with the shares falling evenly; labels as
// the clustering writes them: all below 40 levels, every second from 40, every third from 70.
std::string tree_text(int levels) {
  std::string labels, shares;
  const int step = levels < 40 ? 1 : (levels < 70 ? 2 : 3);
  for (int i = 0; i < levels; ++i) {
    labels += i % step == 0 ? std::to_string(levels + 1 - i) + " " : "- ";
    shares += std::to_string(0.95 - 0.9 * i / levels) + " ";
  }
  return "1 " + std::to_string(levels) + "\n" + labels + "\npart " + shares + "\n";
}

struct Display {
  explicit Display(int language = 0) {
    dir.write("tree.grf", "1 2\n3 2 \npart 0.900000 0.600000 \n");
    dir.write("CENTRI.PAR", kolm::test::levels_file_bytes(kolm::test::seven_objects_levels()));
    window = std::make_unique<GraphicWindow>(CommandLine{dir.file("tree.grf"), language});
    window->resize(SIZE);
    window->chart()->resize(SIZE);
  }
  kolm::test::TempDir dir;
  std::unique_ptr<GraphicWindow> window;
};

void move_pointer(QWidget* widget, QPointF at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

TEST(TreeDisplay, LabelsFollowTheTreeFile) {
  // 45 levels: the odd levels show their numbers, the others none; 70: every third. Below 40
  // every level has its number, and two-digit numbers need a second row to stay apart.
  for (int levels : {39, 45, 70}) {
    kolm::test::TempDir dir;
    dir.write("tree.grf", tree_text(levels));
    TreeModel model;
    ASSERT_EQ(load_tree_model(dir.file("tree.grf"), model), TreeState::Read);
    QImage image(SIZE, QImage::Format_RGB32);
    QPainter p(&image);
    ChartRecord record;
    paint_chart(p, QRectF(QPointF(0, 0), QSizeF(SIZE)), model, Texts(0), -1, "", &record);
    p.end();
    std::vector<QString> expected;  // left to right: fewest classes first
    for (auto label = model.labels.rbegin(); label != model.labels.rend(); ++label)
      if (*label != 0) expected.push_back(QString::number(*label));
    std::vector<QString> drawn;
    for (const auto& [text, at] : record.labels) drawn.push_back(text);
    EXPECT_EQ(drawn, expected) << levels;
    // Every level has its mark, the fewest classes leftmost.
    ASSERT_EQ(record.marks.size(), static_cast<size_t>(levels));
    EXPECT_GT(record.marks.front().x(), record.marks.back().x());
  }
}

TEST(TreeDisplay, DrawsTheCurveAndTheDendrogram) {
  Display display;
  const QImage image = display.window->picture(SIZE);
  const ChartLayout layout = chart_layout(QRectF(QPointF(0, 0), QSizeF(SIZE)));
  for (int level = 0; level < 2; ++level) {
    const QPoint mark = level_mark(layout, display.window->model(), level).toPoint();
    EXPECT_EQ(image.pixel(mark), MARK_COLOUR) << level;
  }
  // The root bar joins the two top branches at the top of the tree panel.
  const QRectF tree = layout.tree;
  const int root_y = static_cast<int>(tree.top());
  bool found = false;
  for (int x = static_cast<int>(tree.left()); x < tree.right() && !found; ++x)
    for (int y = root_y - 1; y <= root_y + 1; ++y) found = found || image.pixel(x, y) == TREE_COLOUR;
  EXPECT_TRUE(found);

  // Without the levels file the right panel holds the reason instead.
  std::filesystem::remove(display.dir.file("CENTRI.PAR"));
  display.window->load();
  EXPECT_EQ(display.window->chart()->note().toStdString(), Texts(0)(Text::LevelsMissing));
  const QImage bare = display.window->picture(SIZE);
  for (int x = static_cast<int>(tree.left()); x < tree.right(); x += 2)
    for (int y = static_cast<int>(tree.top()); y < tree.bottom(); y += 2) ASSERT_NE(bare.pixel(x, y), TREE_COLOUR);
}

TEST(TreeDisplay, PointerShowsTheNumberOfClassesInBothLanguages) {
  for (int language : {0, 1}) {
    Display display(language);
    ChartView* chart = display.window->chart();
    const ChartLayout layout = chart_layout(QRectF(chart->rect()));
    move_pointer(chart, level_mark(layout, display.window->model(), 0));
    EXPECT_EQ(chart->highlighted(), 0);
    const QString expected = language == 1 ? "Classi: 3" : "Classes: 3";
    EXPECT_TRUE(display.window->pointer_text().startsWith(expected)) << display.window->pointer_text().toStdString();
    EXPECT_TRUE(display.window->pointer_text().endsWith("0.900000"));
    // High in the dendrogram, above the second level, two classes remain.
    move_pointer(chart, QPointF(layout.tree.center().x(), layout.tree.top() + layout.tree.height() * 0.1));
    EXPECT_EQ(chart->highlighted(), 1);
    EXPECT_TRUE(display.window->pointer_text().startsWith(language == 1 ? "Classi: 2" : "Classes: 2"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    EXPECT_TRUE(display.window->pointer_text().isEmpty());
  }
}

TEST(TreeDisplay, SavesAndPrintsThePicture) {
  Display display;
  const QString png = QString::fromStdString(display.dir.file("tree.png"));
  ASSERT_TRUE(display.window->save_picture(png));
  QImage saved(png, "PNG");
  ASSERT_FALSE(saved.isNull());
  const QImage shown = display.window->picture();
  EXPECT_EQ(saved.size(), shown.size());
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown);
  EXPECT_FALSE(display.window->save_picture(QString::fromStdString(display.dir.file("no/such/folder/tree.png"))));

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(display.dir.file("tree.pdf")));
  ASSERT_TRUE(display.window->print_on(printer));
  std::ifstream pdf(display.dir.file("tree.pdf"), std::ios::binary);
  std::string head(4, '\0');
  pdf.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
}

TEST(TreeDisplay, FollowsATreeFileRewrittenByANewRun) {
  Display display;
  ASSERT_EQ(display.window->model().levels(), 2);
  // A new run replaces the file, as a clustering does.
  std::filesystem::remove(display.dir.file("tree.grf"));
  display.dir.write("tree.grf", tree_text(5));
  QElapsedTimer clock;
  clock.start();
  while (display.window->model().levels() != 5 && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(display.window->model().levels(), 5);
  // The levels file of the old run does not fit the new tree file.
  EXPECT_EQ(display.window->model().levels_state, LevelsState::Mismatch);
  EXPECT_FALSE(display.window->model().has_dendrogram());
}

// Another run of the main program asks the running display for its tree: the display turns to it
// and follows that file from then on.
TEST(TreeDisplay, ShowsTheTreeOfTheRunThatAsked) {
  kolm::test::TempDir tmp, second_run;
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  const std::string name = "Graphic_test_" + std::to_string(::getpid());
  {
    Display display;
    display.window->follow_requests(name);
    ASSERT_EQ(display.window->model().levels(), 2);
    second_run.write("tree.grf", tree_text(4));
    ASSERT_TRUE(kolm::send_instance_request(name, second_run.file("tree.grf")));
    QElapsedTimer clock;
    clock.start();
    while (display.window->model().levels() != 4 && clock.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(display.window->model().levels(), 4);
    EXPECT_EQ(display.window->tree_file(), second_run.file("tree.grf"));
    // The first run's tree changing no longer moves the display.
    display.dir.write("tree.grf", tree_text(6));
    second_run.write("tree.grf", tree_text(3));
    clock.restart();
    while (display.window->model().levels() != 3 && clock.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(display.window->model().levels(), 3);
  }
  if (before != nullptr) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
}

TEST(TreeDisplay, ASecondStartLeavesAtOnce) {
  // The lock files live in the temporary folder, here one of the test's own.
  kolm::test::TempDir tmp;
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  kolm::NamedInstance running;
  ASSERT_TRUE(running.acquire("Graphic_is_running"));
  const std::string program = std::string(KOLM_BIN_DIR) + "/graphic";
  tmp.write("tree.grf", "1 1\n2 \npart 0.5 \n");
  const kolm::ProcessOutcome outcome = kolm::run_process({program, tmp.file("tree.grf"), "0"}, true);
  running.release();
  if (before != nullptr) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_TRUE(outcome.started) << outcome.error;
  EXPECT_EQ(outcome.exit_code, 0);
}

}  // namespace
}  // namespace graphic
