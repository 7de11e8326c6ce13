#include "memory_budget.h"

std::uint64_t FrameBytesNeeded(int width, int height) {
  const std::uint64_t cells =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const std::uint64_t planes = cells * (4 + 4 + 4 + 1);  // iteration, smoothing, shading, coverage
  const std::uint64_t antialiasCopy = cells * 4;  // the iteration plane the antialiasing reads
  const std::uint64_t picture = cells * 4;
  const std::uint64_t encoderCopy = cells * 4;
  return planes + antialiasCopy + picture + encoderCopy;
}
