// kivrender's pictures as a user compares them: the same region at another
// size, and the same bytes whichever kernels drew them.
#ifdef KIVRENDER_PATH

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kivrender_cli.h"

using namespace kivrender_cli;

namespace {

// Share of pixels of `small` whose every channel is within `tolerance` of the
// pixel at twice the coordinates in `big` (both top-down RGB).
double ShareMatchingAtDoubleSize(const Rgb& small, const Rgb& big, int tolerance) {
  int matching = 0;
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      const std::size_t a = (static_cast<std::size_t>(y) * small.width + x) * 3;
      const std::size_t b = (static_cast<std::size_t>(2 * y) * big.width + 2 * x) * 3;
      bool close = true;
      for (int c = 0; c < 3; ++c) {
        close = close && std::abs(int(small.pixels[a + c]) - int(big.pixels[b + c])) <= tolerance;
      }
      matching += close;
    }
  }
  return static_cast<double>(matching) / (small.width * small.height);
}

}  // namespace

TEST(KivrenderPicture, FramingShowsTheSameRegionAtDoubleSize) {
  Workspace ws;
  const std::string view =
      std::string("--kiv '") + KIVRENDER_VIEWS_DIR + "/v2-boundary.kiv' --quiet";
  ASSERT_EQ(ws.Kivrender(view + " --size 160x90 --framing 160x90 --out small.bmp").exitCode, 0);
  ASSERT_EQ(ws.Kivrender(view + " --size 320x180 --framing 160x90 --out big.bmp").exitCode, 0);
  ASSERT_EQ(ws.Kivrender(view + " --size 320x180 --out unframed.bmp").exitCode, 0);
  const Rgb small = RgbFromBmp(Bytes(ws.Path("small.bmp")));
  const Rgb big = RgbFromBmp(Bytes(ws.Path("big.bmp")));
  const Rgb unframed = RgbFromBmp(Bytes(ws.Path("unframed.bmp")));
  ASSERT_EQ(big.width, 320);
  // Pixel (2x, 2y) of the double-size render is exactly the plane point of
  // pixel (x, y): apart from antialiased edges the colours agree.
  const double framed = ShareMatchingAtDoubleSize(small, big, 24);
  EXPECT_GT(framed, 0.85);
  // Without --framing the larger picture shows a larger region, and the same
  // comparison fails: the check above can tell the difference.
  EXPECT_LT(ShareMatchingAtDoubleSize(small, unframed, 24), framed - 0.2);
}

TEST(KivrenderPicture, ScalarAndSimdKernelsGiveTheSameBytes) {
  Workspace ws;
  for (const char* name : {"v1-whole.kiv", "v2-boundary.kiv"}) {
    const std::string view = std::string("--kiv '") + KIVRENDER_VIEWS_DIR + "/" + name +
                             "' --size 200x120 --quiet --threads 1";
    ASSERT_EQ(ws.Kivrender(view + " --out simd.bmp").exitCode, 0);
    ASSERT_EQ(ws.Kivrender(view + " --scalar --out scalar.bmp").exitCode, 0);
    EXPECT_EQ(Bytes(ws.Path("simd.bmp")), Bytes(ws.Path("scalar.bmp"))) << name;
    EXPECT_EQ(Slurp(ws.Path("simd.kiv")), Slurp(ws.Path("scalar.kiv"))) << name;
  }
}

TEST(KivrenderPicture, SmoothingSavesTheRefinedFrame) {
  Workspace ws;
  // The same view with the band-distance refinement on: the saved picture is
  // the refined frame, so it differs from the plain one, and the setting is
  // recorded in the location file beside it.
  std::string view = Slurp(std::string(KIVRENDER_VIEWS_DIR) + "/v1-whole.kiv");
  const std::size_t at = view.find("\nSmoothing=0");
  ASSERT_NE(at, std::string::npos);
  std::ofstream(ws.Path("plain.kiv"), std::ios::binary) << view;
  view.replace(at, 12, "\nSmoothing=1");
  std::ofstream(ws.Path("smooth.kiv"), std::ios::binary) << view;
  const std::string common = " --size 160x90 --quiet --threads 1";
  ASSERT_EQ(ws.Kivrender("--kiv plain.kiv --out plain.bmp" + common).exitCode, 0);
  ASSERT_EQ(ws.Kivrender("--kiv smooth.kiv --out smooth.bmp" + common).exitCode, 0);
  EXPECT_NE(Bytes(ws.Path("plain.bmp")), Bytes(ws.Path("smooth.bmp")));
  std::string narrowed;
  const std::string kiv = Slurp(ws.Path("smooth.kiv"));
  for (std::size_t i = 2; i < kiv.size(); i += 2) narrowed += kiv[i];
  EXPECT_NE(narrowed.find("\r\nSmoothing=1\r\n"), std::string::npos);
}

#endif  // KIVRENDER_PATH
