#pragma once
#include <string_view>

#include "engine/perturbation.h"

// The reference a deep frame perturbs around. The centre's own orbit serves,
// but near a minibrot it wanders and escapes, and every point that outlives
// it rebases onto its start, where no iteration can be skipped. The nucleus
// of that minibrot (the centre's orbit comes closest to 0 at its period)
// never escapes: points follow it and skip most of their iterations.
struct ChosenReference {
  ReferenceOrbit orbit;
  double offsetRe = 0.0;  // centre - reference, to add to every pixel's offset
  double offsetIm = 0.0;  // (both times 2^scaleExponent)
  int period = 0;         // the nucleus' period; 0 when the centre itself is the reference
};

// The nucleus when Newton's method finds one within 2^20 reach of the centre
// (reach: the largest distance of a pixel from it), else the centre. False
// when a text is not a number. Below double's range the reach and the
// offsets are given in units of 2^scaleExponent, as the kernel takes deltas.
bool ChooseReference(std::string_view re, std::string_view im, int bits, int maxIt, double reach,
                     ChosenReference& chosen, int scaleExponent = 0);
