/*
 * Iterates z*z + c for points given as an offset dc from the c of a stored reference orbit,
 * carrying only the difference d between the two orbits. Each turn adds d to the reference point
 * Z_m to get the z that the escape test needs, then steps d and m together. A nonzero
 * scaleExponent selects the loop that keeps d as w times a unit. Single points also pass through
 * the escape map, while the scalar batch paths store the loop's last z as it is.
 */
#include "engine/perturbation.h"

#include "engine/bilinear_skip.h"
#include "engine/escape_lanes.h"
#include "engine/kernel_mode.h"
#include "engine/perturbation_scaled.h"
#include "engine/perturbation_step.h"

namespace {

// The loop alone: count and last z, no extra iteration.
PerturbedPoint PerturbLoop(const ReferenceOrbit& orbit, double dcRe, double dcIm, int maxIt) {
  PerturbedPoint out;
  const double* zr = orbit.re.data();
  const double* zi = orbit.im.data();
  // Reading starts at index 1, so the orbit must hold at least two points.
  const std::size_t last = orbit.Size() - 1;
  // z_1 = c: the plain loop starts there with count 0.
  double dr = dcRe;
  double di = dcIm;
  std::size_t m = 1;
  int count = 0;
  for (;;) {
    const double xr = zr[m] + dr;
    const double xi = zi[m] + di;
    const double mag = xr * xr + xi * xi;
    // A point that passes the radius only at count == maxIt still returns maxIt, which callers
    // read as not escaped.
    if (mag > kEscapeRadiusSquared || count >= maxIt) {
      out.zre = xr;
      out.zim = xi;
      break;
    }
    // Rebasing at the end of the reference, too: past its escape the
    // reference has no more points to offer.
    RebaseAndStep(zr, zi, last, xr, xi, mag, dcRe, dcIm, dr, di, m, out.rebases);
    ++count;
  }
  out.count = count;
  return out;
}

// The loop with scaled deltas (perturbation_scaled.h), in the order of the
// AVX2 lanes' loop: the end tests, then the wide step where the common one
// does not hold, else the common step (a plain delta rebasing first, as in
// the unscaled loop) and the form's bounds.
PerturbedPoint PerturbLoopScaled(const ReferenceOrbit& orbit, double dcRe, double dcIm, int maxIt,
                                 int scaleExponent) {
  using namespace perturbation::scaled;
  PerturbedPoint out;
  const double* zr = orbit.re.data();
  const double* zi = orbit.im.data();
  const std::size_t last = orbit.Size() - 1;
  Lane lane;
  Start(lane, dcRe, dcIm, scaleExponent);
  std::size_t m = 1;
  int count = 0;
  long long rebases = 0;
  for (;;) {
    const double dr = lane.wr * lane.unit;
    const double di = lane.wi * lane.unit;
    const double xr = zr[m] + dr;
    const double xi = zi[m] + di;
    const double mag = xr * xr + xi * xi;
    if (mag > kEscapeRadiusSquared || count >= maxIt) {
      out.zre = xr;
      out.zim = xi;
      break;
    }
    const double dmag = dr * dr + di * di;
    const double zmag = zr[m] * zr[m] + zi[m] * zi[m];
    const bool rebase = mag < dmag || m == last;
    const bool plain = lane.unit == 1.0;
    // A scaled lane leaves every rebase to ExactStep, so the rebase further down only meets unit
    // == 1, where w equals d and can take x directly.
    if (plain ? rebase && mag < kTinyRebase2 : rebase || zmag < kSmallReference2) {
      ExactStep(lane, zr, zi, last, m, rebases);
      ++count;
      continue;
    }
    double gr = zr[m];
    double gi = zi[m];
    double sr = dr;
    double si = di;
    if (rebase) {
      // A plain delta rebases as in the unscaled loop: d = x, Z_0 = 0.
      lane.wr = sr = xr;
      lane.wi = si = xi;
      // The shared ++m below then moves on to Z_1, matching the z*z + c just formed from Z_0 = 0.
      m = 0;
      gr = gi = 0.0;
      ++rebases;
    }
    // From d' = (2Z + d)d + dc, dividing by the unit gives w' = (2Z + d)w + dc/unit: the bracket
    // uses the unscaled d, the other factor the scaled w.
    const double tr = 2.0 * gr + sr;
    const double ti = 2.0 * gi + si;
    const double nr = tr * lane.wr - ti * lane.wi + lane.cr;
    const double ni = tr * lane.wi + ti * lane.wr + lane.ci;
    lane.wr = nr;
    lane.wi = ni;
    ++m;
    ++count;
    const double wmag = nr * nr + ni * ni;
    // The components are tested, not wmag, because the squares of a tiny nonzero w can underflow
    // to 0; an exact zero has no scale to find.
    if (wmag > lane.high || (wmag < lane.low && (nr != 0.0 || ni != 0.0))) Rescale(lane);
  }
  out.count = count;
  out.rebases = static_cast<int>(rebases);
  return out;
}

PerturbedPoint LoopFor(const ReferenceOrbit& orbit, double dcRe, double dcIm, int maxIt,
                       int scaleExponent) {
  return scaleExponent == 0 ? PerturbLoop(orbit, dcRe, dcIm, maxIt)
                            : PerturbLoopScaled(orbit, dcRe, dcIm, maxIt, scaleExponent);
}

}  // namespace

