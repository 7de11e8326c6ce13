#include "search/location_queue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "persist/all_settings.h"
#include "persist/memory_settings_store.h"
#include "persist/settings_catalogue.h"
#include "search/search_shared.h"
#include "support/fake_clock.h"
#include "support/recording_sink.h"

namespace {

// The digits from std::to_string are plain ASCII, so widening them one by one is exact: Slot(7)
// gives SS\Queue\7.
std::u16string Slot(int n) {
  std::u16string key = u"SS\\Queue\\";
  for (char c : std::to_string(n)) key += static_cast<char16_t>(c);
  return key;
}

void StoreSlot(SettingsStore& store, int n, int function, double a = -0.75, double b = 0.1,
               double zoom = 0.01) {
  // As text, so that a slot can hold what no writer of the program stores (NaN).
  const auto real = [&](std::u16string_view name, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.18g", value);
    WriteRegString(store, Slot(n), name, std::u16string(text, text + std::strlen(text)));
  };
  real(u"A", a);
  real(u"B", b);
  real(u"Zoom", zoom);
  WriteRegDword(store, Slot(n), u"Valid", 1);
  WriteRegDword(store, Slot(n), u"Function", static_cast<std::uint32_t>(function));
}

// Small budgets: a whole search takes a fraction of a second.
QueueConditions QuickConditions(int function) {
  QueueConditions c;
  c.function = function;
  c.limit = 160;
  c.iterationRange = 4000;
  return c;
}

// Budgets so large that no search ends while a test looks at it.
QueueConditions EndlessConditions(int function) {
  QueueConditions c;
  c.function = function;
  c.limit = 4000;
  c.iterationRange = 100;
  return c;
}

// A ShortRandom seed whose first draw keeps FillStep on the current function.
std::uint32_t SeedKeepingTheFunction() {
  // Trying a seed uses up its first draw, so the generator is no longer at the start when this
  // returns. Callers must seed again with the result, and do so right before FillStep, or the draw
  // that was tested is not the one FillStep gets.
  for (std::uint32_t seed = 1;; ++seed) {
    ShortRandom::Seed(seed);
    if (ShortRandom::Next() % 10 >= 4) return seed;
  }
}

// GoogleTest builds a new fixture for each test, so slots and log lines do not carry over. The
// queue is left to the test body because some tests must store slots before constructing it.
struct QueueFixture : testing::Test {
  MemorySettingsStore store;
  SharedRandom random;
  FakeClock clock;
  RecordingSink log;
};

}  // namespace

TEST_F(QueueFixture, EmptyStoreFillsSlotOne) {
  LocationQueue queue(store, random, clock, log);
  EXPECT_EQ(queue.NextFree(), 1);
  queue.SetConditions(QuickConditions(0));
  queue.FillStep();
  ASSERT_TRUE(queue.HasFinder());
  EXPECT_TRUE(log.Saw("[Searching for Random func "));
  // The search needs many polls: a later FillStep notices the result, writes the slot and drops
  // the finder. Yielding gives the search a chance to run between polls.
  while (queue.HasFinder()) {
    queue.FillStep();
    std::this_thread::yield();
  }
  EXPECT_EQ(ReadRegDword(store, Slot(1), u"Valid", 0), 1u);
  // Compared with SearchFunction and not with the 0 set above, because FillStep may draw another
  // function. The fallback 99 makes a missing value fail.
  EXPECT_EQ(static_cast<int>(ReadRegDword(store, Slot(1), u"Function", 99)),
            queue.SearchFunction());
  EXPECT_GT(ReadRegDouble(store, Slot(1), u"Zoom", 0.0), 0.0);
  EXPECT_TRUE(log.Saw("Slot[1] = "));
  EXPECT_EQ(queue.NextFree(), 2);
}

// Ticks 1 to 21 must leave the queue idle and tick 22 starts the search. The endless budget keeps
// that search from finishing before the last check.
TEST_F(QueueFixture, EveryTwentySecondTickRunsAFillStep) {
  LocationQueue queue(store, random, clock, log);
  queue.SetConditions(EndlessConditions(0));
  for (int tick = 1; tick <= 21; ++tick) queue.QueueTick();
  EXPECT_FALSE(queue.HasFinder());
  queue.QueueTick();
  EXPECT_TRUE(queue.HasFinder());
}

