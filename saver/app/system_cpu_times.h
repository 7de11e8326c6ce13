#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The whole machine's processor times since start, as GetSystemTimes gives
// them: kernel time includes idle time. Units do not matter, only ratios.
struct SystemCpuTimes {
  std::uint64_t idle = 0;
  std::uint64_t kernel = 0;
  std::uint64_t user = 0;
  bool operator==(const SystemCpuTimes&) const = default;
};

// Reads the current times (GetSystemTimes on Windows, /proc/stat on Linux).
// False when they cannot be read.
bool ReadSystemCpuTimes(SystemCpuTimes& times);

// The times in the text of /proc/stat: its "cpu" line (all processors
// together) with idle = idle + iowait, kernel = system + irq + softirq +
// steal + idle, user = user + nice (guest time is already in user). Empty
// when there is no such line or it has fewer than four numbers.
std::optional<SystemCpuTimes> ParseProcStat(std::string_view text);
