/*
 * Turns the machine's load into short sleeps. Throttle takes the load from SampleLoad, grows or
 * shrinks sleepLength_ from call to call, and sleeps about that long with the lock released.
 * Configure, ResetGovernor and CheckSlowdown maintain currentLimit_, but Throttle does not read
 * it: the caller passes the limit to use.
 */
#include "app/cpu_governor.h"

#include <algorithm>

#include "base/sleep_clock.h"

namespace {
constexpr std::int64_t kSampleInterval = 25;  // ms between reads of the system times
constexpr double kMaxPause = 100.0;           // ms
constexpr int kSlowLimit = 20;                // percent while slowed down
}  // namespace

CpuGovernor::CpuGovernor(SleepClock& clock, Sampler sampler) : clock_(clock), sampler_(sampler) {}

void CpuGovernor::Configure(int cpuLimit, int slowdownAfter) {
  std::lock_guard<std::mutex> hold(lock_);
  configuredLimit_ = cpuLimit;
  slowdownAfter_ = slowdownAfter;
  // A new limit respects a slow-down already in force, so 97 becomes 20 and 10 stays 10. A changed
  // delay counts only from the next ResetGovernor.
  currentLimit_ = slowdownActive_ ? std::min(cpuLimit, kSlowLimit) : cpuLimit;
}

void CpuGovernor::ResetGovernor() {
  std::lock_guard<std::mutex> hold(lock_);
  const std::int64_t nowSeconds = clock_.NowMilliseconds() / 1000;
  slowdownDeadline_ = slowdownAfter_ != 0 ? nowSeconds + slowdownAfter_ : 0;
  slowdownActive_ = false;
  currentLimit_ = configuredLimit_;
  sleepLength_ = 0.0;
}

bool CpuGovernor::CheckSlowdown() {
  std::lock_guard<std::mutex> hold(lock_);
  if (slowdownDeadline_ != 0 && clock_.NowMilliseconds() / 1000 >= slowdownDeadline_) {
    slowdownActive_ = true;
    currentLimit_ = std::min(configuredLimit_, kSlowLimit);
    // The deadline is spent once; slowdownActive_ then stays set until ResetGovernor clears it.
    slowdownDeadline_ = 0;
  }
  return slowdownActive_;
}

int CpuGovernor::SystemLoad() {
  std::lock_guard<std::mutex> hold(lock_);
  return SampleLoad();
}

int CpuGovernor::SampleLoad() {
  SystemCpuTimes now{};
  const bool read = sampler_(now);
  const std::int64_t ms = clock_.NowMilliseconds();
  if (firstSample_) {
    previous_ = {};
    firstSample_ = false;
    nextSample_ = ms;
  }
  if (read && ms >= nextSample_) {
    // Kernel time includes idle time.
    const std::uint64_t total = (now.kernel - previous_.kernel) + (now.user - previous_.user);
    if (total != 0) {
      const std::uint64_t idle = now.idle - previous_.idle;
      const double busy = static_cast<double>(total) - static_cast<double>(idle);
      const double load = std::min(100.0, busy * 100.0 / static_cast<double>(total));
      // With total 200 and idle 50 the load is 75, of which a tenth enters the average: 40 becomes
      // 43.5.
      smoothedLoad_ = smoothedLoad_ * 0.9 + load * 0.1;
    }
    previous_ = now;
    nextSample_ = ms + kSampleInterval;
  }
  smoothedLoad_ = std::clamp(smoothedLoad_, 0.0, 100.0);
  return static_cast<int>(smoothedLoad_);
}

void CpuGovernor::Throttle(int limit) {
  if (limit == 100) return;
  std::unique_lock<std::mutex> hold(lock_);
  const int load = SampleLoad();
  // The pause starts at 0.5 and climbs by 0.1 a call, but falls faster: limit 97 with load 47
  // takes off 5. Loads from 94 to 97 leave it unchanged.
  if (load > limit) {
    sleepLength_ = sleepLength_ == 0.0 ? 0.5 : std::min(kMaxPause, sleepLength_ + 0.1);
  }
  if (load < limit - 20) {
    sleepLength_ -= (limit - load) * 0.1;
  } else if (load < limit - 3) {
    sleepLength_ -= 0.1;
  }
  if (sleepLength_ < 0.0) {
    sleepLength_ = 0.0;
    return;
  }
  // Below half a millisecond nothing is slept, but the value is kept for the next call; 0.5 itself
  // becomes 1.
  if (sleepLength_ < 0.5) return;
  const int pause = static_cast<int>(sleepLength_ + 0.5);
  hold.unlock();
  clock_.SleepMilliseconds(pause);
}

int CpuGovernor::CurrentLimit() const {
  std::lock_guard<std::mutex> hold(lock_);
  return currentLimit_;
}

bool CpuGovernor::SlowdownActive() const {
  std::lock_guard<std::mutex> hold(lock_);
  return slowdownActive_;
}

double CpuGovernor::SleepLength() const {
  std::lock_guard<std::mutex> hold(lock_);
  return sleepLength_;
}

double CpuGovernor::SmoothedLoad() const {
  std::lock_guard<std::mutex> hold(lock_);
  return smoothedLoad_;
}

void CpuGovernor::SetSmoothedLoad(double load) {
  std::lock_guard<std::mutex> hold(lock_);
  smoothedLoad_ = load;
}
