// Starts the 64-bit saver in configuration mode and leaves at once, so a
// 32-bit shortcut or installer can open its settings without knowing where the
// 64-bit program lives: the platform's search order finds it.
#include <windows.h>

#include "settings/launch_command.h"

namespace {
HINSTANCE gInstance = nullptr;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  gInstance = instance;

  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  ZeroMemory(&process, sizeof(process));

  char commandLine[kCommandLineSize];
  FormatConfigureCommand(commandLine, sizeof(commandLine), kSaverFileName);

  if (CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                     nullptr, &startup, &process)) {
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  // A saver that cannot be started is not reported: the launcher has no UI.
  return 0;
}
