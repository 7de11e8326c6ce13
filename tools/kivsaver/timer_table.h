#pragma once
#include <cstdint>
#include <optional>
#include <vector>

// The window timers of the X front end, with the semantics the shared logic
// expects of them: a timer repeats at its period until it is killed, setting
// a running timer again restarts it with the new period, and a late timer
// fires once, not once for every period it missed.
class TimerTable {
 public:
  void Set(int id, int periodMs, std::int64_t nowMs);
  void Kill(int id);
  bool Running(int id) const;
  // The earliest due timer, rescheduled one period after now; nullopt when
  // none is due. Ties go to the lower id.
  std::optional<int> TakeDue(std::int64_t nowMs);
  // Milliseconds until the next timer is due (0 when one is), or -1 without
  // timers.
  int MsUntilNext(std::int64_t nowMs) const;

 private:
  struct Timer {
    int id;
    int periodMs;
    std::int64_t dueMs;
  };
  std::vector<Timer> timers_;
};
