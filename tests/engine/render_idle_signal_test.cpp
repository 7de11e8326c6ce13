#include "engine/render_idle_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(RenderIdleSignal, StartsIdleAndWaitReturnsAtOnceWhileSet) {
  RenderIdleSignal idle;
  EXPECT_TRUE(idle.IsSet());
  idle.Wait();
  idle.Reset();
  EXPECT_FALSE(idle.IsSet());
  idle.Set();
  idle.Wait();
  EXPECT_TRUE(idle.IsSet());
}

// A waiter held by Reset is released by Set from another thread, and never
// before it: the setter marks the moment just before it sets.
TEST(RenderIdleSignal, WaitHoldsUntilSetFromAnotherThread) {
  RenderIdleSignal idle;
  idle.Reset();
  std::atomic<bool> aboutToSet{false};
  std::atomic<bool> releasedEarly{false};
  std::thread waiter([&] {
    idle.Wait();
    if (!aboutToSet.load()) releasedEarly.store(true);
  });
  std::this_thread::yield();
  aboutToSet.store(true);
  idle.Set();
  waiter.join();
  EXPECT_FALSE(releasedEarly.load());
}

}  // namespace
