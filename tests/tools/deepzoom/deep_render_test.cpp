// kivrender's deep frames: what the planes hold, what the picture and the
// written location file say, whatever the thread count.
#include "deep_render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "direct_iteration.h"
#include "tools/kivrender_cli.h"
#include "engine/surface_shade.h"
#include "persist/location_text.h"
#include "reference_orbit.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;

// zoom * 10^zoomExponent.
Scene DeepScene(const char* re, const char* im, double zoom, int limit, int zoomExponent = 0) {
  Scene scene;
  scene.settings.deep.centreRe = re;
  scene.settings.deep.centreIm = im;
  scene.settings.deep.zoom = zoom;
  scene.settings.deep.zoomExponent = zoomExponent;
  scene.settings.location.Zoom = kMinZoom;
  scene.settings.location.Limit = limit;
  scene.settings.render.AntialiasOn = false;
  return scene;
}

FrameRequest SmallRequest(int threads) {
  FrameRequest request;
  request.size = {kWidth, kHeight};
  request.referenceHeight = kHeight;  // the zoom spans the picture's height
  request.threads = threads;
  return request;
}

// The share of cells whose count differs from the direct iteration's.
int WrongCells(const char* re, const char* im, double zoom, int limit, DeepFigures& figures,
               Scene& scene, int zoomExponent = 0, int rowStride = 1) {
  scene = DeepScene(re, im, zoom, limit, zoomExponent);
  // Below double's range the steps are taken in units of 2^scale.
  double step = zoom / kHeight;
  int scale = 0;
  if (zoomExponent != 0) {
    const ZoomPower power = DeepZoomPower(scene.settings.deep);
    step = power.value / kHeight;
    scale = power.exponent;
  }
  FrameStorage storage;
  const FrameResult frame = RenderDeep(scene, SmallRequest(2), {}, storage, &figures);
  EXPECT_EQ(frame.picture.width, kWidth);
  EXPECT_FALSE(frame.picture.pixels.empty());
  EXPECT_EQ(figures.precisionBits, PrecisionBitsFor(step, scale));
  // The walk adapts the limit as a plain frame does; the picture is the one
  // its filed limit draws.
  limit = scene.settings.location.Limit;
  DirectIteration direct(re, im, PrecisionBitsFor(step, scale) + 32);
  int wrong = 0;
  for (int y = 0; y < kHeight; y += rowStride) {
    for (int x = 0; x < kWidth; ++x) {
      const int want =
          direct.Count((x - kWidth / 2) * step, (y - kHeight / 2) * step, limit, scale);
      const std::uint32_t cell = storage.planes.iteration[storage.planes.Index(x, y)];
      if (static_cast<int>(CellCount(cell)) != (want >= limit ? 0 : want)) ++wrong;
    }
  }
  return wrong;
}

TEST(DeepRender, PlanesHoldTheDirectIterationsCounts) {
  Scene scene;
  DeepFigures figures;
  EXPECT_LE(
      WrongCells("-0.0000000000000000000000000000000000000003",
                 "1.0000000000000000000000000000000000000000002", 1e-40, 1000, figures, scene) *
          200,
      kWidth * kHeight);

  // Readers without deep zoom get the clamped view around the same centre.
  const FractalLocation& filed = scene.settings.location;
  EXPECT_EQ(filed.Zoom, kMinZoom);
  const Complex2 middle = PixelToComplex(filed, kHeight, kWidth / 2, kHeight / 2);
  EXPECT_NEAR(middle.re, 0.0, 1e-20);
  EXPECT_NEAR(middle.im, 1.0, 1e-15);
  EXPECT_TRUE(scene.settings.deep.Active());
}

