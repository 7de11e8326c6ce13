/*
 * Iterates z = z^2 + c in MPFR and hands perturbation the orbit rounded to doubles. The caller
 * picks a precision from the pixel step, then passes it in with the centre's decimal texts.
 * Rounding touches only the stored copies, so the recurrence keeps its full precision.
 */
#include "reference_orbit.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// An MPFR number that frees itself.
class Real {
 public:
  explicit Real(int bits) { mpfr_init2(value_, bits); }
  ~Real() { mpfr_clear(value_); }
  // A copy would share the limbs, and both destructors would clear them.
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// mpfr_set_str wants the whole text to be a number; NaN and infinities are
// not places.
bool SetDecimal(mpfr_ptr target, std::string_view text) {
  // A string_view need not end in a null, which mpfr_set_str needs.
  const std::string owned(text);
  if (mpfr_set_str(target, owned.c_str(), 10, MPFR_RNDN) != 0) return false;
  return mpfr_number_p(target) != 0;
}

}  // namespace

int PrecisionBitsFor(double pixelStep, int exponent) {
  // Written negated so that NaN also lands here.
  if (!(pixelStep > 0.0) || !std::isfinite(pixelStep)) return 64;
  // The exponent apart: the step itself may lie below double's range.
  const double bits = -(std::log2(pixelStep) + static_cast<double>(exponent)) + 64.0;
  // A step of 2^-100 gives 100 + 64 = 164 bits; a step of 4 gives 62, raised to 64.
  return static_cast<int>(std::clamp(bits, 64.0, 1.0e6));
}

bool DecimalAsDouble(std::string_view text, double& value) {
  Real r(64);
  if (!SetDecimal(r.get(), text)) return false;
  value = mpfr_get_d(r.get(), MPFR_RNDN);
  return true;
}

bool ComputeReferenceOrbit(std::string_view re, std::string_view im, int bits, int maxIt,
                           ReferenceOrbit& orbit) {
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  Real cr(bits), ci(bits), zr(bits), zi(bits), zr2(bits), zi2(bits), t(bits);
  // Both texts are parsed before orbit is cleared, so a failure leaves it as it was.
  if (!SetDecimal(cr.get(), re) || !SetDecimal(ci.get(), im)) return false;
  orbit.re.clear();
  orbit.im.clear();
  const std::size_t entries = static_cast<std::size_t>(maxIt) + 1;
  orbit.re.reserve(entries);
  orbit.im.reserve(entries);
  orbit.re.push_back(0.0);
  orbit.im.push_back(0.0);
  mpfr_set(zr.get(), cr.get(), MPFR_RNDN);
  mpfr_set(zi.get(), ci.get(), MPFR_RNDN);
  for (;;) {
    const double dr = mpfr_get_d(zr.get(), MPFR_RNDN);
    const double di = mpfr_get_d(zi.get(), MPFR_RNDN);
    orbit.re.push_back(dr);
    orbit.im.push_back(di);
    // Tested after storing, so the escaping value is the last entry; maxIt = 1 gives Z_0 and Z_1.
    if (dr * dr + di * di > kEscapeRadiusSquared || orbit.re.size() >= entries) break;
    // z = (zr^2 - zi^2 + cr, 2 zr zi + ci)
    mpfr_sqr(zr2.get(), zr.get(), MPFR_RNDN);
    mpfr_sqr(zi2.get(), zi.get(), MPFR_RNDN);
    mpfr_mul(t.get(), zr.get(), zi.get(), MPFR_RNDN);
    mpfr_mul_2ui(t.get(), t.get(), 1, MPFR_RNDN);
    // zi may be overwritten now: its square and the product are already taken.
    mpfr_add(zi.get(), t.get(), ci.get(), MPFR_RNDN);
    mpfr_sub(zr.get(), zr2.get(), zi2.get(), MPFR_RNDN);
    mpfr_add(zr.get(), zr.get(), cr.get(), MPFR_RNDN);
  }
  return true;
}
