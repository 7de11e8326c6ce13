/*
 * Turns a deep view into the reference orbit its frame is computed around. MakeDeepReferenceFor
 * works out the pixel step and the picture's reach; MakeDeepReference then picks the reference,
 * builds the table of skips and moves the results into out. Both failures return before out is
 * touched, so the caller keeps what it held.
 */
#include "deep_reference_maker.h"

#include <chrono>
#include <cmath>

#include "reference_choice.h"
#include "reference_orbit.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

bool MakeDeepReference(const DeepLocation& view, double pixelStep, double reach, int maxIt,
                       bool skip, DeepReference& out, DeepReferenceFigures* figures,
                       int scaleExponent) {
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  const auto start = Clock::now();
  double centreRe = 0.0, centreIm = 0.0;
  // The doubles serve the range check and out; ChooseReference gets the decimal texts, which keep
  // the digits a double would lose.
  if (!DecimalAsDouble(view.centreRe, centreRe) || !DecimalAsDouble(view.centreIm, centreIm) ||
      !std::isfinite(centreRe) || !std::isfinite(centreIm)) {
    return false;
  }
  const int bits = PrecisionBitsFor(pixelStep, scaleExponent);
  ChosenReference chosen;
  if (!ChooseReference(view.centreRe, view.centreIm, bits, maxIt, reach, chosen, scaleExponent)) {
    return false;
  }
  const double orbitMs = MsSince(start);
  const auto tableStart = Clock::now();
  // The largest offset of a point from the reference bounds every skip's reach.
  const double dcMax = reach + std::hypot(chosen.offsetRe, chosen.offsetIm);
  // The skips take plain deltas only.
  skip = skip && scaleExponent == 0;
  out.skips = skip ? BuildBilinearTable(chosen.orbit, dcMax) : BilinearTable{};
  out.skipping = skip && SkippingPays(out.skips, dcMax);
  // A table that was built but does not pay is dropped, so skips holds entries only while skipping
  // is true.
  if (!out.skipping) out.skips = {};
  // The move comes after the table, which is built from chosen.orbit; from here on the size must
  // be taken from out.orbit.
  out.orbit = std::move(chosen.orbit);
  out.offsetRe = chosen.offsetRe;
  out.offsetIm = chosen.offsetIm;
  out.centreRe = centreRe;
  out.centreIm = centreIm;
  out.scaleExponent = scaleExponent;
  out.limit = maxIt;
  if (figures != nullptr) {
    figures->orbitMs = orbitMs;
    figures->tableMs = MsSince(tableStart);
    figures->precisionBits = bits;
    figures->nucleusPeriod = chosen.period;
    figures->orbitEntries = out.orbit.Size();
  }
  return true;
}

bool MakeDeepReferenceFor(const DeepLocation& view, int width, int height, double referenceHeight,
                          int maxIt, bool skip, DeepReference& out, DeepReferenceFigures* figures) {
  const DeepScale scale = DeepScaleOf(view);
  const double step = scale.zoom / referenceHeight;
  // Supersampled points lie within a pixel of the picture's edge.
  const double reach = std::hypot(width / 2 + 1, height / 2 + 1) * step;
  // For example, an 800 x 600 picture has a reach of hypot(401, 301), about 501.4 steps.
  return MakeDeepReference(view, step, reach, maxIt, skip, out, figures, scale.exponent);
}
