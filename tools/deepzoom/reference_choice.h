#pragma once
#include <string_view>

#include "engine/perturbation.h"

// The reference a deep frame perturbs around. The centre's own orbit serves,
// but near a minibrot it wanders and escapes, and every point that outlives
// it rebases onto its start, where no iteration can be skipped. The nucleus
// of that minibrot (the centre's orbit comes closest to 0 at its period)
// never escapes: points follow it and skip most of their iterations. Its
// orbit is kept for one period, Z_0 .. Z_p with Z_p next to 0: there every
// point rebases onto the start with its delta as it is, so the skip table
// covers one period and a point crosses each period in a few skips.
struct ChosenReference {
  ReferenceOrbit orbit;
  double offsetRe = 0.0;  // centre - reference, to add to every pixel's offset
  double offsetIm = 0.0;
  int period = 0;  // the nucleus' period; 0 when the centre itself is the reference
};

// The nucleus when Newton's method finds one within 2^20 reach of the centre
// (reach: the largest distance of a pixel from it) whose orbit returns
// nearer 0 than reach, else the centre. False when a text is not a number.
bool ChooseReference(std::string_view re, std::string_view im, int bits, int maxIt, double reach,
                     ChosenReference& chosen);
