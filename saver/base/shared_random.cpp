/*
 * Joins two small generators into one random stream. Public methods take the lock, then call Draw
 * or SeedLocked, which expect it held. The mutex is not recursive, so Seed and Reseed share
 * SeedLocked instead of calling each other.
 */
#include "base/shared_random.h"

#include "base/elapsed_time.h"
#include "base/platform_clock.h"
#include "base/short_random.h"

namespace {

constexpr double kOutputScale = 4.65661305739177e-10;

// Schrage's method: (a * s) mod m without overflowing 32 bits.
inline std::int32_t StepComponent1(std::int32_t s) {
  // The modulus is 40014 * 53668 + 12211. For s = 53668, k is 1, the difference is -12211, and
  // adding the modulus gives 2147471352.
  const std::int32_t k = s / 53668;
  s = 40014 * (s - k * 53668) - k * 12211;
  if (s < 0) s += 2147483563;
  return s;
}

inline std::int32_t StepComponent2(std::int32_t s) {
  const std::int32_t k = s / 52774;
  s = 40692 * (s - k * 52774) - k * 3791;
  if (s < 0) s += 2147483399;
  return s;
}

}  // namespace

std::int32_t SharedRandom::Draw() {
  s1_ = StepComponent1(s1_);
  s2_ = StepComponent2(s2_);
  std::int32_t z = s1_ - s2_;
  // Equal components give 0, which becomes 2147483562, so a draw is never 0 and NextUnit stays
  // above 0.
  if (z < 1) z += 2147483562;
  return z;
}

void SharedRandom::SeedLocked(std::int32_t value) {
  // The most negative value negates to itself; Schrage's step handles it
  // without overflow and brings it into range. Negate in unsigned arithmetic
  // so that wrap is defined behaviour.
  const auto magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  s1_ = StepComponent1(static_cast<std::int32_t>(magnitude));
  s2_ = StepComponent2(8388607);
}

void SharedRandom::Seed(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  SeedLocked(value);
}

void SharedRandom::Reseed(std::uint32_t value) {
  ShortRandom::Seed(PlatformTickCount());
  const std::uint32_t r = static_cast<std::uint32_t>(ShortRandom::Next() % 10000);
  if (value == 0) {
    const auto ticks10k = static_cast<std::uint32_t>(ElapsedTime(10000.0));
    // The remainder is at most 5655568, so adding 137 below cannot overflow a derived seed.
    value = (PlatformTickCount() + r + ticks10k) % 5655569u;
  }
  std::lock_guard<std::mutex> hold(lock_);
  SeedLocked(static_cast<std::int32_t>(value + 137u));
}

double SharedRandom::NextUnit() {
  std::lock_guard<std::mutex> hold(lock_);
  return Draw() * kOutputScale;
}

void SharedRandom::NextUnits(double* out, int n) {
  std::lock_guard<std::mutex> hold(lock_);
  for (int i = 0; i < n; ++i) out[i] = Draw() * kOutputScale;
}

std::int64_t SharedRandom::NextInteger() {
  std::lock_guard<std::mutex> hold(lock_);
  return Draw();
}

SharedRandom::State SharedRandom::GetState() const {
  std::lock_guard<std::mutex> hold(lock_);
  return {s1_, s2_};
}

SharedRandom& TheSharedRandom() {
  static SharedRandom instance;
  return instance;
}
