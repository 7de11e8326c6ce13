/*
 * Reads the aggregate processor line of Linux /proc/stat text and folds its columns into idle,
 * kernel and user totals, giving no result when that line is absent or has fewer than four
 * numbers.
 */
#include <algorithm>
#include <array>

#include "app/system_cpu_times.h"

std::optional<SystemCpuTimes> ParseProcStat(std::string_view text) {
  // The aggregate line starts "cpu " (the per-processor ones "cpu0", ...).
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() < 4 || line.substr(0, 4) != "cpu ") continue;
    // user nice system idle iowait irq softirq steal guest guest_nice
    std::array<std::uint64_t, 8> v{};
    int count = 0;
    std::size_t i = 3;
    while (count < static_cast<int>(v.size())) {
      while (i < line.size() && line[i] == ' ') ++i;
      if (i >= line.size() || line[i] < '0' || line[i] > '9') break;
      std::uint64_t value = 0;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(line[i] - '0');
        ++i;
      }
      v[count++] = value;
    }
    // User to idle must be present; later columns that are missing stay 0.
    if (count < 4) return std::nullopt;
    SystemCpuTimes t;
    t.idle = v[3] + v[4];
    // Kernel time includes idle, so the total is kernel + user: "cpu 10 0 5 80 5" gives idle 85,
    // kernel 90, user 10.
    t.kernel = v[2] + v[5] + v[6] + v[7] + t.idle;
    t.user = v[0] + v[1];
    return t;
  }
  return std::nullopt;
}
