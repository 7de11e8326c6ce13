/*
 * Reads time from ElapsedTime and sleeps the calling thread, through one clock object shared by
 * all callers.
 */
#include "base/sleep_clock.h"

#include <chrono>
#include <thread>

#include "base/elapsed_time.h"

namespace {
class SystemClock final : public SleepClock {
 public:
  std::int64_t NowMilliseconds() override { return ElapsedTime(1000.0); }
  void SleepMilliseconds(int ms) override {
    if (ms <= 0) {
      std::this_thread::yield();
      return;
    }
    // Can last longer than ms, so measure elapsed time with NowMilliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};
}  // namespace

SleepClock& SystemSleepClock() {
  static SystemClock clock;
  return clock;
}