TEST_F(QueueFixture, FullQueueWaitsUntilALocationIsTaken) {
  // Functions alternate between 1 and 0, so the take with -1, which accepts any function, has both
  // kinds to choose from.
  for (int n = 1; n <= kQueueSlots; ++n) StoreSlot(store, n, n % 2);
  LocationQueue queue(store, random, clock, log);
  EXPECT_EQ(queue.NextFree(), 0);
  queue.FillStep();
  EXPECT_FALSE(queue.HasFinder());
  const auto taken = queue.TakeLocation(-1, 500, 500, 500);
  ASSERT_TRUE(taken.has_value());
  const int freed = queue.FirstFreeSlot();
  EXPECT_NE(freed, 0);
  EXPECT_EQ(queue.NextFree(), freed);
  int valid = 0;
  // Valid is 0 or 1, so the sum counts the occupied slots: exactly one fewer than before the take.
  for (int n = 1; n <= kQueueSlots; ++n) valid += ReadRegDword(store, Slot(n), u"Valid", 0);
  EXPECT_EQ(valid, kQueueSlots - 1);
  EXPECT_TRUE(log.Saw("Got Pattern["));
}

TEST_F(QueueFixture, FindStoredSlotByFunction) {
  StoreSlot(store, 7, 0);
  StoreSlot(store, 23, 0);
  LocationQueue queue(store, random, clock, log);
  struct Case {
    int function;
    bool found;
  };
  // Wanting -1 or 0 matches both stored slots, while function 3 matches neither and must give 0.
  for (const Case c : {Case{-1, true}, Case{0, true}, Case{3, false}}) {
    SCOPED_TRACE(c.function);
    for (int draw = 0; draw < 20; ++draw) {  // whatever slot the scan starts at
      const int slot = queue.FindStoredSlot(c.function);
      if (c.found) {
        EXPECT_TRUE(slot == 7 || slot == 23) << slot;
      } else {
        EXPECT_EQ(slot, 0);
      }
    }
  }
}

// TakeLocation does not give up when the wanted function is missing: it searches for it and
// returns with the result in the same call. The finder and the quick-find flag must both be gone
// afterwards.
TEST_F(QueueFixture, MissingFunctionFallsBackToAQuickFind) {
  StoreSlot(store, 1, 0);
  LocationQueue queue(store, random, clock, log);
  queue.SetConditions(QuickConditions(0));
  const auto taken = queue.TakeLocation(3, 500, 500, 500);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->function, 3);
  EXPECT_TRUE(log.Saw("Pattern quick-find = "));
  EXPECT_FALSE(queue.QuickFind());
  EXPECT_FALSE(queue.HasFinder());
  EXPECT_EQ(ReadRegDword(store, Slot(1), u"Valid", 0), 1u);  // the stored one is kept
}

// EnsureSearch returns false because nothing of function 5 is stored yet. The running search for
// function 2 is dropped for one that is marked as a quick-find.
TEST_F(QueueFixture, EnsureSearchReplacesASearchForAnotherFunction) {
  LocationQueue queue(store, random, clock, log);
  queue.SetConditions(EndlessConditions(2));
  ShortRandom::Seed(SeedKeepingTheFunction());
  queue.FillStep();
  ASSERT_TRUE(queue.HasFinder());
  ASSERT_EQ(queue.SearchFunction(), 2);
  EXPECT_FALSE(queue.EnsureSearch(5));
  EXPECT_TRUE(log.Saw("Function wanted is not in queue"));
  EXPECT_EQ(queue.SearchFunction(), 5);
  EXPECT_TRUE(queue.QuickFind());
  EXPECT_TRUE(queue.HasFinder());
  // While the quick-find is pending the background refill leaves it alone.
  queue.FillStep();
  EXPECT_EQ(queue.SearchFunction(), 5);
}

