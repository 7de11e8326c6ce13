#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "memory_budget.h"

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  std::uint64_t bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  // An address-space cap (ulimit -v) is what this process can have.
  rlimit cap{};
  if (getrlimit(RLIMIT_AS, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY) {
    bytes = std::min<std::uint64_t>(bytes, cap.rlim_cur);
  }
  return bytes;
}
