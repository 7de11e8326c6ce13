#pragma once
#include <cstdint>
#include <mutex>

#include "app/system_cpu_times.h"

class SleepClock;

// Keeps the whole machine's processor load near the "Max CPU Usage" limit by
// sleeping a little on the user-interface thread after each rendering step
// (the workers only run inside those steps), and lowers the limit to 20 after
// "Lower CPU after" seconds without input. The system times come from a
// sampler and every sleep goes through a clock, so the rules are tested
// without the machine's load and without sleeping.
//
// One thread runs the idle step, but in the settings dialog that is the
// preview thread while input resets the governor on the dialog's thread, so
// every member is read and written under one lock (never held while sleeping).
class CpuGovernor {
 public:
  using Sampler = bool (*)(SystemCpuTimes&);
  explicit CpuGovernor(SleepClock& clock, Sampler sampler = &ReadSystemCpuTimes);

  // The `CPU` setting (5..100) and `SlowdownAfter` (seconds, 0 = never).
  void Configure(int cpuLimit, int slowdownAfter);

  // After input: full speed again and the slow-down deadline re-armed.
  void ResetGovernor();
  // The smoothed system load, 0..100; sampled at most every 25 ms.
  int SystemLoad();
  // Sleeps as the load asks; a limit of exactly 100 never sleeps.
  void Throttle(int limit);
  // The slideshow's check in its showing state: once the deadline passed the
  // limit drops to min(configured, 20). True while slowed down.
  bool CheckSlowdown();

  int CurrentLimit() const;
  bool SlowdownActive() const;
  double SleepLength() const;
  double SmoothedLoad() const;
  // Starts from a given smoothed load (tests of the pause rules).
  void SetSmoothedLoad(double load);

 private:
  int SampleLoad();  // SystemLoad with the lock held

  mutable std::mutex lock_;
  SleepClock& clock_;
  Sampler sampler_;
  int configuredLimit_ = 97;
  int slowdownAfter_ = 3600;
  int currentLimit_ = 97;
  double smoothedLoad_ = 0.0;
  SystemCpuTimes previous_{};
  std::int64_t nextSample_ = 0;
  bool firstSample_ = true;
  double sleepLength_ = 0.0;
  std::int64_t slowdownDeadline_ = 0;  // seconds; 0 = none
  bool slowdownActive_ = false;
};