// A search already under way for the wanted function is kept and merely promoted to a quick-find,
// so the message about a missing function must not appear.
TEST_F(QueueFixture, EnsureSearchKeepsASearchForTheWantedFunction) {
  LocationQueue queue(store, random, clock, log);
  queue.SetConditions(EndlessConditions(4));
  ShortRandom::Seed(SeedKeepingTheFunction());
  queue.FillStep();
  ASSERT_EQ(queue.SearchFunction(), 4);
  EXPECT_FALSE(queue.EnsureSearch(4));
  EXPECT_FALSE(log.Saw("Function wanted is not in queue"));
  EXPECT_EQ(queue.SearchFunction(), 4);
  EXPECT_TRUE(queue.QuickFind());
}

TEST_F(QueueFixture, HandOverTakesOnlyAStoredLocation) {
  // These values are exact binary fractions, which lets the checks below use plain equality.
  StoreSlot(store, 12, 2, -0.5, 0.25, 0.125);
  LocationQueue queue(store, random, clock, log);
  NextLocation next;
  // Unlike TakeLocation, this call starts no search when the function is missing; it just returns
  // false.
  EXPECT_FALSE(queue.TakeNextLocation(0, next));
  EXPECT_FALSE(queue.HasFinder());
  ASSERT_TRUE(queue.TakeNextLocation(-1, next));
  EXPECT_EQ(next.AValue, -0.5);
  EXPECT_EQ(next.BValue, 0.25);
  EXPECT_EQ(next.Zoom, 0.125);
  EXPECT_EQ(next.Function, 2);
  EXPECT_EQ(ReadRegDword(store, Slot(12), u"Valid", 1), 0u);
}

TEST_F(QueueFixture, ExitHandOverWritesTheNextRunsLocation) {
  StoreSlot(store, 5, 3, -0.25, 0.75, 0.0625);
  LocationQueue queue(store, random, clock, log);
  Settings settings;
  // With random functions off, the hand-over asks for the function in the location settings, here
  // 3, which slot 5 holds.
  settings.app.RandomFunction = false;
  settings.location.Function = 3;
  ASSERT_TRUE(HandOverNextLocation(store, settings, queue));
  EXPECT_EQ(ReadRegDouble(store, kLocationKey, u"NewAValue", 0.0), -0.25);
  EXPECT_EQ(ReadRegDouble(store, kLocationKey, u"NewBValue", 0.0), 0.75);
  EXPECT_EQ(ReadRegDouble(store, kLocationKey, u"NewZoom", 0.0), 0.0625);
  EXPECT_EQ(ReadRegDword(store, kLocationKey, u"NewFunction", 0), 3u);
  EXPECT_EQ(ReadRegDword(store, Slot(5), u"Valid", 1), 0u);
  // Nothing more of function 3: no hand-over, and no search is started.
  EXPECT_FALSE(HandOverNextLocation(store, settings, queue));
  EXPECT_FALSE(queue.HasFinder());
}

