#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "persist/run_kind.h"

enum class RunMode { Configure, Saver, Embedded };

struct RunCommand {
  RunMode mode = RunMode::Configure;
  std::intptr_t parent = 0;  // the host's preview window in Embedded mode
  bool exitNow = false;      // "/p 0": leave at once, before any window exists
  int exitCode = 0;
};

// Decides the run mode from the arguments after the program name, as the
// screen-saver host passes them:
//   "/s" "-s"                   -> Saver
//   "/p" "-p" "p" <handle>      -> Embedded (handle 0 -> exit 0 at once)
//   "/p" "-p" "p" alone or ""   -> Saver
//   anything else, or nothing   -> Configure
// Case is ignored. The colon forms real hosts send ("/p:1234", "/c:1234") are
// split as if the handle were a second argument.
RunCommand ParseRunCommand(std::span<const std::wstring> args);

// wcstol in base 10 as the Windows C runtime does it (a 32-bit long, clamped
// on overflow), sign-extended to a window handle value.
std::intptr_t ParseWindowHandle(const std::wstring& text);

// Configure -> configuration run, Embedded -> preview run, Saver -> other.
RunKind RunKindFor(RunMode mode);