// Below double's range: 1e-500 a little to the right of i. The reference is
// the nucleus of a minibrot there, whose orbit comes back near 0 once a
// period: the scaled deltas take their wide steps and rebase.
TEST(DeepRender, At1e500ThePlanesHoldTheDirectIterationsCounts) {
  Scene scene;
  DeepFigures figures;
  // Every fourth row: the direct iteration takes 1700 bits.
  EXPECT_LE(WrongCells("3e-501", "1", 1.0, 2000, figures, scene, -500, 4) * 200,
            kWidth * kHeight / 4);
  EXPECT_GT(figures.precisionBits, 1660);
  std::printf("1e-500: nucleus period %d, %lld rebases\n", figures.nucleusPeriod,
              static_cast<long long>(figures.rebases));
  EXPECT_GT(figures.nucleusPeriod, 0);
  EXPECT_GT(figures.rebases, 0);
  // Readers without deep zoom get the clamped view around the same centre.
  EXPECT_EQ(scene.settings.location.Zoom, kMinZoom);
  EXPECT_EQ(scene.settings.deep.zoomExponent, -500);
}

// Beside a minibrot the frame perturbs around its nucleus (found from the
// centre's orbit), with the centre's offset from it added to every pixel.
TEST(DeepRender, AroundANucleusThePlanesStillHoldTheDirectCounts) {
  Scene scene;
  DeepFigures figures;
  const int wrong = WrongCells("-0.74364388703715887077806454349364257504760996232125506021389",
                               "0.13182590420531229282109735487476726526298859967904297493748",
                               1.5e-14, 8000, figures, scene);
  EXPECT_GT(figures.nucleusPeriod, 0);
  EXPECT_LE(wrong * 200, kWidth * kHeight);
}

// Beside a deep minibrot the counts of one picture span far more than the
// iteration range: the limit check keeps the file's limit there, where the
// saver's rule (lowest count + range) would cut the picture to black, and
// raises a limit that is too low as it would.
TEST(DeepRender, TheLimitCheckRaisesADeepLimitButNeverLowersIt) {
  const char* re =
      "0.000000000000000000000000000000000000000000000004909422158919840871142816985362"
      "246675019839624844131819969330785733208510470";
  const char* im =
      "0.999999999999999999999999999999999999999999999997550257049182442774864442483763"
      "331022942305716018929296681866049689864637702";
  struct Case {
    int limit;
    bool kept;
  };
  for (const Case c : {Case{100000, true}, Case{500, false}}) {
    Scene scene = DeepScene(re, im, 3.3333333333333333e-100, c.limit);
    FrameStorage storage;
    RenderDeep(scene, SmallRequest(2), {}, storage);
    const int limit = scene.settings.location.Limit;
    if (c.kept) {
      EXPECT_EQ(limit, c.limit);
    } else {
      EXPECT_GT(limit, c.limit);
    }
    int inside = 0, escaped = 0;
    for (const std::uint32_t cell : storage.planes.iteration) {
      (CellCount(cell) == 0 ? inside : escaped) += 1;
    }
    std::printf("limit %d -> %d: %d inside, %d escaped\n", c.limit, limit, inside, escaped);
    if (c.kept) {
      EXPECT_GT(escaped, kWidth * kHeight / 4);
    }
  }
}

TEST(DeepRender, ScalarAndWideKernelsOneAndTwoThreadsDrawTheSameBytes) {
  // The default texture with the relief light, which takes the half-step
  // neighbours of every escaped point.
  for (const Scene& plain :
       {DeepScene("0", "1", 1e-120, 2000), DeepScene("1e-501", "1", 1.0, 2000, -500)}) {
    // Antialiased, so the supersampling grids are perturbed too.
    Scene start = plain;
    start.settings.render.AntialiasOn = true;
    ASSERT_TRUE(start.settings.texture.Texture && start.settings.texture.Light3D);
    Scene first = start;
    FrameStorage a;
    FrameRequest scalar = SmallRequest(1);
    scalar.scalar = true;
    const FrameResult want = RenderDeep(first, scalar, {}, a);
    ASSERT_FALSE(want.picture.pixels.empty());
    int lit = 0;
    for (const float shade : a.planes.shading) lit += shade >= 0.0f && shade != kUnlitShade;
    EXPECT_GT(lit, kWidth * kHeight / 2);
    for (const bool useScalar : {true, false}) {
      for (const int threads : {1, 2}) {
        Scene again = start;
        FrameStorage b;
        FrameRequest request = SmallRequest(threads);
        request.scalar = useScalar;
        const FrameResult got = RenderDeep(again, request, {}, b);
        EXPECT_EQ(got.picture.pixels, want.picture.pixels) << useScalar << threads;
        EXPECT_EQ(b.planes.iteration, a.planes.iteration);
        EXPECT_EQ(b.planes.smoothing, a.planes.smoothing);
        EXPECT_EQ(b.planes.shading, a.planes.shading);
      }
    }
  }
}

