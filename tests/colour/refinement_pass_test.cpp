/*
 * Covers the pass that turns whole iteration counts into in-between values for smoother colours.
 * TraceBand walks from a pixel in one direction until the count changes, RefineRows averages the
 * values found by distance and colours the pixel, and RefineTick drives this over the picture in
 * slices after a wait. Traces count y from the bottom while planes are stored from the top, so the
 * tests convert with PlaneRow.
 */
#include "colour/refinement_pass.h"

#include <gtest/gtest.h>

#include "colour/colourizer.h"
#include "colour/packed_colour.h"
#include "colour_scene.h"

namespace {

void Fill(ColourScene& s, std::uint32_t count) {
  for (int y = 0; y < s.planes.height; ++y) {
    for (int x = 0; x < s.planes.width; ++x) s.Set(x, y, count, kStateExact);
  }
}

// y counts from the bottom like memory rows; plane rows from the top.
int PlaneRow(const ColourScene& s, int y) { return s.planes.height - 1 - y; }

TEST(TraceBand, WalkRules) {
  struct Case {
    const char* name;
    int k;            // direction
    int dx, dy;       // offset of the differing cell (y up)
    std::uint32_t n;  // its count
    int value;
    int distance;
    bool jump;
  };
  // The value is the higher of the two counts at the boundary, held to one above the pixel's own
  // count: 59 gives 51 and 41 gives 50. The distance is 6 plus the steps taken, so a change at the
  // third cell gives 9. A difference of more than one is a jump on the first step only.
  const std::uint32_t c = 50;
  const Case cases[] = {
      {"next band right", 0, 1, 0, c + 1, 51, 7, false},
      {"lower band left", 1, -1, 0, c - 1, 50, 7, false},
      {"down is a lower y", 2, 0, -1, c + 1, 51, 7, false},
      {"up is a higher y", 3, 0, 1, c + 1, 51, 7, false},
      {"diagonal", 7, 1, 1, c + 1, 51, 7, false},
      {"half step", 8, 0, -1, c + 1, 51, 7, false},  // (0.5, -1): first cell (10, y - 1)
      {"jump on the first step", 0, 1, 0, c + 2, 0, 7, true},
      {"far count later", 0, 3, 0, c + 9, 51, 9, false},
      {"far lower count later", 0, 2, 0, c - 9, 50, 8, false},
  };
  for (const Case& tc : cases) {
    ColourScene s(30, 30);
    Fill(s, c);
    s.Set(10 + tc.dx, PlaneRow(s, 10 + tc.dy), tc.n, kStateExact);
    const BandTrace t = TraceBand(s.planes, 10, 10, tc.k, c);
    EXPECT_EQ(t.jump, tc.jump) << tc.name;
    EXPECT_EQ(t.distance, tc.distance) << tc.name;
    if (!tc.jump) {
      EXPECT_EQ(t.value, tc.value) << tc.name;
    }
  }
}

TEST(TraceBand, LeavingThePictureGivesTheOwnCount) {
  ColourScene s(30, 30);
  Fill(s, 40);
  const BandTrace right = TraceBand(s.planes, 10, 10, 0, 40);
  EXPECT_EQ(right.value, 40);
  EXPECT_EQ(right.distance, 6 + 19);  // stops on reaching x = W - 1
  const BandTrace left = TraceBand(s.planes, 10, 10, 1, 40);
  EXPECT_EQ(left.distance, 6 + 9);  // stops once x <= 1
  Fill(s, 1);
  // Count 1 gets 2000 in place of 25 when a walk finds no boundary, which leaves that direction
  // almost no weight in an average by distance.
  EXPECT_EQ(TraceBand(s.planes, 10, 10, 0, 1).distance, 2000);  // count 1 throughout
  Fill(s, 1500);
  EXPECT_EQ(TraceBand(s.planes, 10, 10, 0, 1500).distance, 25);
}

struct RefineScene : ColourScene {
  RefineScene() : ColourScene(24, 24) {
    display.limit = 65535;
    display.rangeLow = 2;
    display.rangeHigh = 400;
    // Neighbouring entries differ, so a pixel coloured from an index one off shows up as a
    // mismatch.
    table = IndexTable(65536);
    for (std::size_t i = 1; i < table.size(); ++i)
      table[i] = static_cast<std::uint32_t>(i * 40503u) & 0xFFFFFF;
  }
  std::vector<std::uint32_t> table;
  // lo = 1, scale = 65534 / 65534 = 1: index = trunc(v - 1) + 1.
  std::uint32_t Expect(float v) const {
    // For v = 100.5, i0 is 99 and t is trunc(0.5 * 255) = 127, mixing entries 100 and 101. A whole
    // value such as 100 gives t = 0.
    const int i0 = static_cast<int>(v - 1.0f);
    const std::uint32_t t =
        static_cast<std::uint32_t>((v - (static_cast<float>(i0) + 1.0f)) * 255.0f) & 255;
    return MixPacked(table[static_cast<std::size_t>(i0 + 1)],
                     table[static_cast<std::size_t>(i0 + 2)], t);
  }
};

TEST(RefineRows, EdgePixelsKeepTheirCount) {
  RefineScene s;
  Fill(s, 100);
  s.Set(5, PlaneRow(s, 5), 101, kStateExact);
  RefineRows(s.display, s.display.refinedImage, 0, 24, s.table.data());
  for (int x : {0, 1, 2, 22, 23}) {
    EXPECT_EQ(s.PixelOf(s.display.refinedImage, x, PlaneRow(s, 10)), s.Expect(100.0f)) << x;
  }
  EXPECT_EQ(s.PixelOf(s.display.refinedImage, 10, PlaneRow(s, 1)), s.Expect(100.0f));
}

TEST(RefineRows, BandDistanceWeighting) {
  RefineScene s;
  // Lower band below row 12 (y counted up), count 101 above.
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) s.Set(x, PlaneRow(s, y), y >= 12 ? 101 : 100, kStateExact);
  }
  RefineRows(s.display, s.display.refinedImage, 0, 24, s.table.data());
  // Directly below the boundary a pixel leans toward the upper band more
  // than one further down.
  auto v = [&](int y) {
    float sum = 0, weights = 0;
    for (int k = 0; k < kTraceDirections; ++k) {
      const BandTrace t = TraceBand(s.planes, 10, y, k, 100);
      // The weight is 1 / (d (d - 1)): from y = 11 the upward walk meets the boundary at distance
      // 7 and weighs 1/42, from y = 8 at distance 10 and weighs 1/90.
      const float span = static_cast<float>(t.distance) * static_cast<float>(t.distance - 1);
      sum += static_cast<float>(t.value) / span;
      weights += 1.0f / span;
    }
    return sum / weights;
  };
  EXPECT_GT(v(11), v(8));
  EXPECT_GT(v(11), 100.0f);
  EXPECT_LT(v(11), 101.0f);
  EXPECT_EQ(s.PixelOf(s.display.refinedImage, 10, PlaneRow(s, 11)), s.Expect(v(11)));
  EXPECT_EQ(s.PixelOf(s.display.refinedImage, 10, PlaneRow(s, 8)), s.Expect(v(8)));
}

