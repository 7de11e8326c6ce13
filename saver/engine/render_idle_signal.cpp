/*
 * Guards one flag with a mutex and wakes every waiter when it is set.
 */
#include "engine/render_idle_signal.h"

void RenderIdleSignal::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  changed_.notify_all();
}

void RenderIdleSignal::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

void RenderIdleSignal::Wait() {
  std::unique_lock lock(mutex_);
  // Tested under the mutex, so a Reset that gets in first keeps the thread waiting.
  changed_.wait(lock, [&] { return set_; });
}

bool RenderIdleSignal::IsSet() {
  std::lock_guard lock(mutex_);
  return set_;
}
