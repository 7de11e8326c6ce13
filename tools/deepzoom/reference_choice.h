#pragma once
#include <string_view>

#include "engine/perturbation.h"

// The reference a deep frame perturbs around. The centre's own orbit serves,
// but near a minibrot it wanders and escapes, and every point that outlives
// it rebases onto its start, where no iteration can be skipped. A nucleus
// of a minibrot whose atom domain holds the centre (where the centre's orbit
// comes nearer 0 than ever before) never escapes. Its orbit is kept for one
// period, Z_0 .. Z_p with Z_p next to 0: there every point rebases onto the
// start with its delta as it is, so a point that follows the orbit crosses
// each period in one skip.
struct ChosenReference {
  ReferenceOrbit orbit;
  double offsetRe = 0.0;  // centre - reference, to add to every pixel's offset
  double offsetIm = 0.0;  // (both times 2^scaleExponent)
  int period = 0;         // the nucleus' period; 0 when the centre itself is the reference
};

// Of those nuclei that Newton's method finds within 2^20 reach of the centre
// (reach: the largest distance of a pixel from it) with an orbit that
// returns nearer 0 than reach: the one of lowest period whose whole period
// the picture follows, else the deepest return's; else the centre. False
// when a text is not a number. Below double's range the reach and the
// offsets are given in units of 2^scaleExponent, as the kernel takes deltas.
bool ChooseReference(std::string_view re, std::string_view im, int bits, int maxIt, double reach,
                     ChosenReference& chosen, int scaleExponent = 0);
