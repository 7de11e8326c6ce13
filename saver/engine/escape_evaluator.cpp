/*
 * Computes one point at a time: how many iterations its orbit takes to escape or be trapped, and a
 * fraction that smooths the count. IterateEscape settles the limit, hands deep views over whole,
 * then runs either the trap loop or the escape loop plus one extra map step. The smoothing
 * logarithms come from a shared constant table, and the evaluator caches a pointer to the last
 * entry used.
 */
#include "engine/escape_evaluator.h"

#include <array>
#include <cmath>

#include "engine/deep_evaluation.h"
#include "engine/escape_maps.h"
#include "engine/fractal_location.h"
#include "maths/lane_maths.h"

namespace {

struct DegreeTable {
  std::array<DegreeLogs, 8> maps;
  DegreeLogs trap;
};

const DegreeTable& Degrees() {
  static const DegreeTable table = [] {
    DegreeTable t{};
    const double ln2 = maths::Log(2.0);
    for (int code = 0; code < 8; ++code) {
      const double lnd = maths::Log(static_cast<double>(code + 2));
      t.maps[static_cast<std::size_t>(code)] = {code, lnd, ln2 / lnd};
    }
    t.trap = {100, t.maps[0].lnDegree, t.maps[0].ln2OverLnDegree};
    return t;
  }();
  return table;
}

const double kL400 = maths::Log(maths::Log(400.0));

template <int Code>
int LoopFrom(double& x, double& y, double cx, double cy, int count, int maxIt) {
  double xx = x * x;
  double yy = y * y;
  // The radius is tested before the limit, yet an orbit that first passes it on iteration maxIt
  // still returns maxIt and so reads as not escaped. A start outside returns 0, and a NaN sum ends
  // the loop too.
  while (xx + yy <= kEscapeRadiusSquared) {
    if (count >= maxIt) break;
    ++count;
    escape_maps::Apply<Code>(x, y, xx, yy, cx, cy);
    xx = x * x;
    yy = y * y;
  }
  return count;
}

template <int Code>
void ApplyOnce(double& x, double& y, double cx, double cy) {
  const double xx = x * x;
  const double yy = y * y;
  escape_maps::Apply<Code>(x, y, xx, yy, cx, cy);
}

}  // namespace

double LogLogEscapeRadiusSquared() { return kL400; }

const DegreeLogs& DegreeLogsFor(const EscapeEvaluator& evaluator, int code) {
  const DegreeLogs* cached = evaluator.degree.load(std::memory_order_acquire);
  if (cached != nullptr && cached->code == code) return *cached;
  const DegreeTable& t = Degrees();
  // An unknown code such as 9 gets the entry labelled 0, so its next lookup misses the cache and
  // stores the same pointer again.
  const DegreeLogs* entry = code == kCircleTrapFunction ? &t.trap
                            : (code >= 0 && code < 8)   ? &t.maps[static_cast<std::size_t>(code)]
                                                        : &t.maps[0];
  evaluator.degree.store(entry, std::memory_order_release);
  return *entry;
}

// For degree 2, a modulus of 400 gives 0 + 2 - 1 = 1, and 160000, whose logarithm is twice as
// large, gives -1 + 2 - 1 = 0.
double EscapeFraction(double x, double y, const DegreeLogs& logs) {
  const double logLogModulus = maths::Log(maths::Log(EscapeModulus(x, y)));
  return (kL400 - logLogModulus) / logs.lnDegree + 1.0 + 1.0 - logs.ln2OverLnDegree;
}

int ContinueEscapeLoop(int code, double& x, double& y, double cx, double cy, int count, int maxIt) {
  // The code is resolved once, outside the loop, so each iteration runs a map fixed at compile
  // time.
  return escape_maps::DispatchMap(
      code, [&](auto map) { return LoopFrom<decltype(map)::value>(x, y, cx, cy, count, maxIt); });
}

int EscapeLoop(int code, double& x, double& y, double cx, double cy, int maxIt) {
  return ContinueEscapeLoop(code, x, y, cx, cy, 0, maxIt);
}

void ApplyEscapeMap(int code, double& x, double& y, double cx, double cy) {
  escape_maps::DispatchMap(code, [&](auto map) { ApplyOnce<decltype(map)::value>(x, y, cx, cy); });
}

int TrapLoop(double& x, double& y, double cx, double cy, int maxIt, double& dist) {
  // Trap centre T = (0, 0): z - T is z itself.
  int count = 0;
  dist = std::sqrt(x * x + y * y);
  if (dist < kTrapRadius) return 0;
  for (;;) {
    // Beyond this distance the orbit is given up as untrapped, whatever its count.
    if (dist > kTrapFarLimit) return maxIt;
    if (count >= maxIt) return maxIt;
    ++count;
    const double xx = x * x;
    const double yy = y * y;
    escape_maps::Apply<0>(x, y, xx, yy, cx, cy);
    dist = std::sqrt(x * x + y * y);
    if (dist < kTrapRadius) return count;
  }
}

int IterateEscape(const EscapeEvaluator& evaluator, double x, double y, int maxIt, int code,
                  bool julia, double* frac, double* zre, double* zim) {
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  if (PerturbsPoints(evaluator, code, julia)) {
    return IterateDeepPoint(evaluator, x, y, maxIt, frac, zre, zim);
  }
  // Copied before the loops, which overwrite x and y while c must stay fixed.
  const double cx = julia ? evaluator.juliaRe : x;
  const double cy = julia ? evaluator.juliaIm : y;
  double f = 0.0;
  int count;
  if (code == kCircleTrapFunction) {
    double dist = 0.0;
    count = TrapLoop(x, y, cx, cy, maxIt, dist);
    if (count < maxIt) f = dist / kTrapRadius;
  } else {
    const DegreeLogs& logs = DegreeLogsFor(evaluator, code);
    count = EscapeLoop(code, x, y, cx, cy, maxIt);
    if (count < maxIt) {
      // Needed even without frac, because zre and zim report z after this step.
      ApplyEscapeMap(code, x, y, cx, cy);
      if (frac != nullptr) f = EscapeFraction(x, y, logs);
    }
  }
  if (frac != nullptr) *frac = f;
  if (zre != nullptr) *zre = x;
  if (zim != nullptr) *zim = y;
  return count;
}
