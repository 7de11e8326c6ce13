#pragma once
#include <cstdint>

// The few thread services the worker pool needs from the platform. The pool's
// locks and signals are the standard library's; threads are started here so a
// failed start comes back as a value and the thread can run one priority step
// above normal from its first instruction.

struct WorkerThread {
  std::uintptr_t handle = 0;  // platform thread handle; 0 = no thread
  bool Running() const { return handle != 0; }
};

// Starts entry(argument) on a new thread with the default stack size and
// raises its priority one step where the platform allows (Windows: above
// normal; Linux: left as is, since raising needs privileges). Returns false
// and leaves thread empty when no thread could be started.
bool StartWorkerThread(WorkerThread& thread, void (*entry)(void*), void* argument);

// Waits for the thread to end and releases its handle.
void JoinWorkerThread(WorkerThread& thread);

// Processors this process may run on (bits of its affinity mask), at least 1.
int AffinityProcessorCount();

// Keeps worker `index` of a pool of `workers` on a processor of its own when
// the pool has one worker for each processor of the affinity mask. Linux's
// scheduler can otherwise leave two freshly woken workers queued on one
// processor for several milliseconds while the other idles (it keeps a
// thread that ran a moment ago where its cache is); one worker per processor
// loses nothing by staying put. Elsewhere, and for smaller pools, the
// scheduler places the threads.
void PlaceWorkerThread(WorkerThread& thread, int index, int workers);
