#pragma once
#include <cstdint>

// Bytes a frame of this size needs: the four pixel planes with their spare
// cells, the 32-bit picture, and the encoder's copy of the rows.
std::uint64_t FrameBytesNeeded(int width, int height);

// Memory this process may have: installed physical memory, or less under a
// process limit (an address-space cap on Linux); 0 when unknown (platform code).
std::uint64_t PhysicalMemoryBytes();
