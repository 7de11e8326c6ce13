/*
 * Starts, joins, counts and pins worker threads over pthreads. The pthread_t is kept as an integer
 * in the handle: a successful start sets it, a join puts it back to 0, and joining or placing
 * returns at once unless the thread is Running.
 */
#include "engine/worker_thread.h"

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {
struct StartRecord {
  void (*entry)(void*);
  void* argument;
};

void* ThreadMain(void* raw) {
  const StartRecord record = *static_cast<StartRecord*>(raw);
  // Copied and freed before entry runs, so the record does not outlive the start; if
  // pthread_create fails, the starter deletes it instead.
  delete static_cast<StartRecord*>(raw);
  record.entry(record.argument);
  return nullptr;
}
}  // namespace

bool StartWorkerThread(WorkerThread& thread, void (*entry)(void*), void* argument) {
  thread.handle = 0;
  auto* record = new StartRecord{entry, argument};
  pthread_t id;
  if (pthread_create(&id, nullptr, ThreadMain, record) != 0) {
    delete record;
    return false;
  }
  // Normal-policy threads cannot be raised without privileges; the workers
  // keep the default priority here.
  thread.handle = static_cast<std::uintptr_t>(id);
  return true;
}

void JoinWorkerThread(WorkerThread& thread) {
  if (!thread.Running()) return;
  pthread_join(static_cast<pthread_t>(thread.handle), nullptr);
  thread.handle = 0;
}

int AffinityProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    // Counts the processors this thread may use: a mask of 4 on a 16-processor machine gives 4.
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

void PlaceWorkerThread(WorkerThread& thread, int index, int workers) {
  if (!thread.Running()) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  // Pins only with one worker per allowed processor: with mask {2, 3, 6, 7} and 4 workers, index 2
  // gets processor 6.
  if (CPU_COUNT(&allowed) != workers || index < 0 || index >= workers) return;
  // The index-th processor of the mask.
  int seen = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    if (seen++ != index) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // Best effort: a refusal leaves the thread where the scheduler puts it.
    pthread_setaffinity_np(static_cast<pthread_t>(thread.handle), sizeof one, &one);
    return;
  }
}
