#include "base/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

void PrepareLargeBuffer(void* start, std::size_t bytes) {
  // Transparent huge pages cover whole 2 MB blocks; a smaller buffer gains
  // nothing. Only the whole pages inside the buffer are advised.
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (start == nullptr || bytes < kHugePage) return;
  constexpr std::uintptr_t kPage = 4096;
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kPage - 1);
  // Advice only: where the kernel has no huge pages to give, the buffer
  // keeps small ones and nothing else changes.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
