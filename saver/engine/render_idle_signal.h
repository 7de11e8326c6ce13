#pragma once
#include <condition_variable>
#include <mutex>

// A manual-reset signal: set while no rendering slice runs. A frame restart
// waits on it so that it never overlaps a running slice.
class RenderIdleSignal {
 public:
  void Set();
  void Reset();
  void Wait();
  bool IsSet();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = true;  // initially idle
};
