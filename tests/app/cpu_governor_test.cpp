#include "app/cpu_governor.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/fake_clock.h"

namespace {

// Times that never move: the smoothed load stays where a test put it.
int gSamples = 0;
bool StillTimes(SystemCpuTimes& t) {
  ++gSamples;
  t = {1000, 5000, 5000};
  return true;
}

// Each read adds 100 ticks, `busyShare` percent of them busy.
int gBusyShare = 0;
SystemCpuTimes gTimes{};
bool MovingTimes(SystemCpuTimes& t) {
  gTimes.idle += 100 - gBusyShare;
  gTimes.kernel += 100;  // kernel time includes idle
  t = gTimes;
  return true;
}

struct GovernorFixture : testing::Test {
  void SetUp() override {
    gSamples = 0;
    gBusyShare = 0;
    gTimes = {};
  }
  FakeClock clock;
};

}  // namespace

TEST_F(GovernorFixture, HundredPercentNeverSleepsNorReadsTheLoad) {
  CpuGovernor governor(clock, StillTimes);
  governor.Configure(100, 3600);
  governor.ResetGovernor();
  governor.SetSmoothedLoad(100.0);
  for (int i = 0; i < 50; ++i) governor.Throttle(100);
  EXPECT_EQ(gSamples, 0);
  EXPECT_EQ(clock.sleeps.load(), 0);
}

TEST_F(GovernorFixture, PauseGrowsToItsMaximumAndStays) {
  CpuGovernor governor(clock, StillTimes);
  governor.Configure(50, 3600);
  governor.ResetGovernor();
  governor.SetSmoothedLoad(100.0);
  governor.Throttle(50);
  EXPECT_EQ(governor.SleepLength(), 0.5);
  int calls = 1;
  while (governor.SleepLength() < 100.0 && calls < 2000) {
    governor.Throttle(50);
    ++calls;
  }
  EXPECT_NEAR(calls, 996, 2);  // 0.5 + 0.1 per call
  for (int i = 0; i < 100; ++i) governor.Throttle(50);
  EXPECT_EQ(governor.SleepLength(), 100.0);
  const std::int64_t before = clock.slept.load();
  governor.Throttle(50);
  EXPECT_EQ(clock.slept.load() - before, 100);
}

TEST_F(GovernorFixture, PauseShrinksThirtyPointsBelowTheLimit) {
  CpuGovernor governor(clock, StillTimes);
  governor.Configure(80, 3600);
  governor.ResetGovernor();
  // Raise the pause to 10 ms with a busy machine ...
  governor.SetSmoothedLoad(100.0);
  while (governor.SleepLength() < 10.0 - 1e-9) governor.Throttle(80);
  ASSERT_NEAR(governor.SleepLength(), 10.0, 1e-6);
  // ... then 30 points below the limit: 7, 4, 1, gone.
  governor.SetSmoothedLoad(50.0);
  const int expected[] = {7, 4, 1, 0};
  for (int want : expected) {
    SCOPED_TRACE(want);
    const std::int64_t before = clock.slept.load();
    governor.Throttle(80);
    EXPECT_EQ(clock.slept.load() - before, want);
  }
  EXPECT_EQ(governor.SleepLength(), 0.0);
}

TEST_F(GovernorFixture, WithinThreePointsThePauseStays) {
  CpuGovernor governor(clock, StillTimes);
  governor.Configure(80, 3600);
  governor.ResetGovernor();
  governor.SetSmoothedLoad(100.0);
  for (int i = 0; i < 6; ++i) governor.Throttle(80);
  const double pause = governor.SleepLength();
  for (double load : {80.0, 78.0, 77.0}) {
    SCOPED_TRACE(load);
    governor.SetSmoothedLoad(load);
    governor.Throttle(80);
    EXPECT_EQ(governor.SleepLength(), pause);
  }
  governor.SetSmoothedLoad(76.0);  // 4 below: shrinks by 0.1
  governor.Throttle(80);
  EXPECT_NEAR(governor.SleepLength(), pause - 0.1, 1e-12);
}

TEST_F(GovernorFixture, SlowdownAfterIdleSeconds) {
  struct Case {
    int configured;
    int slowdownAfter;
    int limitAfter;
    bool slowed;
  };
  const Case cases[] = {{97, 60, 20, true}, {10, 60, 10, true}, {97, 0, 97, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.configured << " after " << c.slowdownAfter);
    FakeClock local;
    CpuGovernor governor(local, StillTimes);
    governor.Configure(c.configured, c.slowdownAfter);
    governor.ResetGovernor();
    local.now += 59'000;
    EXPECT_FALSE(governor.CheckSlowdown());
    local.now += 1'000'000;
    EXPECT_EQ(governor.CheckSlowdown(), c.slowed);
    EXPECT_EQ(governor.CurrentLimit(), c.limitAfter);
    governor.ResetGovernor();  // input: full speed again
    EXPECT_EQ(governor.CurrentLimit(), c.configured);
    EXPECT_FALSE(governor.SlowdownActive());
  }
}

TEST_F(GovernorFixture, SmoothedLoadFollowsTheSystemTimes) {
  CpuGovernor governor(clock, MovingTimes);
  gBusyShare = 60;
  governor.SystemLoad();  // first call: against zero times, 60 % busy
  EXPECT_NEAR(governor.SmoothedLoad(), 6.0, 1e-9);
  governor.SystemLoad();  // within 25 ms: no new sample
  EXPECT_NEAR(governor.SmoothedLoad(), 6.0, 1e-9);
  for (int i = 0; i < 200; ++i) {
    clock.now += 25;
    governor.SystemLoad();
  }
  EXPECT_EQ(governor.SystemLoad(), 59);  // converges on 60 from below
}

// In the settings dialog the preview thread throttles while the dialog's
// thread resets the governor on input: a reset must get through while the
// other thread sleeps, and its effect must be seen by the next throttle.
TEST_F(GovernorFixture, InputOnAnotherThreadIsNotHeldUpByTheSleep) {
  struct ResettingClock final : SleepClock {
    std::int64_t NowMilliseconds() override { return 0; }
    void SleepMilliseconds(int) override {
      ++sleeps;
      std::thread input([this] { governor->ResetGovernor(); });
      input.join();
    }
    CpuGovernor* governor = nullptr;
    int sleeps = 0;
  } resetting;
  CpuGovernor governor(resetting, StillTimes);
  resetting.governor = &governor;
  governor.Configure(50, 3600);
  governor.SetSmoothedLoad(100.0);
  governor.Throttle(50);  // 0.5 ms: sleeps once, the reset clears the pause
  EXPECT_EQ(resetting.sleeps, 1);
  EXPECT_EQ(governor.SleepLength(), 0.0);
}
