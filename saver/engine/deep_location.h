#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/fractal_location.h"

// A view deeper than double resolves (Zoom below kMinZoom): the centre of
// the picture in full decimal digits and the zoom itself. Only the tools
// with a high-precision reference draw it; everything else keeps the
// clamped FractalLocation beside it.
struct DeepLocation {
  std::string centreRe;  // decimal texts, as strtod reads them; empty: not deep
  std::string centreIm;
  double zoom = 0.0;  // plane distance spanned by ReferenceHeight pixels; 0: not deep
  // The clamped view filed beside it. A program without deep zoom moves that
  // view and leaves these lines alone; once the two part, the deep lines no
  // longer describe what is shown and are not written again.
  FractalLocation ordinary;

  bool Active() const { return !centreRe.empty() && !centreIm.empty() && zoom > 0.0; }
  bool operator==(const DeepLocation&) const = default;
};

// The deepest zoom drawn: below it the pixel steps would leave the range of
// double that the perturbation kernel works in.
inline constexpr double kMinDeepZoom = 1e-300;
// A centre holds at most this many characters (far more digits than any
// drawable depth needs).
inline constexpr std::size_t kDeepDigitsLimit = 1000;

// True for a plain decimal number: an optional sign, digits with at most one
// point (at least one digit), an optional exponent of at most 5 digits; no
// space, no "inf" or "nan", at most kDeepDigitsLimit characters.
bool IsDeepDecimal(std::string_view text);
