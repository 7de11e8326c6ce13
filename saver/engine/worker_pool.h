#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/worker_thread.h"

// A fixed set of long-lived worker threads that runs batches of calls of one
// function, one call per job argument, and returns when every call of the
// batch has finished. The caller blocks for the whole batch, so the pool adds
// parallelism without asynchrony. RunJobs is called from one thread at a time.
class WorkerPool {
 public:
  using JobFunction = void (*)(void* argument, void* job);
  static constexpr int kMaxWorkers = 32;

  // count = processors of the affinity mask, at most 32.
  WorkerPool();
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Overrides the worker count before Start (clamped to 1..32).
  void SetCount(int n);
  int Count() const { return count_; }

  // Starts workers 0..count-1; on a started pool only wakes them. If any
  // worker cannot be started, stops them all and returns false; RunJobs then
  // runs every call on the calling thread.
  bool Start();

  // Runs function(argument, jobs[k]) for k = 0..n-1; returns when all are done.
  void RunJobs(JobFunction function, void* argument, int n, void* const* jobs);

  // Stops and joins every worker.
  void StopAll();

 private:
  struct Slot {
    WorkerPool* pool = nullptr;
    WorkerThread thread;
    std::condition_variable go;
    bool goSignal = false;  // a hand-over or stop request is waiting
    bool stop = false;
    bool done = false;               // the current call has returned
    JobFunction function = nullptr;  // null = idle
    void* argument = nullptr;
    void* job = nullptr;
  };

  static void WorkerMain(void* slot);
  bool StartSlot(Slot& slot);
  void StopSlot(Slot& slot);

  int count_ = 1;
  // One lock guards every slot's call fields and signals: batches hold a
  // handful of jobs, so a finer split would buy nothing.
  std::mutex mutex_;
  std::condition_variable doneSignal_;
  std::array<Slot, kMaxWorkers> slots_;
};
