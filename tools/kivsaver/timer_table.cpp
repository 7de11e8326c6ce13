/*
 * Keeps a list of repeating timers, at most one per id, on a clock that the caller passes in as
 * nowMs. MsUntilNext says how long to wait, and each TakeDue then hands out one due timer.
 */
#include "timer_table.h"

#include <algorithm>

void TimerTable::Set(int id, int periodMs, std::int64_t nowMs) {
  // With a period of 0 a timer would be due again at the same nowMs, and a loop that drains
  // TakeDue would not end.
  const int period = std::max(periodMs, 1);
  for (Timer& t : timers_) {
    if (t.id == id) {
      t.periodMs = period;
      t.dueMs = nowMs + period;
      return;
    }
  }
  timers_.push_back({id, period, nowMs + period});
}

void TimerTable::Kill(int id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

bool TimerTable::Running(int id) const {
  return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

std::optional<int> TimerTable::TakeDue(std::int64_t nowMs) {
  Timer* best = nullptr;
  for (Timer& t : timers_) {
    if (t.dueMs > nowMs) continue;
    if (best == nullptr || t.dueMs < best->dueMs || (t.dueMs == best->dueMs && t.id < best->id)) {
      best = &t;
    }
  }
  if (best == nullptr) return std::nullopt;
  // Counted from now, not from the old due time: with period 100, a timer due at 1000 but taken at
  // 1350 is next due at 1450.
  best->dueMs = nowMs + best->periodMs;
  return best->id;
}

int TimerTable::MsUntilNext(std::int64_t nowMs) const {
  if (timers_.empty()) return -1;
  std::int64_t next = timers_.front().dueMs;
  for (const Timer& t : timers_) next = std::min(next, t.dueMs);
  // An overdue timer gives 0, not a negative number that could be taken for the -1 of an empty
  // table.
  return static_cast<int>(std::clamp<std::int64_t>(next - nowMs, 0, 1 << 30));
}
