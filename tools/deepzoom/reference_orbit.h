#pragma once
#include <string_view>

#include "engine/perturbation.h"

// The reference orbit of perturbation, iterated in arbitrary precision with
// GNU MPFR and rounded to doubles. Linux only.

// Bits enough for a view whose neighbouring pixels lie pixelStep apart:
// -log2(pixelStep) + 64, at least 64. Below double's range the step is
// pixelStep 2^exponent.
int PrecisionBitsFor(double pixelStep, int exponent = 0);

// Orbit of C = (re, im), decimal texts as strtod reads them (the caller has
// checked them), at `bits` of precision, up to maxIt + 1 entries or the first
// |Z|^2 > 400. False when a text is not a number.
bool ComputeReferenceOrbit(std::string_view re, std::string_view im, int bits, int maxIt,
                           ReferenceOrbit& orbit);

// The decimal text as the nearest double; false when it is not a number.
bool DecimalAsDouble(std::string_view text, double& value);
