#include "search/location_finder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "base/sleep_clock.h"
#include "engine/kernel_mode.h"
#include "search/search_shared.h"
#include "support/fake_clock.h"

namespace {

// A high iteration range keeps the sample budget small (2000 per candidate),
// so whole searches take a fraction of a second.
constexpr int kTestRange = 4000;
constexpr int kTestLimit = 160;

void WaitUntilDone(const LocationFinder& finder) {
  while (finder.Searching()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

struct Result {
  double x = 0, y = 0, h = 0;
  bool found = false;
  int passes = 0;
  bool operator==(const Result&) const = default;
};

Result SeededRandomSearch(int seed, int function) {
  SharedRandom random;
  random.Seed(seed);
  ShortRandom::Seed(static_cast<std::uint32_t>(seed));
  FakeClock clock;
  LocationFinder finder(random, clock);
  finder.SetSearchSize(500, 500, 500);
  finder.SetSearchSpeed(1.0);
  finder.StartSearch(true, function, false, 0, 0, 0, 0, false, kTestLimit, kTestRange);
  WaitUntilDone(finder);
  Result r;
  r.found = finder.GetSearchResult(r.x, r.y, r.h);
  r.passes = finder.Passes();
  finder.StopFinder();
  return r;
}

}  // namespace

TEST(LocationFinder, DepthOneRunsOneStepThenRefines) {
  SharedRandom random;
  random.Seed(5);
  FakeClock clock;
  LocationFinder finder(random, clock);
  finder.SetSearchSize(100, 100, 100);
  finder.SetGrid(6);
  finder.StartSearch(false, 0, false, -0.9, -0.2, 0.4, 0.0, false, kTestLimit, kTestRange);
  EXPECT_EQ(finder.Depth(), 1);
  WaitUntilDone(finder);
  double x, y, h;
  ASSERT_TRUE(finder.GetSearchResult(x, y, h));
  EXPECT_EQ(finder.Passes(), 1);
  // One step of a 6-grid gives a sub-view two cells high; the refinement
  // moves its corner by at most half its height.
  EXPECT_DOUBLE_EQ(h, 0.4 / 6 * 2);
  EXPECT_GT(finder.Score(), -5.0);
  EXPECT_TRUE(finder.IsSameStart(-0.9, -0.2, 0.4));
  EXPECT_FALSE(finder.IsSameStart(-0.9, -0.2, 0.41));
}

TEST(LocationFinder, SeededSearchRepeats) {
  const Result a = SeededRandomSearch(11, 0);
  const Result b = SeededRandomSearch(11, 0);
  ASSERT_TRUE(a.found);
  EXPECT_EQ(a, b);
  EXPECT_GE(a.passes, 1);
  EXPECT_LE(a.passes, 26);
  EXPECT_LT(a.h, 2.5);
}

TEST(LocationFinder, SameLocationInScalarAndSimdModes) {
  for (int function : {0, 2}) {
    SCOPED_TRACE(function);
    SetKernelMode(KernelMode::Scalar);
    const Result scalar = SeededRandomSearch(3, function);
    SetKernelMode(KernelMode::Auto);
    const Result simd = SeededRandomSearch(3, function);
    ASSERT_TRUE(scalar.found);
    EXPECT_EQ(scalar, simd);
  }
}

TEST(LocationFinder, StopSearchEarlyEndsAfterTheCurrentStep) {
  SharedRandom random;
  random.Seed(21);
  ShortRandom::Seed(21);
  FakeClock clock;
  LocationFinder finder(random, clock);
  finder.SetSearchSize(500, 500, 500);
  finder.StartSearch(true, 0, false, 0, 0, 0, 0, false, kTestLimit, kTestRange);
  ASSERT_GE(finder.Depth(), 3);
  while (finder.Passes() < 1 && finder.Searching()) std::this_thread::yield();
  const int before = finder.Passes();
  finder.StopSearchEarly();
  WaitUntilDone(finder);
  double x, y, h;
  EXPECT_TRUE(finder.GetSearchResult(x, y, h));  // refined, not abandoned
  EXPECT_LE(finder.Passes(), before + 1);
  finder.StopFinder();
}

TEST(LocationFinder, RestartFromAnotherThreadWhileSearching) {
  SharedRandom random;
  random.Seed(8);
  FakeClock clock;
  LocationFinder finder(random, clock);
  finder.SetSearchSize(500, 500, 500);
  // The thread that talks to the finder is not the one that made it.
  std::thread ui([&] {
    ShortRandom::Seed(8);
    finder.StartSearch(true, 0, false, 0, 0, 0, 0, false, kTestLimit, kTestRange);
    while (finder.Passes() < 1 && finder.Searching()) std::this_thread::yield();
    // Cancels the running search and waits for it before starting anew.
    finder.StartSearch(true, 1, false, 0, 0, 0, 0, false, kTestLimit, kTestRange);
    EXPECT_FALSE(finder.Found());
    WaitUntilDone(finder);
  });
  ui.join();
  double x, y, h;
  EXPECT_TRUE(finder.GetSearchResult(x, y, h));
  finder.StopFinder();
  EXPECT_TRUE(finder.Ended());
}

TEST(LocationFinder, StopFinderEndsARunningSearchPromptly) {
  SharedRandom random;
  random.Seed(4);
  LocationFinder finder(random, SystemSleepClock());
  finder.SetSearchSize(500, 500, 500);
  // A large budget: one step of this search takes many seconds.
  finder.StartSearch(true, 0, false, 0, 0, 0, 0, false, 2000, 256);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = std::chrono::steady_clock::now();
  finder.StopFinder();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(finder.Ended());
  EXPECT_FALSE(finder.Found());
  // Generous for a loaded machine: the scan stops after its current candidate.
  EXPECT_LT(seconds, 5.0);
}

TEST(LocationFinder, SetSearchSpeedSetsTheSharedSleepUnit) {
  FakeClock clock;
  LocationFinder a(TheSharedRandom(), clock);
  LocationFinder b(TheSharedRandom(), clock);
  a.SetSearchSpeed(1.0);
  EXPECT_EQ(SearchSleepUnit(), 5);
  b.SetSearchSpeed(0.1);
  EXPECT_EQ(SearchSleepUnit(), 588);  // the last call applies to both finders
  EXPECT_EQ(a.Speed(), 1.0);
}
