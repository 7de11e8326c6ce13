/*
 * Pins both random generators to exact values, since anything seeded repeats only while these
 * sequences hold. SharedRandom keeps two components, which its state comparisons expose, and can
 * be drawn from by several threads; ShortRandom keeps its state per thread.
 */
#include "base/shared_random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/short_random.h"

TEST(SharedRandom, FirstResultsAfterConstruction) {
  SharedRandom r;
  EXPECT_EQ(r.NextInteger(), 1175216625);
  // The result is the difference of the components, wrapped into range: 1074552065 - 2046819002 +
  // 2147483562 = 1175216625.
  EXPECT_EQ(r.GetState(), (SharedRandom::State{1074552065, 2046819002}));
  EXPECT_EQ(r.NextInteger(), 1195231518);

  SharedRandom u;
  EXPECT_DOUBLE_EQ(u.NextUnit(), 1175216625 * 4.65661305739177e-10);
  EXPECT_NEAR(SharedRandom().NextUnit(), 0.547252908, 1e-9);
}

TEST(SharedRandom, SequenceAfterSeed142) {
  SharedRandom r;
  r.Seed(142);
  EXPECT_EQ(r.NextInteger(), 710611149);
  EXPECT_EQ(r.NextInteger(), 1536215398);
  EXPECT_EQ(r.NextInteger(), 2774648);
}

TEST(SharedRandom, SeedLeavesComponentTwoAtItsSuccessor) {
  SharedRandom r;
  r.Seed(1);
  // Component 1 has already taken one step, 1 x 40014, and component 2 equals its value after the
  // first draw of a new generator.
  EXPECT_EQ(r.GetState(), (SharedRandom::State{40014, 2046819002}));
}

TEST(SharedRandom, Reseed5LeavesTheStateOfSeed142) {
  SharedRandom a;
  SharedRandom b;
  a.Reseed(5);
  b.Seed(142);
  EXPECT_EQ(a.GetState(), b.GetState());
}

TEST(SharedRandom, PlusAndMinusSeedsGiveEqualSequences) {
  for (std::int32_t seed : {1, 142, 99999, 2147483647}) {
    SharedRandom plus;
    SharedRandom minus;
    plus.Seed(seed);
    minus.Seed(-seed);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(plus.NextInteger(), minus.NextInteger()) << seed;
  }
}

TEST(SharedRandom, DegenerateSeedsStayInRange) {
  // 0 leaves component 1 at 0; INT32_MIN negates to itself. Both must still
  // give results in range.
  for (std::int32_t seed : {0, INT32_MIN}) {
    SharedRandom r;
    r.Seed(seed);
    for (int i = 0; i < 1000; ++i) {
      const auto v = r.NextInteger();
      ASSERT_GE(v, 1);
      ASSERT_LE(v, 2147483562);
    }
  }
}

TEST(SharedRandom, NextUnitStaysInsideTheOpenInterval) {
  SharedRandom r;
  r.Seed(7);
  for (int i = 0; i < 2'000'000; ++i) {
    const double u = r.NextUnit();
    // The bounds are the smallest and largest integers, 1 and 2147483562, times the unit factor,
    // so neither 0 nor 1 can occur.
    ASSERT_GE(u, 4.65661305739177e-10);
    ASSERT_LE(u, 0.99999999953);
  }
}

TEST(SharedRandom, NextUnitsIsNextUnitRepeated) {
  for (int seed : {1, 142, -7}) {
    SCOPED_TRACE(seed);
    SharedRandom one, many;
    one.Seed(seed);
    many.Seed(seed);
    double units[37];
    many.NextUnits(units, 37);
    for (double u : units) EXPECT_EQ(u, one.NextUnit());
    // Equal states mean batches and single draws can be mixed freely.
    EXPECT_EQ(many.GetState(), one.GetState());
  }
}

TEST(SharedRandom, ConcurrentDrawsLoseNoState) {
  // Two threads drawing N each must leave the state a single thread reaches
  // after 2N draws: a lost read-modify-write would leave it elsewhere.
  constexpr int kDraws = 200'000;
  SharedRandom shared;
  SharedRandom serial;
  auto work = [&] {
    for (int i = 0; i < kDraws; ++i) shared.NextInteger();
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  for (int i = 0; i < 2 * kDraws; ++i) serial.NextInteger();
  EXPECT_EQ(shared.GetState(), serial.GetState());
}

TEST(ShortRandom, UnseededThreadStartsAt41) {
  int first = -1;
  // A new thread is needed because other tests may have seeded this one.
  std::thread([&] { first = ShortRandom::Next(); }).join();
  EXPECT_EQ(first, 41);
}

TEST(ShortRandom, FollowsTheCRuntimeRecurrence) {
  ShortRandom::Seed(1);
  // From seed 1 the first step is 214013 + 2531011 = 2745024, and bits 16 to 30 of that are 41.
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(ShortRandom::Next(), e);
}