TEST(RefineRows, AJumpKeepsTheCount) {
  RefineScene s;
  Fill(s, 100);
  s.Set(11, PlaneRow(s, 10), 102, kStateExact);  // two bands up, one step right
  s.Set(9, PlaneRow(s, 10), 99, kStateExact);
  RefineRows(s.display, s.display.refinedImage, 0, 24, s.table.data());
  // One jump drops the whole average, including the left neighbour, which is only one band away.
  EXPECT_EQ(s.PixelOf(s.display.refinedImage, 10, PlaneRow(s, 10)), s.Expect(100.0f));
}

TEST(RefineTick, StartsOnlyWithSmoothing) {
  RefineScene s;
  Fill(s, 100);
  s.render.Smoothing = 0;
  EXPECT_FALSE(RefineTick(s.display, 1000));
  EXPECT_EQ(s.display.refine.state, kRefineNotStarted);
}

TEST(RefineTick, WaitsThenRefinesFiveRowsPerJobAndShowsTheResult) {
  RefineScene s;
  Fill(s, 100);
  s.render.Smoothing = 1;
  s.display.renderJobs = 2;
  s.palette.DisplayTable();
  s.palette.StartFade(true, 50);
  EXPECT_TRUE(RefineTick(s.display, 1000));
  EXPECT_EQ(s.display.refine.state, kRefineWaiting);
  EXPECT_EQ(s.palette.fadeStep, 0u);  // the fade is completed before the jobs
  // The wait counts from the first tick at 1000 and must exceed 250: 1250 still waits, 1251 starts
  // and already does the first slice.
  EXPECT_TRUE(RefineTick(s.display, 1250));
  EXPECT_EQ(s.display.refine.state, kRefineWaiting);
  EXPECT_TRUE(RefineTick(s.display, 1251));
  EXPECT_EQ(s.display.refine.cursor, 10);
  EXPECT_TRUE(RefineTick(s.display, 1260));
  EXPECT_EQ(s.display.refine.cursor, 20);
  // Two jobs of five rows cover ten rows a tick, so 24 rows take three ticks; the last does the
  // remaining four and returns false because the pass is finished.
  EXPECT_FALSE(RefineTick(s.display, 1270));
  EXPECT_EQ(s.display.refine.state, kRefineComplete);
  EXPECT_EQ(s.display.frameImage.pixels, s.display.refinedImage.pixels);
  EXPECT_FALSE(RefineTick(s.display, 1280));
  // A gesture in progress holds the pass.
  s.display.refine.state = kRefineNotStarted;
  // The state is put back first, since a completed pass would return false anyway.
  s.display.userInteracting = true;
  EXPECT_FALSE(RefineTick(s.display, 1300));
}

}  // namespace
