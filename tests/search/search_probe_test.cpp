#include "search/search_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/shared_random.h"
#include "engine/kernel_mode.h"

namespace {

// A probe with round weights, so a score can be worked out by hand.
std::unique_ptr<SearchProbe> HandProbe(int limit, int budget) {
  auto probe = std::make_unique<SearchProbe>();
  SearchProbe& p = *probe;
  static SharedRandom random;
  InitProbe(p, limit, 900, 1.0, 0.0, 0, false, 0.0, 0.0, random);
  p.sampleBudget = budget;
  p.viewInterior = 0.0;
  p.spreadBonus = 1.0;
  p.interiorBonus = 1.0;
  p.depthBonus = 1.0;
  p.interiorCap = 0.85;
  p.searchHeight = 0.1;
  return probe;
}

struct Sample {
  int k;
  double a;
  double b;
};

// Four samples in each of the 25 cells of the evenness grid, at its centre.
std::vector<Sample> EvenSamples(const int (&counts)[4]) {
  std::vector<Sample> out;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      for (int k : counts) out.push_back({k, (c + 0.5) / 5, (r + 0.5) / 5});
    }
  }
  return out;
}

// Feeds the samples; returns the score, or -4 with *rejectedAt set to the
// 1-based sample at which the tally gave up.
double Score(SearchProbe& p, const std::vector<Sample>& samples, double tolerance,
             int* rejectedAt = nullptr) {
  BeginTally(p, 0);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (!TallySample(p, samples[i].k, samples[i].a, samples[i].b)) {
      if (rejectedAt) *rejectedAt = static_cast<int>(i) + 1;
      return kRejectedScore;
    }
  }
  return ScoreTally(p, {0.0, 0.0, 0.01}, tolerance);
}

}  // namespace

TEST(ScoreView, GoodSpreadScoresByHand) {
  auto probe = HandProbe(256, 100);
  SearchProbe& p = *probe;
  // 25 samples each at 10, 50, 90 and 130, spread evenly: V = 0; bands of 8
  // so P = 25; lo 10, hi 130; top (100..130) = 25, bottom (10..13) = 25;
  // 90 % of the samples lie at or below 130.
  const double expected = 2.0 * std::sqrt(130.0 / 256.0)  // deep
                          + 1.0 * 0.2                     // even, tolerance 0.2
                          + 0.75 * 1.0                    // no band dominates
                          + (1.0 - 12.5 / 100.0) * 0.05   // a band of 25 vs N / 8
                          + 0.25 * 1.0                    // top quarter
                          - 0.25 * 2.0                    // bottom band, small search view
                          + 0.15 + 0.05                   // corner at the origin
                          + 246.0 / 256.0 * 1.0 * 0.28;   // lowest count far below M
  EXPECT_NEAR(Score(p, EvenSamples({10, 50, 90, 130}), 0.2), expected, 1e-12);
}

