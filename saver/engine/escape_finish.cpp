#include "engine/escape_finish.h"

#include "engine/escape_finish_lanes.h"
#include "engine/kernel_mode.h"

void FinishEscapes(const EscapeFinishJob& job) {
  if (job.n <= 0) return;
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      return escape_finish::wide::FinishAvx512(job);
    case KernelMode::Avx2:
      return escape_finish::wide::FinishAvx2(job);
    default:
      return escape_finish::lanes::FinishAnyMap<lane_set::ScalarLanes>(job);
  }
}
