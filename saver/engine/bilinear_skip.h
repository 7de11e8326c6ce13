#pragma once
#include <cstdint>
#include <vector>

#include "engine/perturbation.h"

// Skipping iterations of perturbation by bilinear approximation: while the
// difference d is small beside the reference, d^2 is below rounding and a
// run of steps of d' = 2 Z d + d^2 + dc collapses into one d' = A d + B dc.
//
// The runs are the nodes of a balanced binary tree over the reference's
// steps 1 .. last - 1 (its root is the whole orbit, so a point just rebased
// onto a nucleus reference of period p crosses the period in one skip), each
// with the radius of d within which it holds. A point at index m tries the
// runs that start at m, shortest first, and takes the longest that holds;
// where none does it steps once.
struct BilinearTable {
  struct Step {
    double ar, ai;      // A
    double br, bi;      // B
    double r2;          // |d|^2 below which the run holds
    std::int32_t span;  // steps the run takes, >= 2
  };
  // The runs starting at index m are steps[first[m] .. first[m + 1]), by
  // span rising; first has an entry for every index of the orbit and one more.
  std::vector<Step> steps;
  std::vector<std::int32_t> first;
  std::size_t Bytes() const {
    return steps.size() * sizeof(Step) + first.size() * sizeof(std::int32_t);
  }
};

// The relative size of the dropped d^2 beside the kept terms that a run
// allows: a single step holds while |d| < kSkipTolerance |Z|. The oracle
// test finds the counts of a direct high-precision iteration up to well above
// it.
inline constexpr double kSkipTolerance = 0x1p-46;

// The table for a reference and the largest |dc| of the picture (the
// tolerance is the tests' to change).
BilinearTable BuildBilinearTable(const ReferenceOrbit& orbit, double dcMax,
                                 double tolerance = kSkipTolerance);

// Whether the table can skip anything for most points of a picture whose
// largest |dc| is dcMax; when not, the step-by-step loop (in lanes) is faster.
bool SkippingPays(const BilinearTable& table, double dcMax);

// PerturbEscape's loop with the skips: the count (< maxIt escaped) and the
// last z before the extra iteration. Counts agree with the step-by-step
// loop but for points on the boundary, where rounding already parts them.
PerturbedPoint PerturbLoopSkipping(const ReferenceOrbit& orbit, const BilinearTable& table,
                                   double dcRe, double dcIm, int maxIt);