// The command a user runs: a deep file is drawn at its depth, not clamped,
// and the file written beside the picture keeps every digit.
TEST(DeepRender, KivrenderDrawsADeepFileAndFilesItAgain) {
  kivrender_cli::Workspace w;
  std::string centre = "-0.";
  for (int i = 0; i < 300; ++i) centre.push_back(static_cast<char>('0' + (i * 7) % 10));
  const std::string deep =
      "[Location]\r\nZoom=1e60\r\nLimit=800\r\nCentreRe=" + centre + "\r\nCentreIm=0.5\r\n";
  std::ofstream(w.Path("deep.kiv"), std::ios::binary) << deep;
  const auto run = w.Kivrender("--kiv deep.kiv --size 48x27 --seed 3 --out out.png --quiet");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Settings read;
  const std::filesystem::path written = w.Path("out.kiv");
  ASSERT_TRUE(ReadLocationText(read, &written, nullptr, nullptr));
  EXPECT_EQ(read.deep.centreRe, centre);
  EXPECT_EQ(read.deep.centreIm, "0.5");
  EXPECT_NEAR(read.deep.zoom * 1e60, 1.0, 1e-12);
  EXPECT_EQ(read.location.Zoom, kMinZoom);
}

// Below double's range too, with its DeepZoom line.
TEST(DeepRender, KivrenderDrawsAFileAt1e500AndFilesItAgain) {
  kivrender_cli::Workspace w;
  const std::string deep =
      "[Location]\r\nZoom=1e300\r\nLimit=2000\r\nCentreRe=-1.5e-501\r\nCentreIm=1\r\n"
      "DeepZoom=1e500\r\n";
  std::ofstream(w.Path("deep.kiv"), std::ios::binary) << deep;
  const auto run = w.Kivrender("--kiv deep.kiv --size 48x27 --seed 3 --out out.png --quiet");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Settings read;
  const std::filesystem::path written = w.Path("out.kiv");
  ASSERT_TRUE(ReadLocationText(read, &written, nullptr, nullptr));
  EXPECT_EQ(read.deep.centreRe, "-1.5e-501");
  EXPECT_EQ(read.deep.zoom, 1.0);
  EXPECT_EQ(read.deep.zoomExponent, -500);
  EXPECT_EQ(read.location.Zoom, kMinZoom);
}

TEST(DeepRender, OnlyTheMandelbrotFormOfZSquaredIsDrawnDeep) {
  Settings s = DeepScene("0", "1", 1e-30, 100).settings;
  EXPECT_TRUE(DrawsDeep(s));
  s.location.Function = 2;
  EXPECT_FALSE(DrawsDeep(s));
  s.location.Function = 0;
  s.location.Julia = true;
  EXPECT_FALSE(DrawsDeep(s));
  s.location.Julia = false;
  // A centre beyond double's range is no place to draw (nor to file).
  s.deep.centreRe = "1e99999";
  EXPECT_FALSE(DrawsDeep(s));
  s.deep = {};
  EXPECT_FALSE(DrawsDeep(s));
}

}  // namespace
