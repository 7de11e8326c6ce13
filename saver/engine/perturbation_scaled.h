#pragma once
#include <cstddef>

// Perturbation below double's range. A frame deeper than about 1e-300 hands
// the kernel its deltas divided by 2^scaleExponent. Each point then carries
// its delta as w * 2^t: while the delta is tiny (below 2^-400, the scaled
// form) t follows its size and w stays near 1; once it is larger (the plain
// form) t = 0 and w is the delta in plain doubles, as the unscaled loop
// iterates it. The common step is one expression for both forms, so that the
// lanes of a vector take it together:
//
//   d = w * unit (unit = 2^t, 0 below double's range; 1 in the plain form)
//   x = Z + d, escape and limit tests on x as ever
//   w' = (2 Z + d) w + c (c = dc / 2^t)
//
// For a scaled delta that step is exact to rounding while |Z| >= 2^-398
// (then no rebase can happen, and d^2 beside 2 Z d either fits or does not
// matter). Where Z comes near 0 (after a rebase, or a minibrot's nucleus as
// the reference) or the reference ends, the scaled point takes the step
// instead in a wide form with an exponent of its own (ExactStep), since
// there d' = d^2 + dc may lie far below the old delta. A plain delta
// (|d| >= 2^-450, so d^2 is a normal double) takes every step the common way
// and rebases as the unscaled loop does, but for a rebase onto a point
// nearer 0 than 2^-450, which takes the wide step too.
// After every step whose |w| left the bounds of its form, the form is chosen
// again (Rescale); powers of two move exactly between w and t.
namespace perturbation::scaled {

struct Lane {
  double wr = 0.0, wi = 0.0;  // the delta in units of 2^t
  double unit = 1.0;          // 2^t as a double (0 below its range)
  double cr = 0.0, ci = 0.0;  // dc in units of 2^t
  double low = 0.0;           // |w|^2 below which (w != 0) the form is chosen again
  double high = 0.0;          // |w|^2 above which it is
  int t = 0;                  // 0 in the plain form
  // dc = (c1r + i c1i) 2^t0, max(|c1r|, |c1i|) in [0.5, 1) (both 0: dc = 0).
  double c1r = 0.0, c1i = 0.0;
  int t0 = 0;
};

// |Z|^2 below which a scaled delta's step goes through ExactStep.
inline constexpr double kSmallReference2 = 0x1p-796;
// |Z + d|^2 below which a plain delta's rebase does.
inline constexpr double kTinyRebase2 = 0x1p-900;

// The lane of a point whose scaled offset is (dcRe, dcIm): the delta starts
// at dc (the loop starts at z_1 = c, count 0).
void Start(Lane& lane, double dcRe, double dcIm, int scaleExponent);

// One step in the wide form, the rebase (|Z + d| < |d|, or the reference's
// end at `last`) included; moves m on as the plain step does and counts a
// rebase into `rebases`. The caller counts the iteration.
void ExactStep(Lane& lane, const double* zr, const double* zi, std::size_t last, std::size_t& m,
               long long& rebases);

// Chooses the form again for the delta w * 2^t.
void Rescale(Lane& lane);

}  // namespace perturbation::scaled
