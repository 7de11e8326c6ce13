/*
 * Runs batches of calls on parked threads, one slot per thread. Under the shared mutex RunJobs
 * stores a call in a slot and raises goSignal; WorkerMain makes the call, sets done and signals
 * doneSignal_, and RunJobs then reuses the slot or marks it idle. Stopping raises goSignal as
 * well, because a parked worker waits on that flag alone.
 */
#include "engine/worker_pool.h"

#include <algorithm>

WorkerPool::WorkerPool() {
  count_ = std::clamp(AffinityProcessorCount(), 1, kMaxWorkers);
  for (Slot& slot : slots_) slot.pool = this;
}

WorkerPool::~WorkerPool() { StopAll(); }

void WorkerPool::SetCount(int n) { count_ = std::clamp(n, 1, kMaxWorkers); }

void WorkerPool::WorkerMain(void* raw) {
  Slot& slot = *static_cast<Slot*>(raw);
  WorkerPool& pool = *slot.pool;
  std::unique_lock lock(pool.mutex_);
  while (!slot.stop) {
    slot.go.wait(lock, [&] { return slot.goSignal; });
    slot.goSignal = false;
    if (slot.stop) break;
    // A wake-up without a pending call (Start on a started pool, or a call
    // already done and not yet reaped) does nothing.
    if (slot.function != nullptr && !slot.done) {
      const JobFunction function = slot.function;
      void* const argument = slot.argument;
      void* const job = slot.job;
      // The call runs unlocked, so other workers and RunJobs can go on meanwhile.
      lock.unlock();
      function(argument, job);
      lock.lock();
      slot.done = true;
      pool.doneSignal_.notify_all();
    }
  }
}

bool WorkerPool::StartSlot(Slot& slot) {
  {
    std::lock_guard lock(mutex_);
    slot.stop = false;
    if (slot.thread.Running()) {
      slot.goSignal = true;
      slot.go.notify_one();
      return true;
    }
    slot.goSignal = false;
    slot.done = false;
    slot.function = nullptr;
  }
  if (!StartWorkerThread(slot.thread, &WorkerPool::WorkerMain, &slot)) return false;
  PlaceWorkerThread(slot.thread, static_cast<int>(&slot - slots_.data()), count_);
  return true;
}

void WorkerPool::StopSlot(Slot& slot) {
  if (!slot.thread.Running()) return;
  {
    std::lock_guard lock(mutex_);
    slot.stop = true;
    slot.goSignal = true;
    slot.go.notify_one();
  }
  // The join must not hold the mutex: the worker needs it to wake up and leave its loop.
  JoinWorkerThread(slot.thread);
  std::lock_guard lock(mutex_);
  slot.function = nullptr;
  slot.done = false;
}

bool WorkerPool::Start() {
  for (int i = 0; i < count_; ++i) {
    if (!StartSlot(slots_[i])) {
      StopAll();
      return false;
    }
  }
  return true;
}

void WorkerPool::StopAll() {
  for (Slot& slot : slots_) StopSlot(slot);
}

void WorkerPool::RunJobs(JobFunction function, void* argument, int n, void* const* jobs) {
  if (n <= 0) return;
  // Idle slots are handed out from 0 upward, so a short batch touches only the first ones: 3 jobs
  // on 8 workers use slots 0 to 2.
  const int needed = std::min(n, count_);
  for (int i = 0; i < needed; ++i) {
    if (!slots_[i].thread.Running()) {
      for (int k = 0; k < n; ++k) function(argument, jobs[k]);
      return;
    }
  }

  std::unique_lock lock(mutex_);
  int cursor = 0;
  for (int k = 0; k < n; ++k) {
    Slot* chosen = nullptr;
    for (int scanned = 0; scanned < count_ && chosen == nullptr; ++scanned) {
      Slot& slot = slots_[cursor];
      cursor = (cursor + 1) % count_;
      if (slot.function == nullptr) chosen = &slot;
    }
    if (chosen == nullptr) {
      // Every worker holds a call: wait for any of them to finish and reuse it.
      doneSignal_.wait(lock, [&] {
        for (int i = 0; i < count_; ++i) {
          if (slots_[i].done) {
            chosen = &slots_[i];
            return true;
          }
        }
        return false;
      });
    }
    chosen->function = function;
    chosen->argument = argument;
    chosen->job = jobs[k];
    // A reused slot still has done set; left that way, the worker would ignore the wake-up and
    // skip the new call.
    chosen->done = false;
    chosen->goSignal = true;
    chosen->go.notify_one();
  }
  for (int i = 0; i < count_; ++i) {
    Slot& slot = slots_[i];
    // function stays set after its call returns, so it marks the slots this batch still has to
    // wait for and release.
    if (slot.function == nullptr) continue;
    doneSignal_.wait(lock, [&] { return slot.done; });
    slot.function = nullptr;
    slot.done = false;
  }
}
