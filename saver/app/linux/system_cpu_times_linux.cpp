#include <fstream>
#include <string>

#include "app/system_cpu_times.h"

bool ReadSystemCpuTimes(SystemCpuTimes& times) {
  std::ifstream file("/proc/stat");
  if (!file) return false;
  // The aggregate line comes first; a few kilobytes hold it on any machine.
  std::string first;
  if (!std::getline(file, first)) return false;
  const std::optional<SystemCpuTimes> parsed = ParseProcStat(first);
  if (!parsed) return false;
  times = *parsed;
  return true;
}
