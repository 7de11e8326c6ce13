/*
 * Turns console control events into a flag that the program polls through Interrupted.
 */
#include <windows.h>

#include <atomic>

#include "interrupt.h"

namespace {

// Atomic because Windows calls the handler on a thread of its own.
std::atomic<bool> interrupted{false};

BOOL WINAPI RaiseFlag(DWORD) {
  interrupted = true;
  return TRUE;
}

}  // namespace

void WatchForInterrupt() { SetConsoleCtrlHandler(RaiseFlag, TRUE); }

bool Interrupted() { return interrupted; }
