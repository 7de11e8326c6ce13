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
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}
