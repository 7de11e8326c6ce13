#include "engine/limit_adaptation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/frame_harness.h"

TEST(ChooseLimit, RangeFollowsZoomInTheMandelbrotForm) {
  struct Case {
    int lowest, range;
    double zoom;
    bool julia;
    int maxIterations, lastLowest, expected;
  };
  const Case cases[] = {
      {1, 900, 2.3, false, 1000000, 1, 175},            // zoom term 174
      {1, 900, 0.01, false, 1000000, 1, 901},           // zoom term 5985: the range bounds
      {-1, 2000, 1e-9, false, 1000000, 37, 2037},       // slider moved: last lowest again
      {10, 900, 2.3, true, 1000000, 1, 910},            // Julia: always the full range
      {999990, 900, 1e-9, false, 1000000, 1, 1000000},  // capped at MaxIterations
      {5, 900, 0.0, false, 1000000, 1, 905},            // zoom 0: the 15728640 cap applies
  };
  for (const Case& c : cases) {
    int last = c.lastLowest;
    EXPECT_EQ(ChooseLimit(last, c.lowest, c.range, c.zoom, c.julia, c.maxIterations), c.expected);
    EXPECT_EQ(last, c.lowest == -1 ? c.lastLowest : c.lowest);
  }
}

namespace {
void Fill(PixelBuffers& p, std::uint32_t cell) {
  for (int i = 0; i < p.width * p.height; ++i) p.iteration[i] = cell;
}
const std::uint32_t kReset = PackCell(0, kStateNotComputed);
}  // namespace

TEST(RetirePixels, RaisedLimitResetsInsideCellsAndMarksAntialiasedOnesStale) {
  PixelBuffers p;
  p.Resize(5, 5);
  Fill(p, PackCell(40, kStateExact));
  p.iteration[p.Index(2, 2)] = PackCell(0, kStateExact);   // inside
  p.iteration[p.Index(0, 0)] = PackCell(90, kStateFinal);  // supersampled
  p.coverage[p.Index(0, 0)] = 17;
  p.iteration[p.Index(4, 4)] = PackCell(60, kStateChecked);
  RetirePixels(p, 128, 500);
  EXPECT_EQ(p.iteration[p.Index(2, 2)], kReset);
  for (const auto& [x, y] : {std::pair{2, 1}, {2, 3}, {1, 2}, {3, 2}})
    EXPECT_EQ(p.iteration[p.Index(x, y)], kReset);
  EXPECT_EQ(p.iteration[p.Index(1, 1)], PackCell(40, kStateExact));  // escaped exact: untouched
  EXPECT_EQ(p.iteration[p.Index(0, 0)], PackCell(90, kStateStale));
  EXPECT_EQ(p.coverage[p.Index(0, 0)], 255);
  EXPECT_EQ(p.iteration[p.Index(4, 4)], PackCell(60, kStateStale));
}

TEST(RetirePixels, LoweredLimitResetsCountsInTheDroppedRange) {
  PixelBuffers p;
  p.Resize(6, 1);
  const std::uint32_t row[6] = {PackCell(150, kStateExact),   PackCell(199, kStateExact),
                                PackCell(200, kStateChecked), PackCell(120, kStateExact),
                                PackCell(500, kStateFinal),   PackCell(300, kStateFineEstimate)};
  for (int x = 0; x < 6; ++x) p.iteration[x] = row[x];
  RetirePixels(p, 500, 200);
  EXPECT_EQ(p.iteration[0], row[0]);
  EXPECT_EQ(p.iteration[1], kReset);  // neighbour of 200
  EXPECT_EQ(p.iteration[2], kReset);
  EXPECT_EQ(p.iteration[3], kReset);  // neighbour of 200 and of 500
  EXPECT_EQ(p.iteration[4], kReset);
  EXPECT_EQ(p.iteration[5], kReset);  // an estimate, but a neighbour of 500
  // Neighbours that are themselves in range still reset their neighbours.
  p.Resize(4, 1);
  for (int x = 0; x < 4; ++x) p.iteration[x] = PackCell(x < 2 ? 300 : 50, kStateExact);
  RetirePixels(p, 500, 200);
  EXPECT_EQ(p.iteration[2], kReset);
  EXPECT_EQ(p.iteration[3], PackCell(50, kStateExact));
  RetirePixels(p, 200, 200);  // unchanged limit: nothing happens
  EXPECT_EQ(p.iteration[3], PackCell(50, kStateExact));
}

// Quiet stretches of a row are passed over eight cells at a time: a lone
// retired cell at any place in a row wider than such a stretch must still
// reset exactly itself and its four neighbours.
TEST(RetirePixels, ALoneRetiredCellAnywhereResetsItsCross) {
  const int kW = 29;
  const int kH = 3;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      PixelBuffers p;
      p.Resize(kW, kH);
      Fill(p, PackCell(40, kStateExact));
      p.iteration[p.Index(x, y)] = PackCell(0, kStateExact);  // inside: retires when raised
      RetirePixels(p, 128, 500);
      for (int cy = 0; cy < kH; ++cy) {
        for (int cx = 0; cx < kW; ++cx) {
          const bool inCross = std::abs(cx - x) + std::abs(cy - y) <= 1;
          ASSERT_EQ(p.iteration[p.Index(cx, cy)], inCross ? kReset : PackCell(40, kStateExact))
              << "retired (" << x << ", " << y << "), cell (" << cx << ", " << cy << ")";
        }
      }
    }
  }
}

