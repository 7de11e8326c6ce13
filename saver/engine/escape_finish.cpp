/*
 * Packs the finished loop's job, the fraction array and the map's logarithm constants into one
 * EscapeFinishJob and hands it to the finisher for the active kernel mode, scalar for modes other
 * than the two named.
 */
#include "engine/escape_finish.h"

#include "engine/escape_finish_lanes.h"
#include "engine/kernel_mode.h"

void FinishEscapes(const escape_lanes::Job& loop, double* fracs, const DegreeLogs& logs) {
  if (loop.n <= 0) return;
  EscapeFinishJob job;
  job.loop = loop;
  job.fracs = fracs;
  job.logLog400 = LogLogEscapeRadiusSquared();
  job.lnDegree = logs.lnDegree;
  job.ln2OverLnDegree = logs.ln2OverLnDegree;
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      return escape_finish::wide::FinishAvx512(job);
    case KernelMode::Avx2:
      return escape_finish::wide::FinishAvx2(job);
    default:
      return escape_finish::lanes::FinishAnyMap<lane_set::ScalarLanes>(job);
  }
}
