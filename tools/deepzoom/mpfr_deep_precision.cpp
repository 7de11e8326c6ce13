#include "mpfr_deep_precision.h"

#include <mpfr.h>

#include <algorithm>
#include <string>

#include "deep_reference_maker.h"
#include "reference_orbit.h"

bool AddToDecimal(std::string& text, double offset, int bits) {
  mpfr_t value;
  mpfr_init2(value, bits);
  bool ok = IsDeepDecimal(text) && mpfr_set_str(value, text.c_str(), 10, MPFR_RNDN) == 0;
  if (ok) {
    mpfr_add_d(value, value, offset, MPFR_RNDN);
    // Decimal digits enough to give the binary value back.
    const int digits = bits * 30103 / 100000 + 2;
    char* out = nullptr;
    mpfr_asprintf(&out, "%.*Re", digits, value);
    ok = out != nullptr && IsDeepDecimal(out);
    if (ok) text = out;
    if (out != nullptr) mpfr_free_str(out);
  }
  mpfr_clear(value);
  return ok;
}

bool MpfrDeepPrecision::MakeReference(const DeepLocation& view, int width, int height,
                                      double referenceHeight, int maxIt, DeepReference& out) {
  return MakeDeepReferenceFor(view, width, height, referenceHeight, maxIt, true, out);
}

bool MpfrDeepPrecision::MoveCentre(DeepLocation& view, Complex2 offset) {
  // Bits for the centre down to well below a pixel of the deepest zoom
  // drawn so far, as the reference takes them.
  const int bits = PrecisionBitsFor(view.zoom / 1e4) + 32;
  std::string re = view.centreRe, im = view.centreIm;
  if (!AddToDecimal(re, offset.re, bits) || !AddToDecimal(im, offset.im, bits)) return false;
  view.centreRe = std::move(re);
  view.centreIm = std::move(im);
  return true;
}
