/*
 * Checks how a view's origin, zoom and rotation map pixels to the complex plane, and how zoom and
 * function codes are bounded and listed. The height passed in sets the pixel step, so one view can
 * be sampled at different resolutions.
 */
#include "engine/fractal_location.h"

#include <gtest/gtest.h>

#include <numbers>

TEST(FractalLocation, DefaultsMatchTheStartingView) {
  const FractalLocation l;
  EXPECT_EQ(l.AValue, -2.0);
  EXPECT_EQ(l.BValue, -1.15);
  EXPECT_EQ(l.Zoom, 2.3);
  EXPECT_EQ(l.Limit, 128);
  EXPECT_EQ(l.Function, 0);
  EXPECT_FALSE(l.Julia);
}

TEST(PixelToComplex, DefaultViewCornersInA1045x784Image) {
  const FractalLocation l;
  const Complex2 first = PixelToComplex(l, 784.0, 0, 0);
  EXPECT_EQ(first.re, -2.0);
  EXPECT_EQ(first.im, -1.15);
  const Complex2 last = PixelToComplex(l, 784.0, 1044, 783);
  // A step is 2.3 / 784 in both directions. The last column adds 1044 steps, 3.06276, to -2.
  EXPECT_NEAR(last.re, 1.06276, 1e-5);
  EXPECT_NEAR(last.im, 1.14707, 1e-5);
}

TEST(PixelToComplex, PreviewScaleCoversTheSameHeight) {
  const FractalLocation l;
  const PixelSteps steps = ComputePixelSteps(l, 100.0);
  EXPECT_DOUBLE_EQ(steps.row.im, 0.023);
  // Row 100 is one past the last row, so its offset is the whole zoom.
  EXPECT_NEAR(PixelToComplex(l, 100.0, 0, 100).im - l.BValue, 2.3, 1e-12);
}

TEST(PixelToComplex, QuarterTurnSwapsTheAxes) {
  FractalLocation l;
  l.Rotate = std::numbers::pi / 2;
  const double s = l.Zoom / 784.0;
  const Complex2 right = PixelToComplex(l, 784.0, 1, 0);
  EXPECT_NEAR(right.re - l.AValue, 0.0, 1e-15);
  EXPECT_NEAR(right.im - l.BValue, s, 1e-15);
  const Complex2 down = PixelToComplex(l, 784.0, 0, 1);
  EXPECT_NEAR(down.re - l.AValue, -s, 1e-15);
  EXPECT_NEAR(down.im - l.BValue, 0.0, 1e-15);
}

TEST(ClampZoom, KeepsZoomWithinTheKernelsReach) {
  // Both bounds are themselves allowed, and a negative zoom rises to the lower one.
  const std::pair<double, double> cases[] = {{1e-20, 1e-13}, {50.0, 10.0}, {2.3, 2.3},
                                             {1e-13, 1e-13}, {10.0, 10.0}, {-1.0, 1e-13}};
  for (auto [in, out] : cases) EXPECT_EQ(ClampZoom(in), out) << in;
}

TEST(FractalFunctions, NamesAndDegreesInListOrder) {
  EXPECT_EQ(kFractalFunctions[0].name, "Original Mandelbrot (z^2 + c)");
  EXPECT_EQ(kFractalFunctions[1].name, "2-way Symmetry (z^3 + c)");
  EXPECT_EQ(kFractalFunctions[7].name, "8-Way Symmetry (z^9 + c)");
  // The degree is the code plus 2; the circle trap, outside this list, counts as degree two.
  for (const auto& f : kFractalFunctions) EXPECT_EQ(FunctionDegree(f.code), f.code + 2);
  EXPECT_EQ(FunctionDegree(kCircleTrapFunction), 2);
}
