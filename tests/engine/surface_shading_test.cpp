#include "engine/surface_shading.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/escape_batch.h"
#include "engine/escaped_shade.h"
#include "engine/frame_harness.h"
#include "engine/kernel_mode.h"
#include "engine/point_evaluation.h"
#include "support/plane_compare.h"

namespace {

const Complex2 kCol{0.004, 0.001};
const Complex2 kRow{-0.001, 0.004};

struct Bound {
  SurfaceShading shading;
  EscapeEvaluator evaluator;
  explicit Bound(const TextureSettings& s, int code = 0) {
    UpdateShadeContext(shading.context, s, 0.2, code);
    evaluator.shading = &shading;
  }
};

TEST(SurfaceShading, EvaluatePointShadesThroughTheBoundShading) {
  Bound bound{TextureSettings{}};
  const double x = -0.7435;
  const double y = 0.1314;
  float frac = 0.0f;
  float shade = 0.0f;
  const int count = EvaluatePoint(bound.evaluator, x, y, 500, 0, false, &frac, &shade, kCol, kRow);
  ASSERT_LT(count, 500);
  EXPECT_NE(shade, kUnlitShade);
  EXPECT_GT(bound.shading.statistics.MaxRawLight(), 0.0);

  // The same through the single-point wrapper, from a fresh frame.
  SurfaceShading again;
  again.context = MakeShadeContext(TextureSettings{}, 0.2, 0);
  EscapeEvaluator plain;
  ShadePoint p;
  p.x = x;
  p.y = y;
  p.maxIt = 500;
  p.count = IterateEscape(plain, x, y, 500, 0, false, &p.frac, &p.zx, &p.zy);
  float wrapperFrac = static_cast<float>(p.frac);
  const float wrapperShade =
      ShadeWithScalarNeighbours(plain, again, p, kCol, kRow, false, wrapperFrac);
  EXPECT_EQ(shade, wrapperShade);
  EXPECT_EQ(frac, wrapperFrac);
  EXPECT_EQ(again.statistics.MaxRawLight(), bound.shading.statistics.MaxRawLight());

  // The straw length stretched the stored fraction.
  EXPECT_GT(frac, static_cast<float>(p.frac));
}

TEST(SurfaceShading, NeighbourResultsDecideTheLight) {
  // The wrapper's neighbours are really evaluated: swapping the column and
  // row steps turns the estimated normal upside down, so a lit point goes
  // dark (or the other way round).
  Bound bound{TextureSettings{}};
  bound.shading.statistics.SetLightNormaliser(0.05);  // keep the light below full
  ShadePoint p;
  p.x = -0.75;
  p.y = 0.05;
  p.maxIt = 300;
  p.count = IterateEscape(bound.evaluator, p.x, p.y, 300, 0, false, &p.frac, &p.zx, &p.zy);
  ASSERT_LT(p.count, 300);
  float f1 = static_cast<float>(p.frac);
  float f2 = f1;
  const Complex2 a{1e-4, 0.0};
  const Complex2 b{0.0, 1e-4};
  const float one = ShadeWithScalarNeighbours(bound.evaluator, bound.shading, p, a, b, false, f1);
  const float other = ShadeWithScalarNeighbours(bound.evaluator, bound.shading, p, b, a, false, f2);
  EXPECT_NE(std::trunc(one), std::trunc(other)) << one << " " << other;
}

TEST(SurfaceShading, UnlitSettingsAndUnboundEvaluatorGiveThePlainShade) {
  TextureSettings off;
  off.Texture = false;
  off.Light3D = false;
  Bound bound{off};
  EscapeEvaluator unbound;
  for (const EscapeEvaluator* ev : {&bound.evaluator, &unbound}) {
    float frac = 0.0f;
    float shade = 0.0f;
    float plainFrac = 0.0f;
    EvaluatePoint(*ev, 2.0, 0.0, 100, 0, false, &frac, &shade, kCol, kRow);
    EvaluatePoint(unbound, 2.0, 0.0, 100, 0, false, &plainFrac, nullptr, kCol, kRow);
    EXPECT_EQ(shade, 10000.999f);
    EXPECT_EQ(frac, plainFrac);
  }
  EXPECT_FALSE(ShadeNeedsNeighbours(bound.evaluator));
  EXPECT_FALSE(ShadeNeedsNeighbours(unbound));
}

TEST(SurfaceShading, CircleTrapNeedsNoNeighbours) {
  Bound bound{TextureSettings{}, kCircleTrapFunction};
  EXPECT_FALSE(ShadeNeedsNeighbours(bound.evaluator));
  float frac = 0.0f;
  float shade = 0.0f;
  // Starts inside the trap: count 0, frac 0.1 / 0.15.
  EXPECT_EQ(EvaluatePoint(bound.evaluator, 0.1, 0.0, 100, kCircleTrapFunction, false, &frac, &shade,
                          kCol, kRow),
            0);
  EXPECT_TRUE(std::isfinite(shade));
  EXPECT_GE(shade, 0.0f);
  EXPECT_LE(shade, 10001.0f);
  EXPECT_GT(bound.shading.statistics.MaxRawLight(), 0.0);
}

// Restores the process-wide kernel mode when a test ends.
struct ModeGuard {
  ~ModeGuard() { SetKernelMode(KernelMode::Auto); }
};

std::vector<KernelMode> AvailableModes() {
  std::vector<KernelMode> modes{KernelMode::Scalar};
  if (KernelModeAvailable(KernelMode::Avx2)) modes.push_back(KernelMode::Avx2);
  if (KernelModeAvailable(KernelMode::Avx512)) modes.push_back(KernelMode::Avx512);
  return modes;
}

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The batched kernels evaluate the neighbours of many points at once; every
// lane must give what the single-point path gives, bit for bit, for lit and
// textured shades in every kernel mode.
TEST(SurfaceShading, BatchedEvaluationMatchesSinglePoints) {
  ModeGuard guard;
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int code : {0, 1, 4, kCircleTrapFunction}) {
    for (int shape : {1, 3, 4, 7, 11, 13}) {
      TextureSettings s;
      s.Shape = shape;
      s.NumLights = shape == 4 ? 1 : 2;
      s.Solids = shape == 11;
      Bound bound{s, code};
      bound.shading.statistics.SetLightNormaliser(0.7);
      // Points near the neck of the set, where counts change fast.
      std::vector<double> xs, ys;
      for (int i = 0; i < 600; ++i) {
        xs.push_back(-0.75 + 0.05 * u(rng));
        ys.push_back(0.1 + 0.05 * u(rng));
      }
      const int n = static_cast<int>(xs.size());
      std::vector<int> wantCount(n);
      std::vector<float> wantFrac(n), wantShade(n);
      for (int i = 0; i < n; ++i) {
        wantCount[i] = EvaluatePoint(bound.evaluator, xs[i], ys[i], 400, code, false, &wantFrac[i],
                                     &wantShade[i], kCol, kRow);
      }
      for (KernelMode mode : AvailableModes()) {
        SetKernelMode(mode);
        std::vector<int> count(n);
        std::vector<float> frac(n), shade(n);
        EvaluatePointBatch(bound.evaluator, xs.data(), ys.data(), n, 400, code, false, kCol, kRow,
                           count.data(), frac.data(), shade.data());
        for (int i = 0; i < n; ++i) {
          ASSERT_EQ(count[i], wantCount[i]) << KernelModeName(mode) << " " << i;
          ASSERT_EQ(Bits(frac[i]), Bits(wantFrac[i])) << KernelModeName(mode) << " " << i;
          ASSERT_EQ(Bits(shade[i]), Bits(wantShade[i])) << KernelModeName(mode) << " " << i;
        }
      }
    }
  }
}

