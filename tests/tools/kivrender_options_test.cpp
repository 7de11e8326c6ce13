/*
 * Checks the parts of kivrender that need no picture drawn: turning arguments into options or a
 * one-line error, choosing an image format from a path, and working out the numbers and text for
 * progress and benchmarks. Each test builds its input by hand, calls plain functions and compares
 * the results, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_figures.h"
#include "frame_progress.h"
#include "image_encoder.h"
#include "progress_bar.h"
#include "render_options.h"
#include "scene.h"

namespace {

ParsedOptions Parse(std::vector<std::string_view> args) { return ParseRenderOptions(args); }

}  // namespace

TEST(RenderOptions, DefaultsWithoutArguments) {
  const ParsedOptions p = Parse({});
  ASSERT_EQ(p.error, ExitCode::kOk);
  EXPECT_EQ(p.options.size, (PictureSize{1920, 1080}));
  EXPECT_EQ(p.options.outPath, "kivmandelbrot.png");
  EXPECT_FALSE(p.options.kivPath);
  EXPECT_FALSE(p.options.framing);
  EXPECT_FALSE(p.options.seed);
  EXPECT_EQ(p.options.threads, 0);
  EXPECT_EQ(p.options.benchRuns, 0);
}

TEST(RenderOptions, EveryOptionInBothSpellings) {
  for (const bool inlineForm : {false, true}) {
    std::vector<std::string> store;
    auto add = [&](const std::string& name, const std::string& value) {
      if (inlineForm) {
        store.push_back(name + "=" + value);
      } else {
        store.push_back(name);
        store.push_back(value);
      }
    };
    add("--kiv", "a b.kiv");
    add("--size", "16384X2");
    add("--framing", "1920x1080");
    add("--out", "w.jpg");
    add("--threads", "32");
    add("--seed", "2147483647");
    add("--bench", "5");
    store.push_back("--scalar");
    store.push_back("--quiet");
    // The views are taken only once store is complete: another push_back could move the strings
    // and leave earlier views dangling.
    const std::vector<std::string_view> args(store.begin(), store.end());
    const ParsedOptions p = ParseRenderOptions(args);
    ASSERT_EQ(p.error, ExitCode::kOk) << p.message;
    EXPECT_EQ(*p.options.kivPath, "a b.kiv");
    EXPECT_EQ(p.options.size, (PictureSize{16384, 2}));
    EXPECT_EQ(*p.options.framing, (PictureSize{1920, 1080}));
    EXPECT_EQ(p.options.outPath, "w.jpg");
    EXPECT_EQ(p.options.threads, 32);
    EXPECT_EQ(*p.options.seed, 2147483647);
    EXPECT_EQ(p.options.benchRuns, 5);
    EXPECT_TRUE(p.options.scalar);
    EXPECT_TRUE(p.options.quiet);
  }
}

TEST(RenderOptions, MalformedValuesAreRefusedWithTheirClass) {
  struct Case {
    std::vector<std::string_view> args;
    ExitCode code;
  };
  // A broken size, for --size or --framing, has its own exit code; the other rows are usage
  // errors. The long width is above the 64-bit range and must not wrap to a valid number. 33
  // threads is one past the 32 accepted above, and --quiet=1 fails because a switch takes no
  // value.
  const std::vector<Case> cases = {
      {{"--size", "800x"}, ExitCode::kBadSize},
      {{"--size", "x600"}, ExitCode::kBadSize},
      {{"--size", "800x600x2"}, ExitCode::kBadSize},
      {{"--size", " 800x600"}, ExitCode::kBadSize},
      {{"--size", "-800x600"}, ExitCode::kBadSize},
      {{"--size", "99999999999999999999x2"}, ExitCode::kBadSize},
      {{"--framing", "0x0"}, ExitCode::kBadSize},
      {{"--threads", "33"}, ExitCode::kUsage},
      {{"--threads", "2.5"}, ExitCode::kUsage},
      {{"--bench", "0"}, ExitCode::kUsage},
      {{"--seed", "2147483648"}, ExitCode::kUsage},
      {{"--kiv"}, ExitCode::kUsage},
      {{"--kiv="}, ExitCode::kUsage},
      {{"--quiet=1"}, ExitCode::kUsage},
      {{"render.kiv"}, ExitCode::kUsage},
      {{"-q"}, ExitCode::kUsage},
  };
  for (const Case& c : cases) {
    const ParsedOptions p = ParseRenderOptions(c.args);
    EXPECT_EQ(p.error, c.code) << c.args[0];
    EXPECT_FALSE(p.message.empty());
    EXPECT_EQ(p.message.find('\n'), std::string::npos);
  }
}

// Only the extension of the file name decides, so the folder dir.png does not turn a.JPG into a
// PNG. A bare png has no dot and gives no format.
TEST(ImageFormatOf, ExtensionsInAnyCase) {
  EXPECT_EQ(ImageFormatOf("a.bmp"), ImageFormat::kBmp);
  EXPECT_EQ(ImageFormatOf("dir.png/a.JPG"), ImageFormat::kJpeg);
  EXPECT_EQ(ImageFormatOf("a.jpeg"), ImageFormat::kJpeg);
  EXPECT_EQ(ImageFormatOf("a.Png"), ImageFormat::kPng);
  EXPECT_FALSE(ImageFormatOf("a.gif"));
  EXPECT_FALSE(ImageFormatOf("png"));
}

TEST(ProgressBar, FollowsThePassesAndTheFractionWithinOne) {
  ProgressSnapshot s;
  s.passCount = 4;
  s.pass = 3;
  s.passFraction = 0.5;
  s.passName = "antialiasing";
  s.seconds = 12.34;
  // pass counts finished passes, so this is (3 + 0.5) / 4. On a bar of 8 cells that fills 7, and
  // 87.5 is cut to 87 percent, not rounded up.
  EXPECT_DOUBLE_EQ(FrameFraction(s), 0.875);
  EXPECT_EQ(FormatProgressBar(s, 8), "[#######-]  87% antialiasing    12.3 s");
  s.pass = 4;
  s.passFraction = 0;
  EXPECT_EQ(FormatProgressBar(s, 4).substr(0, 11), "[####] 100%");
  s.pass = 0;
  EXPECT_EQ(FormatProgressBar(s, 4).substr(0, 11), "[----]   0%");
}

TEST(BenchFigures, MedianMinimumAndRates) {
  // The rates rest on the median, 20 ms: 2 million pixels in 0.02 s are 100 megapixels per second,
  // and 4 billion iterations are 200 giga-iterations per second.
  const BenchFigures odd = ComputeBenchFigures({30.0, 10.0, 20.0}, 2'000'000, 4'000'000'000, 50);
  EXPECT_DOUBLE_EQ(odd.medianMs, 20.0);
  EXPECT_DOUBLE_EQ(odd.minMs, 10.0);
  EXPECT_DOUBLE_EQ(odd.coldMs, 30.0);  // the first run, which allocates
  EXPECT_DOUBLE_EQ(odd.megapixelsPerSecond, 100.0);
  EXPECT_DOUBLE_EQ(odd.gigaIterationsPerSecond, 200.0);
  const BenchFigures even = ComputeBenchFigures({40.0, 10.0, 20.0, 30.0}, 1, 1, 0);
  EXPECT_DOUBLE_EQ(even.medianMs, 25.0);
  BenchFigures fast = odd;
  fast.medianFirstPictureMs = 12.5;
  fast.kernelMs = 8.0;
  BenchFigures slow = even;
  slow.medianFirstPictureMs = 50.0;
  slow.kernelMs = 80.0;
  const std::string table = FormatBenchTable("fast", fast, "slow", slow);
  EXPECT_NE(table.find("first ms"), std::string::npos);
  EXPECT_NE(table.find("kernel ms"), std::string::npos);
  EXPECT_NE(table.find("cold ms"), std::string::npos);
  // The ratio row: slow over fast for times, fast over slow for rates.
  const std::string ratio = table.substr(table.find("ratio"));
  // The columns are median 25/20, minimum 10/10, cold 40/30, first picture 50/12.5 and kernel
  // 80/8, so swapped columns or an inverted ratio would show.
  EXPECT_NE(ratio.find("      1.25       1.00       1.33       4.00      10.00"), std::string::npos)
      << table;
}

TEST(FreshStartView, CentresTheSetOnTheShorterSide) {
  const FractalLocation v = FreshStartView(1920, 1080, 784.0);
  const PixelSteps steps = ComputePixelSteps(v, 784.0);
  // Half the width in column steps leads from the left edge to the centre at -0.6, and 1080 rows
  // span 3.0, a step of about 0.0028.
  EXPECT_NEAR(v.AValue + 960 * steps.column.re, -0.6, 1e-12);
  EXPECT_NEAR(v.BValue + 540 * steps.row.im, 0.0, 1e-12);
  EXPECT_NEAR(1080 * steps.row.im, 3.0, 1e-12);
  // A small picture keeps the centre but not a zoom beyond the largest a
  // location (and its file) can hold.
  const FractalLocation small = FreshStartView(120, 80, 784.0);
  // Fitting 3.0 into 80 rows would need a step of 0.0375, so the zoom stops at its limit and only
  // the centre is checked below.
  EXPECT_EQ(small.Zoom, kMaxZoom);
  const PixelSteps smallSteps = ComputePixelSteps(small, 784.0);
  EXPECT_NEAR(small.AValue + 60 * smallSteps.column.re, -0.6, 1e-12);
  EXPECT_NEAR(small.BValue + 40 * smallSteps.row.im, 0.0, 1e-12);
}

TEST(ProgressBar, ShareWalkedReadsThePassFromTheCellStates) {
  PixelBuffers planes;
  planes.Resize(4, 2);
  const std::uint8_t row0[] = {kStateExact, kStateChecked, kStateFinal, kStateFineEstimate};
  const std::uint8_t row1[] = {kStateNotComputed, kStateStale, kStateExact, kStateCoarseEstimate};
  for (int x = 0; x < 4; ++x) {
    planes.iteration[planes.Index(x, 0)] = PackCell(5, row0[x]);
    planes.iteration[planes.Index(x, 1)] = PackCell(5, row1[x]);
  }
  ProgressSnapshot s;
  s.passFraction = 0.25;
  s.passName = "every pixel";
  // Three cells of row 0 and one of row 1 count as walked. With a row step of 2 the total shrinks
  // to 4 as well, so skipped rows do not lower the share.
  EXPECT_DOUBLE_EQ(ShareWalked(planes, s, 1), 4.0 / 8.0);
  EXPECT_DOUBLE_EQ(ShareWalked(planes, s, 2), 3.0 / 4.0);  // row 0 only
  s.passName = "antialiasing";
  EXPECT_DOUBLE_EQ(ShareWalked(planes, s, 1), 2.0 / 8.0);
  s.passName = "grid 8";  // coarse passes keep what the bands reported
  EXPECT_DOUBLE_EQ(ShareWalked(planes, s, 1), 0.25);
}