TEST(ScoreView, OneBandOnlyIsRejected) {
  struct Case {
    const char* name;
    std::vector<Sample> samples;
  };
  std::vector<Sample> oneCount = EvenSamples({100, 100, 100, 100});
  std::vector<Sample> nearlyOne = EvenSamples({100, 100, 100, 100});
  nearlyOne[0].k = 20;
  nearlyOne[1].k = 90;
  nearlyOne[2].k = 150;
  nearlyOne[3].k = 200;
  std::vector<Sample> narrow = EvenSamples({40, 60, 80, 100});  // spans 60 counts
  const Case cases[] = {{"all in one count", oneCount},
                        {"96 of 100 in one count", nearlyOne},
                        {"spans fewer than 64 counts", narrow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto probe = HandProbe(256, 100);
    SearchProbe& p = *probe;
    EXPECT_EQ(Score(p, c.samples, 0.2), kRejectedScore);
  }
}

TEST(ScoreView, NoDeepSampleIsRejected) {
  // rangeLow 200 of limit 512: deep means above (512 - 200) / 150 + 200 = 202.
  auto probe = HandProbe(512, 100);
  SearchProbe& p = *probe;
  BeginTally(p, 200);
  for (const Sample& s : EvenSamples({10, 60, 120, 202})) {
    ASSERT_TRUE(TallySample(p, s.k, s.a, s.b));
  }
  EXPECT_EQ(ScoreTally(p, {0.0, 0.0, 0.01}, 0.2), kRejectedScore);
}

TEST(ScoreView, AllInteriorStopsAfterTheNoEscapeWindow) {
  auto probe = HandProbe(256, 100);
  SearchProbe& p = *probe;
  int at = 0;
  EXPECT_EQ(Score(p, EvenSamples({256, 256, 256, 256}), 0.2, &at), kRejectedScore);
  EXPECT_EQ(at, 25);  // nothing escaped after more than max(24, N / 100) samples
}

TEST(ScoreView, InteriorCapWithTheBudgetOf900) {
  auto probe = HandProbe(256, 8888);
  SearchProbe& p = *probe;
  p.interiorCap = 0.5;  // trunc(8888 x 0.5) = 4444 interior samples allowed
  BeginTally(p, 0);
  int interior = 0;
  bool going = true;
  for (int i = 0; going && i < 8888; ++i) {
    const bool inside = i % 3 != 0;
    going = TallySample(p, inside ? 256 : 10 + i % 200, 0.5, 0.5);
    interior += inside ? 1 : 0;
  }
  EXPECT_FALSE(going);
  EXPECT_EQ(interior, 4445);
}

TEST(PrepareProbe, SampleBudgetAndWholeSetWeights) {
  SharedRandom random;
  SearchProbe p;
  InitProbe(p, 256, 900, 1.0, 0.0, 0, false, 0.0, 0.0, random);
  PrepareProbe(p, {-0.8, 0.0, 0.1}, 8);
  EXPECT_EQ(p.sampleBudget, 8888);
  EXPECT_EQ(p.capacity, 42);
  EXPECT_GE(p.interiorCap, 0.35);
  EXPECT_LE(p.interiorCap, 0.85);
  PrepareProbe(p, {-2.1, -1.25, 2.5}, 24);
  EXPECT_EQ(p.sampleBudget, 4444);  // halved for a view of nearly the whole set
  EXPECT_EQ(p.viewInterior, 0.0);
  EXPECT_EQ(p.interiorCap, 0.85);
  p.firstStep = true;
  PrepareProbe(p, {-2.1, -1.25, 2.5}, 24);
  EXPECT_EQ(p.capacity, 24 * 24);
}

TEST(PrepareProbe, InteriorShareOfTheMainCardioid) {
  SharedRandom random;
  SearchProbe p;
  InitProbe(p, 256, 900, 1.0, 0.0, 0, false, 0.0, 0.0, random);
  EXPECT_EQ(InteriorShare(p, {-0.3, -0.1, 0.2}, 8), 1.0);  // inside the cardioid
  EXPECT_EQ(InteriorShare(p, {1.0, 1.0, 0.2}, 8), 0.0);    // far outside
}

TEST(ScoreView, SameScoreInEveryKernelMode) {
  const SearchView views[] = {{-0.75, 0.05, 0.05}, {-1.8, -0.01, 0.02}, {-0.2, 0.6, 0.3}};
  for (const SearchView& v : views) {
    SCOPED_TRACE(testing::Message() << v.x << "," << v.y << "," << v.h);
    double scores[2];
    for (int mode = 0; mode < 2; ++mode) {
      SetKernelMode(mode == 0 ? KernelMode::Scalar : KernelMode::Auto);
      SharedRandom random;
      random.Seed(17);
      SearchProbe p;
      InitProbe(p, 300, 900, 1.0, 0.0, 0, false, 0.0, 0.0, random);
      PrepareProbe(p, v, 8);
      p.searchHeight = v.h;
      scores[mode] = ScoreView(p, v, 0.2);
    }
    SetKernelMode(KernelMode::Auto);
    EXPECT_EQ(scores[0], scores[1]);
  }
}
