#pragma once

#include <condition_variable>
#include <mutex>

// A one-shot countdown that threads can wait on, like std::latch. The Windows
// build's standard library implements std::latch on its generic atomic-wait
// pool, which can miss a wake-up and leave a waiter asleep for good; a mutex
// and a condition variable cannot.
class Countdown {
 public:
  explicit Countdown(int count) : count_(count) {}

  void CountDown() {
    std::lock_guard lock(mutex_);
    if (count_ > 0 && --count_ == 0) reached_.notify_all();
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    reached_.wait(lock, [&] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable reached_;
  int count_;
};
