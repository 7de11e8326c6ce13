/*
 * Advances a per-thread 32-bit state modulo 2^32 and returns its bits 16 to 30.
 */
#include "base/short_random.h"

namespace {
thread_local std::uint32_t tState = 1;
}

namespace ShortRandom {

void Seed(std::uint32_t seed) { tState = seed; }

int Next() {
  tState = tState * 214013u + 2531011u;
  return static_cast<int>((tState >> 16) & 0x7FFF);
}

}  // namespace ShortRandom
