#include "engine/perturbation.h"

#include "engine/bilinear_skip.h"
#include "engine/escape_lanes.h"
#include "engine/kernel_mode.h"
#include "engine/perturbation_step.h"

namespace {

// The loop alone: count and last z, no extra iteration.
PerturbedPoint PerturbLoop(const ReferenceOrbit& orbit, double dcRe, double dcIm, int maxIt) {
  PerturbedPoint out;
  const double* zr = orbit.re.data();
  const double* zi = orbit.im.data();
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

}  // namespace

PerturbedPoint PerturbEscape(const ReferenceOrbit& orbit, double dcRe, double dcIm, double cRe,
                             double cIm, int maxIt) {
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  PerturbedPoint out = PerturbLoop(orbit, dcRe, dcIm, maxIt);
  if (out.count < maxIt) ApplyEscapeMap(0, out.zre, out.zim, cRe, cIm);
  return out;
}

void PerturbBatch(PerturbBatchJob& job) {
  const KernelMode mode = ActiveKernelMode();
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
  if ((mode == KernelMode::Avx2 || mode == KernelMode::Avx512) && escape_lanes::Avx2Supported()) {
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
                          double cIm, int maxIt, const DegreeLogs& logs, double* frac) {
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  const PerturbedPoint p = PerturbEscape(orbit, dcRe, dcIm, cRe, cIm, maxIt);
  if (frac != nullptr) *frac = p.count < maxIt ? EscapeFraction(p.zre, p.zim, logs) : 0.0;
  return p.count;
}
