#pragma once
#include <cstdint>

// The C runtime's small generator: 15-bit outputs 0..32767, state per thread.
// A thread that never seeds it starts from 1, so its first output is 41.
// We carry the recurrence ourselves so every platform gives the same numbers.
namespace ShortRandom {
void Seed(std::uint32_t seed);
int Next();
}  // namespace ShortRandom