// A whole textured, lit frame gives the same four planes with the SIMD
// kernels as with the scalar loop.
TEST(SurfaceShading, FramePlanesAreTheSameInEveryKernelMode) {
  ModeGuard guard;
  struct Case {
    int function;
    int shape;
  };
  for (const Case c : {Case{0, 3}, Case{0, 9}, Case{2, 6}}) {
    SCOPED_TRACE("function " + std::to_string(c.function) + ", shape " + std::to_string(c.shape));
    PixelBuffers want;
    for (KernelMode mode : AvailableModes()) {
      SCOPED_TRACE(KernelModeName(mode));
      SetKernelMode(mode);
      FrameHarness h(96, 72, 1, 2);
      h.location.AValue = -0.80;
      h.location.BValue = 0.10;
      h.location.Zoom = 0.08;
      h.location.Function = c.function;
      h.texture.Shape = c.shape;
      h.RenderFrame();
      ASSERT_FALSE(h.renderer->FrameActive());
      if (mode == KernelMode::Scalar) {
        want = h.planes;
        // The frame is really lit and textured.
        int lit = 0;
        for (float v : h.planes.shading) lit += v >= 0.0f && v != kUnlitShade ? 1 : 0;
        EXPECT_GT(lit, 96 * 72 / 4);
        EXPECT_GT(h.Statistics().MaxRawLight(), 0.0);
        continue;
      }
      EXPECT_TRUE(SamePlanes(want, h.planes));
    }
  }
}

}  // namespace
