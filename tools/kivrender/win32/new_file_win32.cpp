#include <windows.h>

#include "staged_file.h"

bool CreateNewFile(const std::filesystem::path& path) {
  // CREATE_NEW fails on any existing name; the reparse-point flag keeps a
  // link under that name from being followed.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

int CurrentProcessId() { return static_cast<int>(GetCurrentProcessId()); }

bool ProcessRunning(int pid) {
  if (pid <= 0) return false;
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}
