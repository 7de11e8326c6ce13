#include "engine/frame_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/frame_harness.h"
#include "engine/frame_views.h"
#include "engine/point_evaluation.h"
#include "engine/supersample.h"
#include "support/plane_compare.h"

namespace {

// Mandelbrot and Julia views with large inside areas, boundaries and
// filaments; the last one is far outside (everything escapes at once).
const TestView kViews[] = {
    {"whole set", -2.4, -1.3, 2.6, 0, false, 0.0, 0.0},
    {"seahorse valley", -0.80, 0.10, 0.08, 0, false, 0.0, 0.0},
    {"cubic", -1.3, -1.3, 2.6, 1, false, 0.0, 0.0},
    {"degree six", -1.2, -1.2, 2.4, 4, false, 0.0, 0.0},
    {"julia", -1.6, -1.2, 2.4, 0, true, -0.12, 0.75},
    {"cardioid inside", -0.3, -0.1, 0.2, 0, false, 0.0, 0.0},
};

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every cell of a completed frame is the exact evaluation of its pixel, a
// supersampled value of its pixel, or an interior fill of an inside pixel.
struct CellKinds {
  int exact = 0, supersampled = 0, filled = 0;
};

CellKinds ExpectFrameMatchesDirectEvaluation(FrameHarness& h, bool antialiasing) {
  const FrameView view = h.View();
  const PixelBuffers& p = h.planes;
  const int limit = view.limit;
  PointBatch scratch;
  CellKinds kinds;
  int& exact = kinds.exact;
  int& supersampled = kinds.supersampled;
  int& filled = kinds.filled;
  int failures = 0;
  for (int y = 0; y < p.height && failures < 10; ++y) {
    for (int x = 0; x < p.width && failures < 10; ++x) {
      const std::size_t i = p.Index(x, y);
      const std::uint32_t cell = p.iteration[i];
      const std::uint8_t state = CellState(cell);
      const Complex2 point = view.Point(x, y);
      float frac = 0.0f, shade = 0.0f;
      const int direct =
          EvaluatePoint(*view.evaluator, point.re, point.im, limit, view.code, view.julia, &frac,
                        &shade, view.steps.column, view.steps.row);
      const std::uint32_t directCount = direct >= limit ? 0u : static_cast<std::uint32_t>(direct);
      bool ok = false;
      if (state == (antialiasing ? kStateChecked : kStateExact)) {
        ok = CellCount(cell) == directCount && SameFloat(p.smoothing[i], frac) &&
             SameFloat(p.shading[i], shade);
        ++exact;
      } else if (state == kStateFinal) {
        const bool fillValue =
            CellCount(cell) == 0 && p.smoothing[i] == 0.0f && p.shading[i] == kInsideShade;
        if (fillValue && directCount == 0) {
          ok = true;
          ++filled;
        }
        for (int level = 1; level <= 12 && !ok && antialiasing; ++level) {
          std::uint8_t coverage = 0;
          float sf = 0.0f, ss = 0.0f;
          const int count = SupersamplePixel(view, scratch, level, point, view.steps.column,
                                             view.steps.row, &coverage, &sf, &ss);
          const std::uint32_t stored = count >= limit ? 0u : static_cast<std::uint32_t>(count);
          ok = CellCount(cell) == stored && SameFloat(p.smoothing[i], sf) &&
               SameFloat(p.shading[i], ss) && p.coverage[i] == coverage;
          if (ok) ++supersampled;
        }
      }
      if (!ok) {
        ++failures;
        ADD_FAILURE() << "cell (" << x << ", " << y << ") state " << int(state) << " count "
                      << CellCount(cell) << " direct " << directCount;
      }
    }
  }
  return kinds;
}

}  // namespace