PerturbedPoint PerturbEscape(const ReferenceOrbit& orbit, double dcRe, double dcIm, double cRe,
                             double cIm, int maxIt, int scaleExponent) {
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  PerturbedPoint out = LoopFor(orbit, dcRe, dcIm, maxIt, scaleExponent);
  if (out.count < maxIt) ApplyEscapeMap(0, out.zre, out.zim, cRe, cIm);
  return out;
}

void PerturbBatch(PerturbBatchJob& job) {
  const KernelMode mode = ActiveKernelMode();
  const bool wide =
      (mode == KernelMode::Avx2 || mode == KernelMode::Avx512) && escape_lanes::Avx2Supported();
  // Scaling is decided first, so job.skips goes unused when scaleExponent is nonzero.
  if (job.scaleExponent != 0) {
    if (wide) {
      perturbation::wide::PerturbScaledAvx2(job);
      return;
    }
    job.rebases = 0;
    for (int k = 0; k < job.n; ++k) {
      const PerturbedPoint p =
          PerturbLoopScaled(*job.orbit, job.dcRe[k], job.dcIm[k], job.maxIt, job.scaleExponent);
      job.counts[k] = p.count;
      job.zre[k] = p.zre;
      job.zim[k] = p.zim;
      job.rebases += p.rebases;
    }
    return;
  }
  // Skipping runs point by point even when the AVX2 form is available.
  if (job.skips != nullptr) {
    job.rebases = 0;
    for (int k = 0; k < job.n; ++k) {
      const PerturbedPoint p =
          PerturbLoopSkipping(*job.orbit, *job.skips, job.dcRe[k], job.dcIm[k], job.maxIt);
      job.counts[k] = p.count;
      job.zre[k] = p.zre;
      job.zim[k] = p.zim;
      job.rebases += p.rebases;
    }
    return;
  }
  if (wide) {
    perturbation::wide::PerturbAvx2(job);
    return;
  }
  job.rebases = 0;
  for (int k = 0; k < job.n; ++k) {
    const PerturbedPoint p = PerturbLoop(*job.orbit, job.dcRe[k], job.dcIm[k], job.maxIt);
    job.counts[k] = p.count;
    job.zre[k] = p.zre;
    job.zim[k] = p.zim;
    job.rebases += p.rebases;
  }
}

int PerturbEscapeFraction(const ReferenceOrbit& orbit, double dcRe, double dcIm, double cRe,
                          double cIm, int maxIt, const DegreeLogs& logs, double* frac,
                          int scaleExponent) {
  // Repeated from PerturbEscape because the comparison below needs the same limit: with maxIt left
  // at 0, no count would be below it and every fraction would be 0.
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  const PerturbedPoint p = PerturbEscape(orbit, dcRe, dcIm, cRe, cIm, maxIt, scaleExponent);
  if (frac != nullptr) *frac = p.count < maxIt ? EscapeFraction(p.zre, p.zim, logs) : 0.0;
  return p.count;
}
