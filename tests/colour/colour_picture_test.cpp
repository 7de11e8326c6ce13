// Colours a small fractal picture through both precision paths and checks a
// sample of pixels against a direct computation from the planes:
// count + fraction -> position -> index -> table entry.
#include <gtest/gtest.h>

#include <cmath>

#include "base/shared_random.h"
#include "colour/colourizer.h"
#include "colour_scene.h"
#include "engine/escape_evaluator.h"
#include "engine/fractal_location.h"
#include "engine/point_evaluation.h"

namespace {

// Renders a view of the seahorse valley with the engine's point evaluation.
void RenderView(ColourScene& s, int limit) {
  // The steps come from the reference height and not from the planes, so resizing the scene
  // changes how much is seen, not the spacing of the points.
  FractalLocation view;
  view.AValue = -0.7654;
  view.BValue = 0.0930;
  view.Zoom = 0.04;
  view.Limit = limit;
  const PixelSteps steps = ComputePixelSteps(view, kPreviewReferenceHeight);
  const EscapeEvaluator evaluator;
  for (int y = 0; y < s.planes.height; ++y) {
    for (int x = 0; x < s.planes.width; ++x) {
      const Complex2 c = PixelToComplex(view, steps, x, y);
      float frac = 0.0f;
      float shade = 0.0f;
      const int n = EvaluatePoint(evaluator, c.re, c.im, limit, view.Function, false, &frac, &shade,
                                  steps.column, steps.row);
      // A point that reaches the limit is stored with count 0, which colouring shows as
      // background.
      if (n >= limit) {
        s.Set(x, y, 0, kStateExact, 0.0f, shade);
      } else {
        s.Set(x, y, static_cast<std::uint32_t>(n), kStateExact, frac, shade);
      }
    }
  }
}

struct Expected {
  bool background;
  float pos;
  int index;
};

// Handles only what RenderView stores: exact cells with full coverage, no texture or light. It
// always adds the fraction and uses the stored range, so it needs AutoStretch and NewSmoothing on
// and Enhance off.
Expected Direct(const ColourScene& s, int x, int planeRow) {
  const std::uint32_t cell = s.planes.iteration[s.planes.Index(x, planeRow)];
  const std::uint32_t count = cell & 0xFFFFFF;
  if (count == 0) return {true, 0.0f, 0};
  const float v = static_cast<float>(count) + s.planes.smoothing[s.planes.Index(x, planeRow)];
  const int lo = s.display.rangeLow - 1;
  const int range = s.display.rangeHigh - lo + 1;
  // The same mapping as in the colouring for a palette of 65536 entries: the lowest bound falls on
  // 1 and the top is held at 65535.
  float pos = (v - static_cast<float>(lo)) * (1.0f / (static_cast<float>(range) / 65534.0f)) + 1.0f;
  if (pos > 65535.0f) pos = 65535.0f;
  if (pos < 0.0f) pos = 0.0f;
  return {false, pos, static_cast<int>(pos)};
}

TEST(ColourPicture, BothPathsAgreeWithDirectComputation) {
  ColourScene s(96, 64);
  s.colour.AutoStretch = true;
  s.display.limit = 600;
  RenderView(s, s.display.limit);
  SharedRandom random;
  random.Seed(2026);
  s.palette.GeneratePalette(random, 111.8, false);
  s.palette.SetGamma(1.6);
  s.palette.SetBackground(0);

  ColourRequest measure;
  measure.recompute = true;
  ColourFrame(s.display, s.display.frameImage, measure);
  // Direct takes its range from the display, so a missing measurement has to stop the test here.
  ASSERT_GT(s.display.rangeHigh, 0);
  const std::uint32_t* table = s.palette.DisplayTable();
  int background = 0;
  int coloured = 0;
  // Steps of 3 and 5 sample 22 rows by 20 columns, 440 pixels; the two counters below make sure
  // both kinds of cell are among them.
  for (int y = 0; y < 64; y += 3) {
    for (int x = 0; x < 96; x += 5) {
      const Expected e = Direct(s, x, y);
      const std::uint32_t expect = e.background || e.index == 0 ? 0u : table[e.index];
      ASSERT_EQ(s.Pixel(x, y), expect) << x << "," << y;
      (e.background ? background : coloured) += 1;
    }
  }
  EXPECT_GT(background, 10);
  EXPECT_GT(coloured, 100);

  // The fine path interpolates toward the next entry; after dithering each
  // channel is the 16-bit value's top byte or one more.
  s.display.fineColouring = 1;
  ColourFrame(s.display, s.display.frameImage, ColourRequest{});
  for (int y = 0; y < 64; y += 3) {
    for (int x = 0; x < 96; x += 5) {
      const Expected e = Direct(s, x, y);
      // Black adds nothing to the carried remainder, which is at most 255, so even the dithered
      // background stays exactly 0.
      if (e.background || e.index == 0) {
        EXPECT_EQ(s.Pixel(x, y), 0u);
        continue;
      }
      const std::uint32_t t =
          static_cast<std::uint32_t>((e.pos - static_cast<float>(e.index)) * 65535.0f);
      for (int sh = 0; sh < 24; sh += 8) {
        const std::uint32_t a = table[e.index] >> sh & 255;
        const std::uint32_t b = table[e.index + 1] >> sh & 255;
        // Two equal bytes of 80 give 20479, which is 79 x 256 + 255. A carry of 1 or more then
        // shows 80 and a carry of 0 shows 79, so both must be accepted.
        const std::uint32_t v16 = (b * 256 * t + (65535 - t) * a * 256) >> 16;
        const std::uint32_t got = s.Pixel(x, y) >> sh & 255;
        EXPECT_GE(got, v16 >> 8) << x << "," << y;
        EXPECT_LE(got, std::min(255u, (v16 >> 8) + 1)) << x << "," << y;
      }
    }
  }
}

}  // namespace
