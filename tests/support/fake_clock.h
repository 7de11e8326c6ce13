#pragma once
#include <atomic>
#include <thread>

#include "base/sleep_clock.h"

// A clock whose sleeps only move its own time (and give up the processor, so
// a thread polling through it does not starve the one it waits for). Safe to
// share between threads.
class FakeClock final : public SleepClock {
 public:
  std::int64_t NowMilliseconds() override { return now.load(); }
  void SleepMilliseconds(int ms) override {
    if (ms > 0) {
      now += ms;
      slept += ms;
    }
    ++sleeps;
    std::this_thread::yield();
  }
  std::atomic<std::int64_t> now{0};
  std::atomic<std::int64_t> slept{0};
  std::atomic<int> sleeps{0};
};