TEST(FrameRenderer, CompletedFrameEqualsDirectEvaluation) {
  struct Size {
    int w, h, threads;
  };
  struct Mode {
    bool antialiasing, texture, light;
  };
  // Without the light the coarse grids' anchors are kept as exact results.
  for (const Mode mode : {Mode{false, true, true}, Mode{true, true, true}, Mode{true, false, true},
                          Mode{false, true, false}, Mode{true, false, false}}) {
    CellKinds total;
    for (const TestView& v : kViews) {
      for (const Size s : {Size{97, 61, 2}, Size{160, 120, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << v.name << " " << s.w << "x" << s.h << " aa " << mode.antialiasing
                     << " texture " << mode.texture << " light " << mode.light);
        FrameHarness h(s.w, s.h, s.threads);
        ApplyView(h, v);
        const bool aa = mode.antialiasing;
        h.settings.AntialiasOn = aa;
        h.texture.Texture = mode.texture;
        h.texture.Light3D = mode.light;
        h.RenderFrame();
        ASSERT_FALSE(h.renderer->FrameActive());
        const CellKinds kinds = ExpectFrameMatchesDirectEvaluation(h, aa);
        total.exact += kinds.exact;
        total.supersampled += kinds.supersampled;
        total.filled += kinds.filled;
      }
    }
    // Each kind of cell was met and checked.
    EXPECT_GT(total.filled, 0);
    EXPECT_EQ(total.supersampled > 0, mode.antialiasing);
    EXPECT_EQ(total.exact > 0, !mode.antialiasing || !mode.texture);
  }
}

// The every-cell pass computes an anchor of the 4-cell grid again only when
// its result depended on the grid: through the light's neighbour samples,
// which lie a grid step away. Otherwise the anchor is already the cell's
// exact result and is kept.
TEST(FrameRenderer, FourGridAnchorsAreExactUnlessTheLightSamplesNeighbours) {
  for (const bool light : {false, true}) {
    SCOPED_TRACE(light ? "light on" : "light off");
    FrameHarness h(64, 48, 2);
    ApplyView(h, kViews[1]);
    h.texture.Light3D = light;
    h.renderer->StartFrame();
    while (h.renderer->FrameActive() && h.renderer->Band(0).gridStep != 0) {
      h.renderer->RenderTick();
    }
    ASSERT_TRUE(h.renderer->FrameActive());
    const FrameView view = h.View();
    const GridOrigin origin = h.renderer->Origin();
    int anchors = 0;
    for (int y = origin.gy; y < h.planes.height; y += 4) {
      for (int x = origin.gx; x < h.planes.width; x += 4) {
        const std::size_t i = h.planes.Index(x, y);
        const std::uint8_t state = CellState(h.planes.iteration[i]);
        ++anchors;
        if (light) {
          EXPECT_EQ(state, kStateCoarseEstimate) << x << ", " << y;
          continue;
        }
        ASSERT_EQ(state, kStateExact) << x << ", " << y;
        const Complex2 p = view.Point(x, y);
        float frac = 0.0f, shade = 0.0f;
        const int count =
            EvaluatePoint(*view.evaluator, p.re, p.im, view.limit, view.code, view.julia, &frac,
                          &shade, view.steps.column, view.steps.row);
        EXPECT_EQ(CellCount(h.planes.iteration[i]), count >= view.limit ? 0u : unsigned(count));
        EXPECT_TRUE(SameFloat(h.planes.smoothing[i], frac)) << x << ", " << y;
        EXPECT_TRUE(SameFloat(h.planes.shading[i], shade)) << x << ", " << y;
      }
    }
    EXPECT_EQ(anchors, 16 * 12);
  }
}

TEST(FrameRenderer, InsideViewIsMostlyFilledByInteriorBoxes) {
  FrameHarness h(200, 150, 2);
  ApplyView(h, kViews[5]);
  h.settings.AntialiasOn = false;
  h.RenderFrame();
  int filled = 0;
  for (int i = 0; i < 200 * 150; ++i) {
    if (h.planes.iteration[i] == PackCell(0, kStateFinal)) {
      ++filled;
      EXPECT_EQ(h.planes.smoothing[i], 0.0f);
      EXPECT_EQ(h.planes.shading[i], -1.0f);
    }
  }
  EXPECT_GT(filled, 200 * 150 / 2);
}

TEST(FrameRenderer, OneAndTwoThreadsGiveIdenticalPlanes) {
  for (const TestView& v : kViews) {
    SCOPED_TRACE(v.name);
    FrameHarness one(131, 90, 1);
    FrameHarness two(131, 90, 2);
    for (FrameHarness* h : {&one, &two}) {
      ApplyView(*h, v);
      h->settings.AntialiasOn = false;
      h->RenderFrame();
    }
    EXPECT_EQ(one.location.Limit, two.location.Limit);
    EXPECT_TRUE(SamePlanes(one.planes, two.planes));
  }
}

// The cut lies on the interior fill's lattice of 24 rows (which the coarse
// grid of 8 passes through) nearest the middle; 288 and 312 are equally near.
TEST(FrameRenderer, SplitsBandsOnTheInteriorLatticeNearTheMiddle) {
  FrameHarness h(50, 600, 1);
  h.renderer->ResetFrame();
  const BandJob& upper = h.renderer->Band(0);
  const BandJob& lower = h.renderer->Band(1);
  EXPECT_EQ(upper.y, 287);
  EXPECT_EQ(upper.yEnd, 0);
  EXPECT_EQ(upper.dir, -1);
  EXPECT_EQ(lower.y, 288);
  EXPECT_EQ(lower.yEnd, 599);
  EXPECT_EQ(lower.dir, 1);
  EXPECT_EQ(upper.gridStep, 8);
  EXPECT_EQ(lower.state, kBandRefining);
}

TEST(FrameRenderer, BandsWalkGridEightFourEveryCellThenAntialiasing) {
  FrameHarness h(64, 64, 2);
  h.renderer->StartFrame();
  std::string passes;
  for (int tick = 0; tick < 10 && h.renderer->FrameActive(); ++tick) {
    const BandJob& band = h.renderer->Band(1);
    passes += std::to_string(band.state) + ":" + std::to_string(band.gridStep) + " ";
    h.renderer->RenderTick();
  }
  EXPECT_EQ(passes, "0:8 0:4 0:0 1:0 ");
  EXPECT_EQ(h.renderer->LowestState(), kBandDone);
  EXPECT_DOUBLE_EQ(h.renderer->FrameProgress(), 100.0);
}

namespace {
// A clock that moves 20 ms per reading on each thread: with 30 ms slices
// every band runs exactly one batch of cells per slice.
thread_local std::int64_t gFakeTime = 0;
std::int64_t SteppingClock(double unitsPerSecond) {
  gFakeTime += 2000;
  return static_cast<std::int64_t>(static_cast<double>(gFakeTime) * unitsPerSecond / 100000.0);
}
}  // namespace

TEST(FrameRenderer, StoppedSliceResumesAtExactlyTheNextCell) {
  // Everything escapes here, so no interior fill writes ahead of the walk.
  // The lower band (rows 24 to 63) holds more than three slices of cells.
  const int W = 37, H = 64;
  FrameHarness sliced(W, H, 1);
  FrameHarness whole(W, H, 1);
  for (FrameHarness* h : {&sliced, &whole}) {
    h->location.AValue = 3.0;
    h->location.BValue = 3.0;
    h->location.Zoom = 1.0;
    h->settings.AntialiasOn = false;
    // Unlit and untextured, so no value depends on when the light normaliser
    // was set: the two frames reach it at different cells.
    h->texture.Texture = false;
    h->texture.Light3D = false;
    h->renderer->SetBlockSize(0);  // straight to the every-cell pass
    // The straw length stretches each stored fraction by a tone that depends
    // on the limit in force when the cell was evaluated; the limit adapts
    // after the first slice, which ends at a different cell in each run.
    h->texture.StrawLength = 0.0f;
  }
  sliced.renderer->SetUnlimitedSlices(false);
  sliced.renderer->SetClock(&SteppingClock);

  sliced.renderer->StartFrame();
  sliced.renderer->SyncEvaluator();  // RenderTick's duty; the bands are run by hand here
  BandJob& band = sliced.renderer->MutableBand(1);  // the lower half, downwards
  const int firstRow = band.y;
  ASSERT_EQ(band.dir, 1);
  ASSERT_EQ(band.gridStep, 0);
  int visited = 0;
  for (int slice = 0; slice < 3; ++slice) {
    sliced.renderer->RenderBand(band);
    EXPECT_TRUE(sliced.renderer->StopRequested());
    visited += 240;
    // Cells before the walk position are done, the next one is untouched.
    const int next = firstRow * W + visited;
    ASSERT_EQ(band.y * W + band.x, next);
    EXPECT_EQ(CellState(sliced.planes.iteration[next - 1]), kStateExact);
    EXPECT_EQ(CellState(sliced.planes.iteration[next]), kStateNotComputed);
  }
  // Finish with the ticks and compare with an uninterrupted frame.
  while (sliced.renderer->FrameActive()) sliced.renderer->RenderTick();
  whole.RenderFrame();
  const int w = whole.planes.width;
  EXPECT_TRUE(SamePlane("iteration", whole.planes.iteration, sliced.planes.iteration, w));
  EXPECT_TRUE(SamePlane("smoothing", whole.planes.smoothing, sliced.planes.smoothing, w));
  EXPECT_TRUE(SamePlane("shading", whole.planes.shading, sliced.planes.shading, w));
}

TEST(FrameRenderer, SlicedFrameCompletesWithRebalancing) {
  FrameHarness h(120, 90, 2, 4);
  ApplyView(h, kViews[1]);
  h.settings.AntialiasOn = true;
  h.renderer->SetUnlimitedSlices(false);
  h.renderer->SetClock(&SteppingClock);
  const int ticks = h.RenderFrame();
  EXPECT_GT(ticks, 10);
  EXPECT_FALSE(h.renderer->FrameActive());
  for (int i = 0; i < 120 * 90; ++i) {
    const std::uint8_t state = CellState(h.planes.iteration[i]);
    ASSERT_TRUE(state == kStateChecked || state == kStateFinal) << i << " " << int(state);
  }
}

TEST(FrameRenderer, WithoutPlanesOrFrameNothingIsRendered) {
  FrameHarness h(30, 20, 1);
  h.renderer->SetPlanes(nullptr);
  h.renderer->StartFrame();
  for (int i = 0; i < 3; ++i) h.renderer->RenderTick();
  EXPECT_TRUE(h.renderer->FrameActive());
  EXPECT_EQ(h.renderer->FrameProgress(), 0.0);
  h.renderer->SetPlanes(&h.planes);
  h.renderer->ResetFrame();
  h.renderer->SetFrameActive(false);
  h.renderer->RenderBand(h.renderer->MutableBand(0));
  EXPECT_EQ(h.planes.iteration[0], PackCell(0, kStateNotComputed));
}

TEST(FrameRenderer, AFrameNeverStartsAboveTheHardCap) {
  FrameHarness h(30, 20, 1);
  ApplyView(h, kViews[5]);  // mostly inside: every inside pixel runs to the limit
  h.settings.MaxIterations = 1000;
  h.location.Limit = 16000000;
  h.renderer->StartFrame();
  EXPECT_EQ(h.location.Limit, 1000);
  while (h.renderer->FrameActive()) h.renderer->RenderTick();
  EXPECT_LE(h.location.Limit, 1000);
}

// With restarts, a frame whose limit moves at the limit check draws the
// planes a frame started from the adapted limit draws, whether the limit
// falls or rises; the light normaliser (3D light is on by default) is taken
// again over the new first grid. Without them (the saver) the frame keeps
// its cells.
TEST(FrameRenderer, ARestartAtTheNewLimitDrawsTheFrameOfThatLimit) {
  for (const TestView& v : kViews) {
    // Every sample of this view is inside, so each check raises the limit
    // again: it never settles.
    if (std::string(v.name) == "cardioid inside") continue;
    for (const int start : {20, 60000}) {
      SCOPED_TRACE(testing::Message() << v.name << " from " << start);
      FrameHarness moved(97, 61, 2);
      ApplyView(moved, v);
      moved.location.Limit = start;
      moved.renderer->SetLimitRestarts(2);
      moved.RenderFrame();
      const int settled = moved.location.Limit;
      ASSERT_NE(settled, start);
      EXPECT_EQ(moved.renderer->FrameStartLimit(), settled);

      FrameHarness direct(97, 61, 2);
      ApplyView(direct, v);
      direct.location.Limit = settled;
      direct.RenderFrame();
      EXPECT_EQ(direct.location.Limit, settled);
      EXPECT_TRUE(SamePlanes(moved.planes, direct.planes));

      FrameHarness kept(97, 61, 2);
      ApplyView(kept, v);
      kept.location.Limit = start;
      kept.RenderFrame();
      EXPECT_NE(kept.location.Limit, start);
      EXPECT_EQ(kept.renderer->FrameStartLimit(), start);
    }
  }
}
