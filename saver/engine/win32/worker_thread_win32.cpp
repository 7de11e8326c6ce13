/*
 * Starts and joins worker threads through the C runtime and the Win32 API, and counts the
 * processors open to the process. The entry function and its argument reach the new thread in a
 * heap record.
 */
#include "engine/worker_thread.h"

#include <process.h>
#include <windows.h>

#include <bit>

namespace {
struct StartRecord {
  void (*entry)(void*);
  void* argument;
};

unsigned __stdcall ThreadMain(void* raw) {
  // The new thread owns the record and frees it before entry runs, so it is not held for the
  // thread's lifetime.
  const StartRecord record = *static_cast<StartRecord*>(raw);
  delete static_cast<StartRecord*>(raw);
  record.entry(record.argument);
  return 0;
}
}  // namespace

bool StartWorkerThread(WorkerThread& thread, void (*entry)(void*), void* argument) {
  thread.handle = 0;
  auto* record = new StartRecord{entry, argument};
  unsigned id = 0;
  const std::uintptr_t handle = _beginthreadex(nullptr, 0, ThreadMain, record, 0, &id);
  if (handle == 0) {
    // ThreadMain never ran, so the record still belongs to this function.
    delete record;
    return false;
  }
  SetThreadPriority(reinterpret_cast<HANDLE>(handle), THREAD_PRIORITY_ABOVE_NORMAL);
  thread.handle = handle;
  return true;
}

void JoinWorkerThread(WorkerThread& thread) {
  if (!thread.Running()) return;
  const HANDLE handle = reinterpret_cast<HANDLE>(thread.handle);
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
  thread.handle = 0;
}

int AffinityProcessorCount() {
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) return 1;
  const int n = std::popcount(static_cast<unsigned long long>(processMask));
  return n > 0 ? n : 1;
}

// Windows spreads the threads of a process over its processors by itself
// (each thread gets an ideal processor in turn).
void PlaceWorkerThread(WorkerThread&, int, int) {}
