#pragma once
#include <cstdint>

#include "frame_render.h"

// The escape kernel alone over every pixel of the frame: the bare loop (no
// periodicity or interior shortcuts, so every counted iteration is run) of
// the active kernel mode, at the location's current limit, on the request's
// threads. Gives the kernel's own rate, free of the renderer's bookkeeping.
// A deep view times the perturbation loop (its reference made first, not
// timed).
struct KernelRate {
  std::int64_t iterations = 0;
  double milliseconds = 0.0;
  const char* mode = "";
};

KernelRate MeasureKernelRate(const Scene& scene, const FrameRequest& request);
