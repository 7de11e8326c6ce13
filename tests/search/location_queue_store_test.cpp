// The queue's slots through every settings backend: the memory store, the
// settings file on Linux and the registry under wine.
#include <thread>

#include "base/shared_random.h"
#include "base/diagnostics_sink.h"
#include "search/location_queue.h"
#include "support/fake_clock.h"
#include "support/settings_store_cases.h"

TEST_P(QueueStoreCases, FoundLocationIsStoredAndTaken) {
  SharedRandom random;
  random.Seed(3);
  FakeClock clock;
  LocationQueue queue(*store, random, clock, SilentDiagnostics());
  QueueConditions c;
  c.limit = 160;
  c.iterationRange = 4000;
  queue.SetConditions(c);
  ASSERT_EQ(queue.NextFree(), 1);
  queue.FillStep();
  while (queue.HasFinder()) {
    queue.FillStep();
    std::this_thread::yield();
  }
  const std::u16string_view key = u"SS\\Queue\\1";
  EXPECT_EQ(ReadRegDword(*store, key, u"Valid", 0), 1u);
  // Reals are stored as text, like every real setting.
  const std::u16string zoomText = StoredString(*store, key, u"Zoom");
  ASSERT_NE(zoomText, u"<none>");
  const double zoom = ReadRegDouble(*store, key, u"Zoom", 0.0);
  const double a = ReadRegDouble(*store, key, u"A", 0.0);
  const double b = ReadRegDouble(*store, key, u"B", 0.0);
  const int function = static_cast<int>(ReadRegDword(*store, key, u"Function", 99));
  EXPECT_GT(zoom, 0.0);
  EXPECT_EQ(queue.NextFree(), 2);

  // A second queue (the next run) sees the slot and consumes it.
  LocationQueue next(*store, random, clock, SilentDiagnostics());
  EXPECT_EQ(next.NextFree(), 2);
  const auto taken = next.TakeLocation(function, 500, 500, 500);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->x, a);
  EXPECT_EQ(taken->y, b);
  EXPECT_EQ(taken->h, zoom);
  EXPECT_EQ(ReadRegDword(*store, key, u"Valid", 1), 0u);
  EXPECT_EQ(next.FirstFreeSlot(), 1);
}
