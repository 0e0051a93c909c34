// Rendering into an offscreen image: symbols and their records, edges, name placement, class and
// inertia filters, the search marker.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "viewer/plot_renderer.h"

namespace ventrik {
namespace {

// Paints small hand-made planes into a QImage and checks both the pixels and the records the
// renderer leaves behind. Scene loads its elements into a model and builds the label cache from
// it; its render then paints a canvas and keeps the image, records and outcome for the assertions.
// Tests change switches or class visibility between two renders, and the second render shows the
// effect. Coordinates are thousandths of a unit, so at scale 10 ten of them make one pixel.
PlaneElement element(const std::string& name, int x, int y, int class_no = 0, int rel = 500) {
  PlaneElement e;
  e.name = name;
  e.class_no = static_cast<int16_t>(class_no);
  e.coord[0] = x;
  e.coord[1] = y;
  e.rel_contrib[0] = rel;
  e.rel_contrib[1] = rel;
  return e;
}

// Owns the model and the switches that render_plot reaches through plain pointers, so both live as
// long as the records checked afterwards. Tests change these members directly between renders.
struct Scene {
  PlaneModel model;
  DisplaySwitches switches;
  LabelCache cache;
  RenderRecords records;
  QImage image;
  RenderOutcome outcome;

  // The groups come in the order active objects, supplementary objects, active variables,
  // supplementary variables. The cache is built from the model, so load has to come first;
  // factor_count is 2 because element fills two coordinates.
  explicit Scene(std::array<std::vector<PlaneElement>, GROUP_COUNT> groups) {
    kolm::PlaneContents contents;
    contents.factor_count = 2;
    contents.groups = std::move(groups);
    model.load(std::move(contents));
    cache.rebuild(model);
    switches.names_shown = true;
  }
  // A new canvas on each call keeps the pixels of an earlier render from satisfying a later check.
  // The painter is destroyed on return, so painting has ended by the time a test reads the image.
  void render(View view, int w = 200, int h = 100, bool marker = false, WorldPoint at = {}) {
    image = make_canvas(w, h);
    QPainter p(&image);
    RenderScene scene;
    scene.model = &model;
    scene.switches = &switches;
    scene.view = view;
    scene.width = w;
    scene.height = h;
    scene.marker_pending = marker;
    scene.marker = at;
    outcome = render_plot(p, scene, cache, records);
  }
  int items_of_kind(int kind) const {
    int n = 0;
    for (const DisplayItem& item : records.items) n += item.kind == kind;
    return n;
  }
};

// Screen x is 100 + world x * 10 / 100 and screen y is 50 - world y * 10 / 100, so world x 1000
// falls on pixel 200 and world y 500 on pixel 0.
const View CENTRED{10, 100, 50};  // W 200, H 100: the world origin at the centre

// "beyond" at 1010 falls on x = 201 and "above" at 510 on y = -1, so neither is recorded. The four
// that remain keep the order of their groups, which is why the variable is item 3.
TEST(Render, DrawsSymbolsInsideTheAreaEdgesIncludedAndRecordsThem) {
  Scene s({std::vector<PlaneElement>{element("mid", 0, 0), element("right-edge", 1000, 0), element("beyond", 1010, 0),
                                     element("top-edge", 0, 500), element("above", 0, 510)},
           {}, {element("var", -500, 0)}, {}});
  s.switches.names_shown = false;
  s.render(CENTRED);
  ASSERT_EQ(s.records.items.size(), 4u);
  EXPECT_EQ(s.records.items[1].x, 200);  // x = W is drawn, W + 1 is not
  EXPECT_EQ(s.records.items[2].y, 0);
  EXPECT_EQ(s.records.items[3].kind, KIND_ACTIVE_VARIABLE);
  ASSERT_EQ(s.records.occupied.size(), 4u);
  const OccupiedRect& box = s.records.occupied[0];
  EXPECT_EQ(box.left, 98);  // half-size 2 at scale 10
  EXPECT_EQ(box.bottom, 52);
  // The square: black outline from x - s, group colour inside, nothing at x + s.
  EXPECT_EQ(s.image.pixelColor(98, 48), QColor(Qt::black));
  EXPECT_EQ(s.image.pixelColor(99, 51), QColor(Qt::black));
  // World x -500 is pixel 50, so the variable's box runs from 48 to 52 and row 49 lies inside its
  // outline.
  EXPECT_EQ(s.image.pixelColor(50, 49), QColor(0, 0, 255).darker(100)) << "active variable fill";
  EXPECT_EQ(s.image.pixelColor(50, 51), QColor(Qt::black));
  EXPECT_EQ(s.image.pixelColor(150, 80), QColor(Qt::white));
  // Axes in red through the origin.
  EXPECT_EQ(s.image.pixelColor(100, 20), QColor(255, 0, 0));

  s.render(View{7, 100, 50});
  EXPECT_EQ(s.records.occupied[0].right - s.records.occupied[0].left, 2);  // half-size 1 below scale 8
  s.render(View{45, 100, 50});
  EXPECT_EQ(s.records.occupied[0].right - s.records.occupied[0].left, 10);
}

// Names are tried in load order against the boxes already taken. Each one placed here blocks its
// position for the next, so "delta" finds right, left and below all in use.
TEST(Render, FourNamesAtOnePointGoRightLeftBelowThenHide) {
  Scene s({std::vector<PlaneElement>{}, {}, {element("alpha", 0, 0), element("bravo", 0, 0),
                                              element("charlie", 0, 0), element("delta", 0, 0)}, {}});
  s.render(CENTRED);
  ASSERT_EQ(s.records.placed.size(), 3u);
  EXPECT_EQ(s.records.placed[0].position, LABEL_RIGHT);
  EXPECT_EQ(s.records.placed[0].left, 100 + 2 + 1);
  EXPECT_EQ(s.records.placed[1].position, LABEL_LEFT);
  EXPECT_EQ(s.records.placed[2].position, LABEL_BELOW);
  EXPECT_EQ(s.records.placed[2].top, 50 + 2 + 1);
  ASSERT_EQ(s.records.hidden.size(), 1u);
  EXPECT_EQ(s.records.hidden[0].text, "delta");
  EXPECT_EQ(s.outcome.hidden_count, 1);
  // Four symbol boxes and three name boxes: a hidden name reserves no room.
  EXPECT_EQ(s.records.occupied.size(), 4u + 3u);

  s.switches.names_shown = false;
  s.render(CENTRED);
  EXPECT_TRUE(s.records.placed.empty());
  EXPECT_TRUE(s.records.hidden.empty());
}

TEST(Render, ANameTouchingABoxOrTheEdgeTakesAnotherPlace) {
  // "b" sits where the right candidate of "a" would end exactly on its box's left edge.
  Scene probe({std::vector<PlaneElement>{}, {}, {element("aaaa", 0, 0)}, {}});
  probe.render(CENTRED);
  ASSERT_EQ(probe.records.placed.size(), 1u);
  // Box 0 is the symbol's, since symbols claim their room before names do. The name's width
  // depends on the font, so it is measured in this first scene instead of being written as a
  // number.
  const int right_edge = probe.records.occupied[1].right;  // the name box of "aaaa"
  // Turns a pixel back into world units, ten to the pixel. If right_edge were 130, world_b would
  // be 320, b's centre pixel 132 and its box would start at 130, two pixels to the left.
  const int world_b = (right_edge + 2 - 100) * 10;         // b's box then starts at right_edge
  Scene s({std::vector<PlaneElement>{element("b", world_b, 0)}, {}, {element("aaaa", 0, 0)}, {}});
  s.switches.names_shown = true;
  s.render(CENTRED);
  // Objects are named first: "b" goes right; then "aaaa" would touch b's square, so it goes left.
  ASSERT_EQ(s.records.placed.size(), 2u);
  EXPECT_EQ(s.records.placed[1].text, "aaaa");
  EXPECT_EQ(s.records.placed[1].position, LABEL_LEFT);

  // A name that would leave the area to the right goes left.
  Scene edge({std::vector<PlaneElement>{element("edge", 990, 0)}, {}, {}, {}});
  // World x 990 is pixel 199, so a name on the right would start at 199 + 2 + 1 = 202, past the
  // width of 200.
  edge.render(CENTRED);
  ASSERT_EQ(edge.records.placed.size(), 1u);
  EXPECT_EQ(edge.records.placed[0].position, LABEL_LEFT);
}

// "weak" has class 0 and is the one object counted as KIND_ACTIVE_OBJECT; a1 and a2 are counted
// under the class kind. "plain" is not counted among the cluster centres.
TEST(Render, ClassSwitchesAndMinimumInertiaFilterSymbolsAndNames) {
  Scene s({std::vector<PlaneElement>{element("a1", -300, 0, 1), element("a2", 300, 0, 2), element("weak", 0, 300, 0, 10)},
           {element("s2", 0, -300, 2)},
           {},
           {element("plain", 500, 300), element("clas01", -500, -300, 1), element("clas02", 500, -300, 2)}});
  ASSERT_EQ(s.model.class_count, 2);
  s.render(CENTRED);
  EXPECT_EQ(s.items_of_kind(KIND_ACTIVE_OBJECT_CLASS), 2);
  EXPECT_EQ(s.items_of_kind(KIND_SUPP_CLASS), 1);
  EXPECT_EQ(s.items_of_kind(KIND_CLUSTER_CENTRE), 2);
  EXPECT_EQ(s.items_of_kind(KIND_ACTIVE_OBJECT), 1);

  s.model.set_class_visible(2, false);
  s.render(CENTRED);
  EXPECT_EQ(s.items_of_kind(KIND_ACTIVE_OBJECT_CLASS), 1);
  EXPECT_EQ(s.items_of_kind(KIND_SUPP_CLASS), 0);
  EXPECT_EQ(s.items_of_kind(KIND_CLUSTER_CENTRE), 2);  // centres stay
  for (const PlacedLabel& l : s.records.placed) {
    EXPECT_NE(l.text, "a2");
    EXPECT_NE(l.text, "s2");
  }
  for (const HiddenLabel& l : s.records.hidden) EXPECT_NE(l.text, "a2");

  // The limit is compared with the sum of both displayed factors' relative contributions, and an
  // element equal to it stays: 20 passes a limit of 20 but not one of 21.
  s.switches.min_inertia = 21;  // "weak" has 10 + 10
  s.render(CENTRED);
  EXPECT_EQ(s.items_of_kind(KIND_ACTIVE_OBJECT), 0);
  s.switches.min_inertia = 20;
  s.render(CENTRED);
  EXPECT_EQ(s.items_of_kind(KIND_ACTIVE_OBJECT), 1);
}

TEST(Render, LargeObjectGroupsAreDrawnButNeverNamed) {
  std::vector<PlaneElement> many;
  // A grid of 40 columns and 50 rows, from pixel 20 to 176 across and inside the height of 100, so
  // no object is missing from the count for lying outside the area.
  for (int i = 0; i < 2000; ++i) many.push_back(element(std::string("o").append(std::to_string(i)), (i % 40) * 40 - 800, (i / 40) * 15 - 400));
  Scene s({many, {}, {}, {}});
  s.render(CENTRED);
  EXPECT_EQ(s.records.items.size(), 2000u);
  EXPECT_TRUE(s.records.placed.empty());
  EXPECT_TRUE(s.records.hidden.empty());
  // One object fewer brings the group under the limit. Placed and hidden names are added up
  // because a crowd this dense cannot be expected to find room for every name.
  many.pop_back();
  Scene t({many, {}, {}, {}});
  t.render(CENTRED);
  EXPECT_EQ(t.records.placed.size() + t.records.hidden.size(), 1999u);
}

TEST(Render, SearchMarkerInsideIsDrawnAndOutsideIsReported) {
  Scene s({std::vector<PlaneElement>{element("x", 0, 0)}, {}, {}, {}});
  s.switches.names_shown = false;
  // World (300, 300) is pixel (130, 20); the marker is grey ten pixels to the left and yellow at
  // its centre. World x 5000 would be pixel 600, outside the width of 200.
  s.render(CENTRED, 200, 100, true, {300, 300});
  EXPECT_FALSE(s.outcome.marker_outside);
  EXPECT_EQ(s.image.pixelColor(130 - 10, 20), QColor(128, 128, 128));
  EXPECT_EQ(s.image.pixelColor(130, 20), QColor(255, 255, 0));
  s.render(CENTRED, 200, 100, true, {5000, 0});
  EXPECT_TRUE(s.outcome.marker_outside);
}

TEST(Render, RulersMarkTheOriginAndUnitTicks) {
  QImage top = make_canvas(200, 20);
  {
    // The inner block destroys the painter, which ends painting before the pixels are read.
    QPainter p(&top);
    render_top_ruler(p, View{10, 50, 50}, 200);
  }
  EXPECT_EQ(top.pixelColor(50, 12), QColor(Qt::black));   // the origin tick
  EXPECT_EQ(top.pixelColor(150, 12), QColor(Qt::black));  // one unit = 100 pixels at scale 10
  EXPECT_EQ(top.pixelColor(100, 12), info_background_colour());
  QImage left = make_canvas(30, 100);
  {
    QPainter p(&left);
    render_left_ruler(p, View{10, 50, 50}, 100);
  }
  EXPECT_EQ(left.pixelColor(22, 50), QColor(Qt::black));
  EXPECT_EQ(left.pixelColor(27, 60), QColor(Qt::black));  // tenth of a unit below the origin
}

}  // namespace
}  // namespace ventrik
