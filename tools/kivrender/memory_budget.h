#pragma once
#include <cstdint>

// Bytes a frame of this size needs: the four pixel planes with their spare
// cells, the 32-bit picture, and the encoder's copy of the rows.
std::uint64_t FrameBytesNeeded(int width, int height);

// Installed physical memory in bytes, 0 when unknown (platform code).
std::uint64_t PhysicalMemoryBytes();