// The stored square is centred in the picture and the longer side shows more. At 1600 x 900 the
// width becomes 1.778, so x moves left by 0.778 / 2 = 0.389 to -1.389 while the height stays 1. At
// 900 x 1600 the height grows to 1.778 and y moves up by the same 0.389.
TEST(FrameStoredSquare, WideAndTallPictures) {
  struct Case {
    int width, height;
    double x, y, h;
  };
  const Case cases[] = {
      {1600, 900, -1.3888888888888888, -0.5, 1.0},
      {900, 1600, -1.0, -0.8888888888888888, 1.7777777777777777},
      {500, 500, -1.0, -0.5, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const QueuedLocation v = FrameStoredSquare(-1.0, -0.5, 1.0, 0, c.width, c.height);
    EXPECT_NEAR(v.x, c.x, 1e-12);
    EXPECT_NEAR(v.y, c.y, 1e-12);
    EXPECT_NEAR(v.h, c.h, 1e-12);
  }
}

// Slots come from the registry or the settings file, where anything may have
// been written: one that cannot be drawn is freed and the next one is taken.
TEST_F(QueueFixture, SlotsThatCannotBeDrawnAreFreedAndSkipped) {
  struct Case {
    const char* name;
    double a, b, zoom;
    int function;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"NaN corner", nan, 0.1, 0.01, 0},
      {"infinite corner", -0.75, inf, 0.01, 0},
      {"far corner", 1e308, 0.1, 0.01, 0},
      {"NaN height", -0.75, 0.1, nan, 0},
      {"zero height", -0.75, 0.1, 0.0, 0},
      {"negative height", -0.75, 0.1, -1.0, 0},
      {"no such function", -0.75, 0.1, 0.01, 12},
      // Finite and positive, but beyond what the view can draw: one colour.
      {"tiny height", -0.75, 0.1, 1e-300, 0},
      {"height below the view", -0.75, 0.1, 5e-14, 0},
      {"huge height", -0.75, 0.1, 1e308, 0},
      {"height above the view", -0.75, 0.1, 11.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettingsStore fresh;
    StoreSlot(fresh, 5, c.function, c.a, c.b, c.zoom);
    LocationQueue queue(fresh, random, clock, log);
    NextLocation next;
    EXPECT_FALSE(queue.TakeNextLocation(-1, next));
    EXPECT_EQ(ReadRegDword(fresh, Slot(5), u"Valid", 1), 0u);  // freed
    // A good slot beside it is still taken.
    StoreSlot(fresh, 5, c.function, c.a, c.b, c.zoom);
    StoreSlot(fresh, 9, 2, -0.5, 0.25, 0.02);
    ASSERT_TRUE(queue.TakeNextLocation(-1, next));
    EXPECT_EQ(next.AValue, -0.5);
    EXPECT_EQ(next.Zoom, 0.02);
    EXPECT_EQ(next.Function, 2);
  }
}

TEST_F(QueueFixture, AQuickFindOnAFullQueueLeavesEveryStoredLocationInPlace) {
  for (int n = 1; n <= kQueueSlots; ++n) StoreSlot(store, n, n % 2, -0.75, 0.001 * n);
  LocationQueue queue(store, random, clock, log);
  queue.SetConditions(QuickConditions(0));
  ASSERT_TRUE(queue.TakeLocation(3, 500, 500, 500).has_value());
  ASSERT_TRUE(log.Saw("Pattern quick-find = "));
  EXPECT_EQ(queue.NextFree(), 0);  // still full: nothing to refill
  ASSERT_TRUE(queue.TakeLocation(-1, 500, 500, 500).has_value());
  const int freed = queue.FirstFreeSlot();
  ASSERT_NE(freed, 0);
  EXPECT_EQ(queue.NextFree(), freed);
  queue.FillStep();
  ASSERT_TRUE(queue.HasFinder());
  while (queue.HasFinder()) {
    queue.FillStep();
    std::this_thread::yield();
  }
  // The refill took the freed slot; every other slot holds what it held.
  for (int n = 1; n <= kQueueSlots; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ReadRegDword(store, Slot(n), u"Valid", 0), 1u);
    if (n != freed) {
      EXPECT_EQ(ReadRegDouble(store, Slot(n), u"B", 0.0), 0.001 * n);
    }
  }
}

// While a zoom plays the background search drops to its slowest pace (the
// pace is shared: left at full speed by a quick-find or a zoom-target search,
// it had the refill search take a processor from the first zoom); the next
// tick gives it the pace for the load back. A quick-find is never held.
TEST_F(QueueFixture, ZoomHoldsTheBackgroundSearchBack) {
  ShortRandom::Seed(SeedKeepingTheFunction());
  LocationQueue queue(store, random, clock, log);
  QueueConditions c = EndlessConditions(0);
  c.systemLoad = 40.0;
  queue.SetConditions(c);
  queue.FillStep();  // starts the background search
  ASSERT_TRUE(queue.HasFinder());
  queue.FillStep();  // paces it for the load
  const int paced = SleepUnitFor((1.0 - 0.4) * 0.65 + 0.1);
  EXPECT_EQ(SearchSleepUnit(), paced);
  SetSearchSleepUnit(SleepUnitFor(1.0));  // another finder's full speed
  queue.HoldBackground();
  EXPECT_TRUE(queue.BackgroundHeld());
  EXPECT_EQ(SearchSleepUnit(), SleepUnitFor(0.0));
  queue.QueueTick();
  EXPECT_FALSE(queue.BackgroundHeld());
  EXPECT_EQ(SearchSleepUnit(), paced);

  EXPECT_FALSE(queue.EnsureSearch(5));  // a quick-find for another function
  ASSERT_TRUE(queue.QuickFind());
  queue.HoldBackground();
  EXPECT_EQ(SearchSleepUnit(), SleepUnitFor(1.0));
}
