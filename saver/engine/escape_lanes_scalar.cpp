#include <cmath>
#include <limits>

#include "engine/escape_evaluator.h"
#include "engine/escape_lanes.h"
#include "engine/escape_maps.h"

namespace escape_lanes {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Brent's scheme: z is saved after 8, 16, 32, ... iterations and every later
// z is compared with the saved one, so a cycle of any length is found within
// a few of its periods once the orbit has entered it.
template <int Code>
int PeriodicLoop(double& x, double& y, double cx, double cy, int count, int maxIt) {
  double xx = x * x;
  double yy = y * y;
  double sx = kNaN, sy = kNaN;
  int savedAt = count;
  std::int64_t interval = 8;
  std::int64_t nextSave = count + interval;
  while (xx + yy <= kEscapeRadiusSquared) {
    if (count >= maxIt) break;
    ++count;
    escape_maps::Apply<Code>(x, y, xx, yy, cx, cy);
    xx = x * x;
    yy = y * y;
    if (x == sx && y == sy) {
      return FinishPeriodicOrbit(Code, x, y, cx, cy, count, count - savedAt, maxIt);
    }
    if (count == nextSave) {
      sx = x;
      sy = y;
      savedAt = count;
      interval *= 2;
      nextSave = count + interval;
    }
  }
  return count;
}

}  // namespace

int FinishPeriodicOrbit(int code, double& x, double& y, double cx, double cy, std::int64_t count,
                        std::int64_t period, int maxIt) {
  const std::int64_t rest = (maxIt - count) % period;
  for (std::int64_t i = 0; i < rest; ++i) ApplyEscapeMap(code, x, y, cx, cy);
  return maxIt;
}

int ContinueWithPeriodicity(int code, double& x, double& y, double cx, double cy, int count,
                            int maxIt) {
  return escape_maps::DispatchMap(code, [&](auto map) {
    return PeriodicLoop<decltype(map)::value>(x, y, cx, cy, count, maxIt);
  });
}

void RunScalar(const Job& job) {
  for (int i = 0; i < job.n; ++i) {
    double x = job.xs[i], y = job.ys[i];
    const double cx = job.julia ? job.cre : x;
    const double cy = job.julia ? job.cim : y;
    job.counts[i] = job.periodicity ? ContinueWithPeriodicity(job.code, x, y, cx, cy, 0, job.maxIt)
                                    : EscapeLoop(job.code, x, y, cx, cy, job.maxIt);
    job.zre[i] = x;
    job.zim[i] = y;
  }
}

}  // namespace escape_lanes
