#pragma once
#include <cstdint>

// The clock and the sleep of code that paces itself (the location search, the
// queue's waits, the CPU governor). Production code uses SystemSleepClock();
// tests pass a clock whose sleeps only move its time, so nothing they check
// waits in real time.
class SleepClock {
 public:
  virtual ~SleepClock() = default;
  // Milliseconds on the program's one time line (ElapsedTime).
  virtual std::int64_t NowMilliseconds() = 0;
  // Sleeps for ms milliseconds; 0 or less only gives up the processor.
  virtual void SleepMilliseconds(int ms) = 0;
};

// ElapsedTime and a real sleep of the calling thread.
SleepClock& SystemSleepClock();
