/*
 * One handler serves both signals and only sets a volatile sig_atomic_t, which a signal handler
 * may do; Interrupted polls that flag from ordinary code.
 */
#include <signal.h>

#include "interrupt.h"

namespace {

volatile sig_atomic_t interrupted = 0;

extern "C" void RaiseFlag(int) { interrupted = 1; }

}  // namespace

void WatchForInterrupt() {
  struct sigaction action {};
  action.sa_handler = RaiseFlag;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return interrupted != 0; }
