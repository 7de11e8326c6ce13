#pragma once
#include <cstddef>

#include "engine/deep_local_frame.h"
#include "engine/deep_location.h"
#include "engine/deep_reference.h"

// Makes the reference a deep frame perturbs around, in MPFR: the nucleus of
// the minibrot the centre's orbit comes closest to, or the centre itself
// (reference_choice.h), its orbit, and the table of skips when they pay.
struct DeepReferenceFigures {
  double orbitMs = 0.0;  // choosing the reference and iterating its orbit
  double tableMs = 0.0;  // the table of skips
  int precisionBits = 0;
  int nucleusPeriod = 0;  // 0: the centre is the reference
  std::size_t orbitEntries = 0;
};

// pixelStep: the plane distance between neighbouring pixels; reach: the
// largest distance of a point of the picture from the centre, both in units
// of 2^scaleExponent (deep_local_frame.h's DeepScaleOf). skip false leaves
// the table out; scaled deltas never skip. False when a centre text is not a
// number or lies beyond double's range.
bool MakeDeepReference(const DeepLocation& view, double pixelStep, double reach, int maxIt,
                       bool skip, DeepReference& out, DeepReferenceFigures* figures = nullptr,
                       int scaleExponent = 0);

// The same for a picture of width x height whose zoom spans referenceHeight
// pixels.
bool MakeDeepReferenceFor(const DeepLocation& view, int width, int height, double referenceHeight,
                          int maxIt, bool skip, DeepReference& out,
                          DeepReferenceFigures* figures = nullptr);
