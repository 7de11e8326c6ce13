#pragma once
#include <atomic>
#include <thread>

// Bands own disjoint rows, but a band's coarse fill, antialiasing and
// interior fill also write cells a few rows beyond its own, where the owning
// band may be writing the same cell at the same moment. A cell's planes must
// change together: a pixel whose count comes from one evaluation and whose
// fraction or shade comes from another shows a colour neither produced. So
// every write of a cell, and every read of a cell's planes that feeds a
// write, holds the lock of the cell's row; whole cells then follow "the last
// writer wins".
//
// The locks are spin flags striped over rows. A band walks its own rows, so
// the stripes it takes stay in its core's cache, and two bands meet on one
// stripe only when their rows are congruent at the same moment. The held
// sections are a handful of loads and stores, so spinning beats a mutex;
// a holder preempted by the scheduler is waited out by yielding.
class RowLock {
 public:
  explicit RowLock(int row) noexcept : flag_(Stripe(row)) {
    int spins = 0;
    while (flag_.test_and_set(std::memory_order_acquire)) {
      while (flag_.test(std::memory_order_relaxed)) {
        if (++spins > 64) std::this_thread::yield();
      }
    }
  }
  ~RowLock() { flag_.clear(std::memory_order_release); }
  RowLock(const RowLock&) = delete;
  RowLock& operator=(const RowLock&) = delete;

 private:
  static constexpr int kStripes = 64;
  struct alignas(64) Padded {
    std::atomic_flag flag;
  };
  static std::atomic_flag& Stripe(int row) noexcept {
    static Padded stripes[kStripes];
    return stripes[static_cast<unsigned>(row) % kStripes].flag;
  }

  std::atomic_flag& flag_;
};
