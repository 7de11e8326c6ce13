// kivrender --tour through its command line: the numbered pictures with their
// location files, one line per picture, the same tour from the same seed, and
// the usage errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tour_option.h"

#ifdef KIVRENDER_PATH
#include "kivrender_cli.h"

using namespace kivrender_cli;

namespace {
// A final newline adds no empty entry, so the size is the number of printed lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
}  // namespace

TEST(KivrenderTour, SameSeedSameTour) {
  Workspace ws;
  const Outcome a = ws.Kivrender("--tour 3 --seed 5 --size 96x54 --threads 1 --out a/");
  ASSERT_EQ(a.exitCode, 0) << a.err;
  const Outcome b = ws.Kivrender("--tour 3 --seed 5 --size 96x54 --threads 1 --out b/");
  ASSERT_EQ(b.exitCode, 0) << b.err;
  // The runs differ only in --out, so equal output also shows that the printed lines name the
  // pictures without their folder.
  EXPECT_EQ(a.out, b.out);
  const std::vector<std::string> lines = Lines(a.out);
  ASSERT_EQ(lines.size(), 3u) << a.out;
  // rfind with position 0 tests for a prefix; the rest of the line is left open.
  EXPECT_EQ(lines[0].rfind("0001.png  new location", 0), 0u) << lines[0];
  for (const char* name : {"0001", "0002", "0003"}) {
    SCOPED_TRACE(name);
    const std::string png = std::string(name) + ".png";
    const std::string kiv = std::string(name) + ".kiv";
    // Without this check two empty results would compare equal and pass.
    ASSERT_FALSE(Bytes(ws.Path("a/" + png)).empty());
    EXPECT_EQ(Bytes(ws.Path("a/" + png)), Bytes(ws.Path("b/" + png)));
    EXPECT_EQ(Bytes(ws.Path("a/" + kiv)), Bytes(ws.Path("b/" + kiv)));
  }
  EXPECT_FALSE(std::filesystem::exists(ws.Path("a/0004.png")));
  // Each picture is a step away from the one before.
  EXPECT_NE(Bytes(ws.Path("a/0001.kiv")), Bytes(ws.Path("a/0002.kiv")));
}

TEST(KivrenderTour, UsageErrors) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--tour", "--tour needs a number of pictures"},
      {"--tour 0 --out t/", "bad --tour '0': expected 1 to 9999 pictures"},
      {"--tour=x --out t/", "bad --tour 'x': expected 1 to 9999 pictures"},
      {"--tour 2", "--tour writes a folder of pictures: give --out DIR/"},
      {"--tour 2 --out t.png", "--tour writes a folder of pictures: give --out DIR/"},
      {"--tour 2 --find --out t/", "--tour goes without --find, --kiv, --bench and --framing"},
      {"--tour 2 --bench 1 --out t/", "--tour goes without --find, --kiv, --bench and --framing"},
      {"--animate --out t/", "--animate goes with --tour N"},
  };
  Workspace ws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = ws.Kivrender(c.args);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, std::string("kivrender: ") + c.message + "\n");
    EXPECT_TRUE(ws.Files().empty());
  }
}

// A zoom played on the machine's clock (4 s) at a tiny size: every frame is
// drawn and counted, the line says what was measured, and no file is written.
TEST(KivrenderTour, AnimatedZoomPrintsItsFrames) {
  Workspace ws;
  const Outcome o = ws.Kivrender("--tour 2 --animate --seed 5 --size 96x54 --threads 2");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::vector<std::string> lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 3u) << o.out;  // set-up, header, one zoom
  EXPECT_NE(lines[0].find("96x54, 2 threads"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("step  kind", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("2     zoom ", 0), 0u) << lines[2];
  // "N/160" for a zoom in, "N/80" out; it checks that the frames run, not
  // how fast: a loaded machine may skip some.
  int drawn = 0;
  int total = 0;
  ASSERT_EQ(std::sscanf(lines[2].c_str() + 15, "%d/%d", &drawn, &total), 2) << lines[2];
  EXPECT_TRUE(total == 160 || total == 80) << lines[2];
  EXPECT_GE(drawn, 40) << lines[2];
  EXPECT_LE(drawn, total);
  EXPECT_TRUE(ws.Files().empty());
}

#endif  // KIVRENDER_PATH

// This test calls the splitter directly and stands outside the KIVRENDER_PATH block, so it also
// runs where the program's path is not defined.
TEST(TourOptions, SplitKeepsTheOtherArguments) {
  struct Case {
    std::vector<std::string_view> args;
    int pictures;
    std::vector<std::string_view> rest;
  };
  const Case cases[] = {
      {{"--size", "10x10", "--tour", "12", "--out", "t/"}, 12, {"--size", "10x10", "--out", "t/"}},
      {{"--tour=9999"}, 9999, {}},
      {{"--seed", "3", "--tour=1"}, 1, {"--seed", "3"}},
  };
  for (const Case& c : cases) {
    // The argument counts 6, 1 and 3 differ, which is enough to tell the cases apart in a failure.
    SCOPED_TRACE(c.args.size());
    const TourSplit split = SplitTourOptions(c.args);
    ASSERT_EQ(split.error, ExitCode::kOk) << split.message;
    // 0 lies outside the accepted 1 to 9999, so a missing number cannot match a case.
    EXPECT_EQ(split.pictures.value_or(0), c.pictures);
    EXPECT_EQ(split.rest, c.rest);
  }
  // One past the largest count taken above.
  const std::string_view tooMany[] = {"--tour", "10000"};
  EXPECT_EQ(SplitTourOptions(tooMany).error, ExitCode::kUsage);
}
