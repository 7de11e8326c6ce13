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
  // The plane distance spanned by ReferenceHeight pixels is
  // zoom * 10^zoomExponent; zoom 0: not deep. Down to kMinDeepZoom the
  // exponent is 0; deeper, zoom lies in [0.1, 1] and the exponent below -299.
  double zoom = 0.0;
  int zoomExponent = 0;
  // The clamped view filed beside it. A program without deep zoom moves that
  // view and leaves these lines alone; once the two part, the deep lines no
  // longer describe what is shown and are not written again.
  FractalLocation ordinary;

  bool Active() const { return !centreRe.empty() && !centreIm.empty() && zoom > 0.0; }
  bool operator==(const DeepLocation&) const = default;
};

// The deepest zoom held in a plain double (and written as the Zoom line that
// older readers clamp); deeper zooms carry a power of ten, and their frames
// hand the perturbation kernel scaled deltas.
inline constexpr double kMinDeepZoom = 1e-300;
// The deepest zoom at all: 10^kDeepestZoomExponent. Its reference orbit takes
// some 33000 bits.
inline constexpr int kDeepestZoomExponent = -10000;
// A centre holds at most this many characters (far more digits than any
// drawable depth needs).
inline constexpr std::size_t kDeepDigitsLimit = 1000;

// True for a plain decimal number: an optional sign, digits with at most one
// point (at least one digit), an optional exponent of at most 5 digits; no
// space, no "inf" or "nan", at most kDeepDigitsLimit characters.
bool IsDeepDecimal(std::string_view text);

// The zoom as value * 2^exponent, value in [0.5, 1): the scale of a frame's
// pixel steps when they lie below double's range. Exact for a zoom without
// a power of ten; deeper, within a few units in the last place.
struct ZoomPower {
  double value = 0.0;
  int exponent = 0;
};
ZoomPower DeepZoomPower(const DeepLocation& deep);

// The magnification (1 / zoom) of a zoom with a power of ten, as the
// location file's DeepZoom line writes it: 18 significant digits and the
// whole exponent, "1.00000000000000000e+500".
std::string DeepMagnificationText(const DeepLocation& deep);

// Reads a magnification text (IsDeepDecimal, positive) into a deep zoom:
// zoomExponent 0 down to kMinDeepZoom, a power of ten below it. False, with
// zoom and zoomExponent untouched, for a zoom that double resolves (from
// kMinZoom up), one deeper than 10^kDeepestZoomExponent, or a text that is
// no such number.
bool ReadDeepMagnification(std::string_view text, double& zoom, int& zoomExponent);
