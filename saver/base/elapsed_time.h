#pragma once
#include <cstdint>

// Time since the first call, in the given units per second (1000.0 for
// milliseconds), truncated toward zero. Every time stamp the program keeps
// lies on this one time line. The first call must happen before other threads
// exist; later calls from any thread only read the base.
std::int64_t ElapsedTime(double unitsPerSecond);
