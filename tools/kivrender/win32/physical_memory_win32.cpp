/*
 * Reads the total physical memory from Windows, 0 when the query fails.
 */
#include <windows.h>

#include "memory_budget.h"

std::uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return status.ullTotalPhys;
}
