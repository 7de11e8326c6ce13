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
// with the radius of d within which it holds. An orbit of one period also
// has, from every index, the longest run that holds for deltas up to the
// picture's largest |dc|: a nucleus' orbit passes close by 0 once every
// period of the minibrots it lies in, no run holds across such a pass, and a
// point comes out of it with a delta about that size at any index. A point
// at index m takes the longest run starting at m that holds (that one first,
// then climbing from the shortest); where none does it steps once.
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
};

// The relative size of the dropped d^2 beside the kept terms that a run
// allows: a single step holds while |d| < kSkipTolerance |Z|. Against a
// direct high-precision iteration, views at 1e-100 and 1e-200 keep every
// count up to 2^-20, but beside a minibrot at 1.5e-14, where the deltas come
// up to the radii, 2^-40 already moves 2 counts of 576. Deep down the strict
// value costs little: the deltas lie far inside the radii.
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
