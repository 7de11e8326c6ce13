#include "engine/deep_evaluation.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/deep_reference.h"
#include "engine/escape_finish.h"

namespace {

// Per-thread working arrays; they only grow.
struct DeepScratch {
  std::vector<double> dcRe, dcIm, cRe, cIm;
};

DeepScratch& ThreadScratch() {
  thread_local DeepScratch scratch;
  return scratch;
}

double* Room(std::vector<double>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

}  // namespace

void IterateDeepBatch(const EscapeEvaluator& evaluator, const double* xs, const double* ys, int n,
                      int maxIt, int* counts, double* fracs, double* zre, double* zim) {
  if (n <= 0) return;
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  const DeepReference& deep = *evaluator.deep;
  DeepScratch& s = ThreadScratch();
  const std::size_t size = static_cast<std::size_t>(n);
  double* dcRe = Room(s.dcRe, size);
  double* dcIm = Room(s.dcIm, size);
  double* cRe = Room(s.cRe, size);
  double* cIm = Room(s.cIm, size);
  for (int k = 0; k < n; ++k) {
    dcRe[k] = deep.offsetRe + xs[k];
    dcIm[k] = deep.offsetIm + ys[k];
    // The point itself in double, which only the extra iteration takes.
    cRe[k] = deep.centreRe + std::ldexp(xs[k], deep.scaleExponent);
    cIm[k] = deep.centreIm + std::ldexp(ys[k], deep.scaleExponent);
  }
  PerturbBatchJob job;
  job.orbit = &deep.orbit;
  job.dcRe = dcRe;
  job.dcIm = dcIm;
  job.n = n;
  job.maxIt = maxIt;
  job.counts = counts;
  job.zre = zre;
  job.zim = zim;
  job.skips = deep.skipping ? &deep.skips : nullptr;
  job.scaleExponent = deep.scaleExponent;
  PerturbBatch(job);
  if (deep.rebases != nullptr) {
    std::atomic_ref<std::int64_t>(*deep.rebases).fetch_add(job.rebases, std::memory_order_relaxed);
  }

  escape_lanes::Job loop;
  loop.xs = cRe;
  loop.ys = cIm;
  loop.n = n;
  loop.code = 0;
  loop.maxIt = maxIt;
  loop.counts = counts;
  loop.zre = zre;
  loop.zim = zim;
  FinishEscapes(loop, fracs, DegreeLogsFor(evaluator, 0));
}

int IterateDeepPoint(const EscapeEvaluator& evaluator, double x, double y, int maxIt, double* frac,
                     double* zre, double* zim) {
  int count = 0;
  double f = 0.0, zr = 0.0, zi = 0.0;
  IterateDeepBatch(evaluator, &x, &y, 1, maxIt, &count, &f, &zr, &zi);
  if (frac != nullptr) *frac = f;
  if (zre != nullptr) *zre = zr;
  if (zim != nullptr) *zim = zi;
  return count;
}