// The renderer takes the two steps in shares of rows on its workers; a
// retired cell on the last row of one share resets the first row of the next.
TEST(RetirePixels, TakenInSharesOfRowsGivesWhatOneCallGives) {
  struct Case {
    int oldLimit, newLimit;
  };
  const int kW = 13;
  const int kH = 17;
  std::mt19937 random(5u);
  const std::uint8_t states[] = {kStateExact,        kStateChecked,        kStateFinal,
                                 kStateFineEstimate, kStateCoarseEstimate, kStateStale,
                                 kStateNotComputed};
  PixelBuffers start;
  start.Resize(kW, kH);
  for (int i = 0; i < kW * kH; ++i) {
    // Mostly escaped cells out of range, so that the resets stay sparse.
    const std::uint32_t count = random() % 8 == 0 ? random() % 3 * 150 : 100;
    start.iteration[static_cast<std::size_t>(i)] = PackCell(count, states[random() % 7]);
    start.coverage[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
  }
  for (const Case c : {Case{128, 500}, Case{500, 200}}) {
    PixelBuffers whole = start;
    RetirePixels(whole, c.oldLimit, c.newLimit);
    for (int shares : {2, 3, 5, kH}) {
      SCOPED_TRACE(testing::Message() << c.oldLimit << " to " << c.newLimit << ", " << shares);
      PixelBuffers shared = start;
      std::vector<std::uint8_t> retire(static_cast<std::size_t>(kW * kH), 7);
      for (int k = 0; k < shares; ++k)
        DecideRetiredRows(shared, c.oldLimit, c.newLimit, retire, kH * k / shares,
                          kH * (k + 1) / shares - 1);
      for (int k = shares - 1; k >= 0; --k)
        ResetRetiredRows(shared, retire, kH * k / shares, kH * (k + 1) / shares - 1);
      EXPECT_EQ(shared.iteration, whole.iteration);
      EXPECT_EQ(shared.coverage, whole.coverage);
    }
    EXPECT_NE(whole.iteration, start.iteration);
  }
}

namespace {
struct CountingHost : RenderHost {
  int calls = 0;
  int stopAfter = -1;
  bool ShuttingDown() override { return ++calls == stopAfter; }
};
}  // namespace

TEST(SampleCountRange, SamplesEveryPixelOfSmallImagesAndA240GridOfLargeOnes) {
  struct Case {
    int w, h, columns;  // sample columns: the host is asked once per column, never per sample
  };
  for (const Case c : {Case{100, 80, 100}, Case{1920, 1080, 240}, Case{300, 50, 240}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    FrameHarness h(c.w, c.h, 1);
    Fill(h.planes, PackCell(500, kStateExact));
    // One low cell on the sampling grid, one high cell between grid cells.
    const int gx = static_cast<int>(3 * static_cast<double>(c.w) / std::min(c.w, 240) + 0.5);
    h.planes.iteration[h.planes.Index(gx, 0)] = PackCell(20, kStateCoarseEstimate);
    if (c.w == 1920) h.planes.iteration[h.planes.Index(gx + 1, 0)] = PackCell(9000, kStateExact);
    CountingHost host;
    int lowest = -5, highest = -5;
    EXPECT_TRUE(SampleCountRange(h.View(), h.Statistics(), host, lowest, highest));
    EXPECT_EQ(host.calls, c.columns);
    EXPECT_EQ(lowest, 20);
    EXPECT_EQ(highest, 500);
  }
}

TEST(SampleCountRange, EvaluatesCellsWithoutResultAndStopsAtShutdown) {
  FrameHarness h(40, 30, 1);
  h.location.AValue = 3.0;  // everything escapes at once out here
  h.location.BValue = 3.0;
  CountingHost host;
  int lowest = -5, highest = -5;
  EXPECT_TRUE(SampleCountRange(h.View(), h.Statistics(), host, lowest, highest));
  EXPECT_LE(lowest, highest);
  EXPECT_LT(highest, 5);
  EXPECT_EQ(CellState(h.planes.iteration[0]), kStateNotComputed);  // nothing stored

  CountingHost stopping;
  stopping.stopAfter = 10;
  int low = -5, high = -5;
  EXPECT_FALSE(SampleCountRange(h.View(), h.Statistics(), stopping, low, high));
  EXPECT_EQ(stopping.calls, 10);
  h.planes.Resize(0, 0);
  EXPECT_FALSE(SampleCountRange(h.View(), h.Statistics(), host, low, high));
}

TEST(FrameRendererLimit, FirstCoarsePassAdaptsTheLimitAndTracesBlankZooms) {
  struct TraceHost : RenderHost {
    std::string trace;
    void DebugTrace(const char* text) override { trace += text; }
  };
  FrameHarness h(64, 48, 1);
  TraceHost host;
  FrameRenderer renderer(h.location, 100.0, h.settings, h.texture, h.pool, host, 2);
  renderer.SetPlanes(&h.planes);
  renderer.SetUnlimitedSlices(true);
  h.location.AValue = -0.3;  // all inside: a blank picture
  h.location.BValue = -0.1;
  h.location.Zoom = 0.05;
  renderer.StartFrame();
  renderer.RenderTick();
  EXPECT_FALSE(renderer.LimitCheckPending());
  EXPECT_EQ(host.trace, "Blank Zoom\n");
  // Lowest = highest = the old limit 128: new limit 128 + min(900, zoom term).
  EXPECT_EQ(h.location.Limit, 128 + 900);
}
