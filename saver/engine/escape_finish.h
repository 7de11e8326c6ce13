#pragma once
#include "engine/escape_evaluator.h"
#include "engine/escape_lanes.h"

// What follows the escape loop for a batch of points: the one extra
// iteration of every escaped orbit and, when fracs is given, the smoothing
// fractions, over the whole batch at the width of the active kernel mode.
// Each lane takes ApplyEscapeMap's and EscapeFraction's operations, so the
// bits are theirs.
//
// job: the loop's job after it ran (its points, map, form and limit; counts
// below maxIt escaped; zre, zim the last z, moved on once where escaped).
// fracs: n fractions, 0 where not escaped; null for none. logs: the map's.
void FinishEscapes(const escape_lanes::Job& job, double* fracs, const DegreeLogs& logs);

// The same, with the constants taken once.
struct EscapeFinishJob {
  escape_lanes::Job loop;
  double* fracs = nullptr;
  double logLog400 = 0.0;  // LogLogEscapeRadiusSquared()
  double lnDegree = 0.0;
  double ln2OverLnDegree = 0.0;
};

namespace escape_finish::wide {
void FinishAvx2(const EscapeFinishJob& job);
void FinishAvx512(const EscapeFinishJob& job);
}  // namespace escape_finish::wide
