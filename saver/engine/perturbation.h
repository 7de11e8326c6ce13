#pragma once
#include <cstddef>
#include <vector>

#include "engine/escape_evaluator.h"

// Deep zoom by perturbation: one reference orbit Z computed in high precision
// (outside the core) and rounded to doubles, and per point only the
// difference d = z - Z, iterated in doubles as d' = 2 Z d + d^2 + dc. When
// |Z + d| < |d| the point rebases onto the start of the reference (d = z,
// Z index 0), which keeps d small and needs no glitch pass.
//
// Below double's range (zooms under about 1e-300) the caller hands the
// deltas divided by 2^scaleExponent, and each point iterates its delta with
// an exponent of its own while it is too small for double
// (perturbation_scaled.h). scaleExponent 0 is the plain loop, bit for bit.

// Z_0 = 0, Z_1 = C, Z_{k+1} = Z_k^2 + C for the reference point C, up to the
// first Z with |Z|^2 > 400 or the limit. Entries 0 and 1 are always present.
struct ReferenceOrbit {
  std::vector<double> re;
  std::vector<double> im;
  std::size_t Size() const { return re.size(); }
};

// The escape loop of the Mandelbrot form (code 0) for the point C + dc: the
// same count the plain loop gives (z starts at c; count < maxIt escaped) and
// the last z, moved on once where escaped, as IterateEscape leaves it.
// (cRe, cIm) is the point in double, used only by that extra iteration.
// The delta is (dcRe, dcIm) 2^scaleExponent.
struct PerturbedPoint {
  int count = 0;
  double zre = 0.0;
  double zim = 0.0;
  int rebases = 0;
  int skipped = 0;  // iterations taken by skips (bilinear_skip.h)
};
PerturbedPoint PerturbEscape(const ReferenceOrbit& orbit, double dcRe, double dcIm, double cRe,
                             double cIm, int maxIt, int scaleExponent = 0);

// The same point with its smoothing fraction (0 when not escaped), as
// IterateEscape gives it for code 0.
int PerturbEscapeFraction(const ReferenceOrbit& orbit, double dcRe, double dcIm, double cRe,
                          double cIm, int maxIt, const DegreeLogs& logs, double* frac,
                          int scaleExponent = 0);

// The escape loop of PerturbEscape over n points C + dc[k], at the width of
// the active kernel mode (AVX2 lanes in the AVX2 and AVX-512 modes, a lane
// refilled with the next point when its orbit ends): the same operations in
// every lane, so the counts and last z are the scalar loop's bit for bit.
// Outputs n each; the last z before the extra iteration, as the loop leaves
// it. rebases (may be null) receives the number of rebases of the batch.
struct PerturbBatchJob {
  const ReferenceOrbit* orbit = nullptr;
  const double* dcRe = nullptr;
  const double* dcIm = nullptr;
  int n = 0;
  int maxIt = 1;  // > 0
  int* counts = nullptr;
  double* zre = nullptr;
  double* zim = nullptr;
  long long rebases = 0;  // out
  // Skipping by bilinear approximation (bilinear_skip.h); null steps one by
  // one. With it every mode runs the scalar loop.
  const struct BilinearTable* skips = nullptr;
  // The deltas are dcRe, dcIm times 2^scaleExponent. Scaled deltas step one
  // by one (the skips are not taken).
  int scaleExponent = 0;
};
void PerturbBatch(PerturbBatchJob& job);

namespace perturbation::wide {
void PerturbAvx2(PerturbBatchJob& job);
void PerturbScaledAvx2(PerturbBatchJob& job);  // scaleExponent != 0
}  // namespace perturbation::wide
