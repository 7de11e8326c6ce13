/*
 * Decides whether a view is drawn by perturbation, makes the reference such a frame needs, and
 * hands the frame to the general renderer with its deep settings filled in. It can also derive an
 * ordinary view, within the normal zoom range, about the same centre.
 */
#include "deep_render.h"

#include <cmath>

#include "deep_reference_maker.h"
#include "reference_orbit.h"

bool DrawsDeep(const Settings& s) {
  if (!DeepRenderAvailable() || !s.deep.Active() || s.location.Function != 0 || s.location.Julia) {
    return false;
  }
  // A centre beyond double's range (a 5-digit exponent reads) lies nowhere
  // near the set, and its clamped view could not be filed.
  double re = 0.0, im = 0.0;
  return DecimalAsDouble(s.deep.centreRe, re) && DecimalAsDouble(s.deep.centreIm, im) &&
         std::isfinite(re) && std::isfinite(im);
}

bool DeepRenderAvailable() { return true; }

// On failure figures stays untouched. On success the times add up over calls, while the other
// values are those of the latest reference.
bool MakeFrameReference(const Settings& s, const FrameRequest& request, int maxIt,
                        DeepReference& reference, DeepFigures* figures) {
  DeepReferenceFigures made;
  if (!MakeDeepReferenceFor(s.deep, request.size.width, request.size.height,
                            request.referenceHeight, maxIt, request.deepSkips, reference, &made)) {
    return false;
  }
  if (figures != nullptr) {
    figures->orbitMs += made.orbitMs;
    figures->tableMs += made.tableMs;
    figures->skipped = reference.skipping;
    figures->orbitEntries = made.orbitEntries;
    figures->precisionBits = made.precisionBits;
    figures->nucleusPeriod = made.nucleusPeriod;
    // The reference keeps a pointer into figures, so figures must outlive it.
    reference.rebases = &figures->rebases;
  }
  return true;
}

void FileClampedView(Settings& s, const FrameRequest& request, int limit) {
  double centreRe = 0.0, centreIm = 0.0;
  if (!DecimalAsDouble(s.deep.centreRe, centreRe) || !DecimalAsDouble(s.deep.centreIm, centreIm)) {
    return;
  }
  // With a nonzero exponent, zoom alone is not the span, so the smallest deep zoom is clamped
  // instead.
  s.location.Zoom = ClampZoom(s.deep.zoomExponent != 0 ? kMinDeepZoom : s.deep.zoom);
  const PixelSteps clamped = ComputePixelSteps(s.location, request.referenceHeight);
  const double halfW = request.size.width / 2;
  const double halfH = request.size.height / 2;
  // The location stores the point of pixel (0, 0), so step back from the centre: 960 columns and
  // 540 rows for 1920x1080.
  s.location.AValue = centreRe - halfW * clamped.column.re - halfH * clamped.row.re;
  s.location.BValue = centreIm - halfW * clamped.column.im - halfH * clamped.row.im;
  s.location.Limit = limit;
  // Copied last, so that it includes the new corner, zoom and limit.
  s.deep.ordinary = s.location;
}

FrameResult RenderDeep(Scene& scene, const FrameRequest& request, const ProgressReport& progress,
                       FrameStorage& storage, DeepFigures* figures, bool skip) {
  FrameRequest deep = request;
  deep.deepSkips = skip;
  // Stands in when the caller wants no figures; it lives until the frame is done.
  DeepFigures own;
  deep.deepFigures = figures != nullptr ? figures : &own;
  *deep.deepFigures = {};
  return RenderFrame(scene, deep, progress, &storage);
}
