#pragma once
// The two clocks the platform provides. Linux reads std::chrono::steady_clock;
// Windows reads GetTickCount and QueryPerformanceCounter.
#include <cstdint>

// Milliseconds since an arbitrary start, wrapping at 2^32 like GetTickCount.
std::uint32_t PlatformTickCount();

// A monotonic counter and its ticks per second.
std::int64_t PlatformCounter();
std::int64_t PlatformCounterFrequency();
