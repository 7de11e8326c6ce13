#pragma once
#include <vector>

#include "engine/perturbation.h"

// Skipping iterations of perturbation by bilinear approximation: while the
// difference d is small beside the reference, d^2 is below rounding and
// 2^l steps of d' = 2 Z d + d^2 + dc collapse into one d' = A d + B dc.
// A table holds, for every level l, the steps from m = 1 + j 2^l to
// m + 2^l with the radius of d within which they hold; a point takes the
// longest that fits where it stands, and steps one by one otherwise.
struct BilinearTable {
  struct Step {
    double ar, ai;  // A
    double br, bi;  // B
    double r2;      // |d|^2 below which the step holds
  };
  std::vector<std::vector<Step>> levels;
};

// The table for a reference and the largest |dc| of the picture.
BilinearTable BuildBilinearTable(const ReferenceOrbit& orbit, double dcMax);

// Whether the table can skip anything for most points of a picture whose
// largest |dc| is dcMax; when not, the step-by-step loop (in lanes) is faster.
bool SkippingPays(const BilinearTable& table, double dcMax);

// PerturbEscape's loop with the skips: the count (< maxIt escaped) and the
// last z before the extra iteration. Counts agree with the step-by-step
// loop but for points on the boundary, where rounding already parts them.
PerturbedPoint PerturbLoopSkipping(const ReferenceOrbit& orbit, const BilinearTable& table,
                                   double dcRe, double dcIm, int maxIt);
