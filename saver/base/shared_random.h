#pragma once
#include <cstdint>
#include <mutex>

// L'Ecuyer's combined multiplicative congruential generator (1988 form): two
// 31-bit components stepped with Schrage's method in 32-bit arithmetic.
// Every random choice of the program (function, location, palette, texture,
// timing, search) draws from one instance; each draw holds the lock, so the
// state stays whole when several threads draw.
class SharedRandom {
 public:
  SharedRandom() = default;

  // s1 = |value|, s2 = 8388607, then one step of each component.
  void Seed(std::int32_t value);
  // Reseeds ShortRandom from the tick count, then seeds with value + 137;
  // a value of 0 is first derived from the clocks.
  void Reseed(std::uint32_t value);
  // In (0, 1): at least 4.65661305739177e-10, at most 0.99999999953.
  double NextUnit();
  // In 1..2147483562.
  std::int64_t NextInteger();
  // n successive NextUnit values under one hold of the lock: the location
  // search draws its samples in chunks of a few thousand, and locking per
  // draw cost it a third of its time. Another thread's draw waits at most
  // for one chunk (well under a millisecond).
  void NextUnits(double* out, int n);

  struct State {
    std::int32_t s1;
    std::int32_t s2;
    bool operator==(const State&) const = default;
  };
  State GetState() const;

 private:
  std::int32_t Draw();  // caller holds the lock
  void SeedLocked(std::int32_t value);

  mutable std::mutex lock_;
  std::int32_t s1_ = 536870911;
  std::int32_t s2_ = 8388607;
};

// The one process-wide stream.
SharedRandom& TheSharedRandom();
