// The view arithmetic: transform, symbol sizes, pick tolerances, zooms, pan and the history.
#include <gtest/gtest.h>

#include "viewer/polylines.h"
#include "viewer/view.h"

namespace ventrik {
namespace {

TEST(ViewArithmetic, SymbolHalfSizeAndPickToleranceFollowTheScale) {
  const std::pair<int, int> half[] = {{1, 1}, {7, 1}, {8, 2}, {14, 2}, {15, 3}, {24, 3}, {25, 4}, {44, 4}, {45, 5}, {300, 5}};
  for (auto [scale, s] : half) EXPECT_EQ(symbol_half_size(scale), s) << scale;
  const std::pair<int, int> tolerance[] = {{1, 30}, {9, 30}, {10, 25}, {29, 25}, {30, 10}, {100, 10}};
  for (auto [scale, t] : tolerance) EXPECT_EQ(pick_tolerance(scale), t) << scale;
}

TEST(ViewArithmetic, TransformTruncatesTowardZeroAndInverts) {
  const View v{10, 320, 230};
  EXPECT_EQ(screen_x(v, 1000), 420);   // one unit is 100 pixels at scale 10
  EXPECT_EQ(screen_y(v, 1000), 130);
  EXPECT_EQ(screen_x(v, -15), 319);    // -1.5 pixels cut toward zero
  EXPECT_EQ(screen_y(v, -15), 231);
  EXPECT_EQ(world_x(v, 420), 1000);
  EXPECT_EQ(world_y(v, 130), 1000);
  EXPECT_EQ(world_x(v, 317), -30);
  EXPECT_EQ(world_x(View{0, 0, 0}, 10), 100);  // scale 0 counts as 10
  // Coordinates far outside stay finite screen positions.
  EXPECT_GT(screen_x(View{1000000, 0, 0}, 2147483647), 0);
}

TEST(ViewArithmetic, ZoomOnTheCentreOnlyAddsToTheScale) {
  View v{10, 320, 230};
  zoom_on_point(v, 640, 460, 320, 230, 5);
  EXPECT_EQ(v, (View{15, 320, 230}));
  // Zooming on another point brings it to the centre (up to the truncation of world / 100).
  View w{10, 320, 230};
  zoom_on_point(w, 640, 460, 420, 130, 5);  // world (1000, 1000)
  EXPECT_EQ(w.scale, 15);
  EXPECT_EQ(screen_x(w, 1000), 320);
  EXPECT_EQ(screen_y(w, 1000), 230);
}

TEST(ViewArithmetic, BandZoomFitsWidthOrHeightAndRefusesBadBands) {
  struct Case {
    int w, h;
    int scale;
  };
  // View of 640 x 460 at scale 10: 6.4 x 4.6 units; the band's longer side decides, a square its height.
  // The ratio is single precision: 4600 / 2000 is 2.2999999..., so 100 x 200 gives 22.
  const Case cases[] = {{200, 100, 32}, {100, 200, 22}, {150, 150, 30}};
  for (const Case& c : cases) {
    View v{10, 320, 230};
    ASSERT_EQ(zoom_to_band(v, 640, 460, 100, 100, 100 + c.w, 100 + c.h), BandResult::Zoomed);
    EXPECT_EQ(v.scale, c.scale) << c.w << "x" << c.h;
  }
  View v{10, 320, 230};
  EXPECT_EQ(zoom_to_band(v, 640, 460, 300, 300, 200, 200), BandResult::NotDownRight);
  EXPECT_EQ(zoom_to_band(v, 640, 460, 300, 300, 400, 300), BandResult::NotDownRight);
  EXPECT_EQ(v, (View{10, 320, 230}));
  View big{1000, 320, 230};  // a 3-pixel band within one world unit
  EXPECT_EQ(zoom_to_band(big, 640, 460, 10, 21, 13, 24), BandResult::ZeroSize);
  EXPECT_EQ(big, (View{1000, 320, 230}));
}

TEST(ViewArithmetic, FitBoxAddsAMarginAndKeepsAUsableScale) {
  View v;
  WorldBox box{-980, -480, 980, 480};  // 2 x 1 units with the margin
  ASSERT_TRUE(fit_box(v, 640, 460, box));
  EXPECT_EQ(v.scale, 32);
  EXPECT_EQ(v.origin_x, 320);
  EXPECT_EQ(v.origin_y, 230);
  View flat;  // 2 x 0.4 units in 640 x 100: the height decides although the box is wider
  ASSERT_TRUE(fit_box(flat, 640, 100, WorldBox{-980, -180, 980, 180}));
  EXPECT_EQ(flat.scale, 25);
  View wide;
  ASSERT_TRUE(fit_box(wide, 640, 460, WorldBox{-200000, -10, 200000, 10}));
  EXPECT_EQ(wide.scale, 1);  // would be 0 and stop every later zoom
  View same{7, 1, 2};
  EXPECT_FALSE(fit_box(same, 640, 460, WorldBox{}));  // nothing widened the box
  EXPECT_EQ(same, (View{7, 1, 2}));
}

TEST(ViewArithmetic, PanMovesATenthOfTheDistanceEachStep) {
  View v{10, 320, 230};
  pan_step(v, 100, 100, 150, 100);
  EXPECT_EQ(v.origin_x, 325);
  pan_step(v, 100, 100, 150, 100);
  EXPECT_EQ(v.origin_x, 330);
  pan_step(v, 100, 100, 95, 91);  // toward zero: -0.5 -> 0, -0.9 -> 0
  EXPECT_EQ(v.origin_x, 330);
  EXPECT_EQ(v.origin_y, 230);
}

TEST(ViewHistoryTest, StepsBackAndForthAndKeepsTheNewestWhenFull) {
  ViewHistory h;
  h.reset(View{10, 0, 0});
  View v;
  EXPECT_FALSE(h.previous(v));
  EXPECT_FALSE(h.next(v));
  h.record(View{11, 0, 0});
  h.record(View{12, 0, 0});
  ASSERT_TRUE(h.previous(v));
  EXPECT_EQ(v.scale, 11);
  ASSERT_TRUE(h.previous(v));
  EXPECT_EQ(v.scale, 10);
  ASSERT_TRUE(h.next(v));
  ASSERT_TRUE(h.next(v));
  EXPECT_EQ(v.scale, 12);
  EXPECT_FALSE(h.next(v));

  for (int s = 13; s < 60; ++s) h.record(View{s, 0, 0});
  EXPECT_EQ(h.current(), ViewHistory::CAPACITY - 1);
  EXPECT_EQ(h.last(), ViewHistory::CAPACITY - 1);
  EXPECT_EQ(h.at(19).scale, 59);
  EXPECT_EQ(h.at(0).scale, 40);  // the oldest views went
  int steps = 0;
  while (h.previous(v)) ++steps;
  EXPECT_EQ(steps, 19);
  EXPECT_EQ(v.scale, 40);
}

TEST(Polylines, CrossingTestAndErasingTheTopmostHit) {
  EXPECT_TRUE(segments_cross({0, 0}, {10, 10}, {0, 10}, {10, 0}));
  EXPECT_FALSE(segments_cross({0, 0}, {10, 0}, {0, 5}, {10, 5}));
  EXPECT_FALSE(segments_cross({0, 0}, {4, 4}, {5, 5}, {10, 0}));

  PolylineStore store;
  for (WorldPoint p : {WorldPoint{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}) store.add_point(p);
  store.finish(true);
  ASSERT_EQ(store.at(0).points.size(), 5u);  // closed: the first point again
  for (WorldPoint p : {WorldPoint{0, 0}, {1000, 0}, {1000, 1000}}) store.add_point(p);
  store.finish(false);
  ASSERT_EQ(store.at(1).points.size(), 3u);
  EXPECT_EQ(store.erase_at({5000, 5000}, 50), -1);  // far from both
  EXPECT_EQ(store.erase_at({500, 500}, 50), -1);    // the square lies inside, crossing no side
  EXPECT_EQ(store.erase_at({500, 0}, 50), 1);       // both share the bottom side: the later one goes
  EXPECT_FALSE(store.at(1).finished);
  EXPECT_EQ(store.erase_at({500, 0}, 50), 0);       // then the one under it
  EXPECT_EQ(store.erase_at({500, 0}, 50), -1);

  store.add_point({1, 1});
  for (int i = 1; i < PolylineStore::MAX_POINTS - 1; ++i) store.add_point({i, i});
  EXPECT_EQ(store.add_point({7, 7}), PolylineStore::AddResult::PolylineFull);
  store.finish(true);
  EXPECT_EQ(store.at(2).points.size(), static_cast<size_t>(PolylineStore::MAX_POINTS));
  store.finish(true);  // no point: nothing finished, no number used
  EXPECT_EQ(store.current(), 3);
}

}  // namespace
}  // namespace ventrik
