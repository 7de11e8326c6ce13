#include "reference_choice.h"

#include <mpfr.h>

#include <array>
#include <cmath>
#include <string>

#include "reference_orbit.h"

namespace {

// Newton's steps at most, and the longest period tried: each step iterates
// the period once in MPFR.
constexpr int kNewtonSteps = 32;
constexpr int kLongestPeriod = 20000;

class Reals {
 public:
  explicit Reals(int bits) {
    for (mpfr_ptr p : all_) mpfr_init2(p, bits);
  }
  ~Reals() {
    for (mpfr_ptr p : all_) mpfr_clear(p);
  }
  Reals(const Reals&) = delete;
  Reals& operator=(const Reals&) = delete;
  mpfr_t cr, ci, zr, zi, dr, di, a, b, t, n;

 private:
  std::array<mpfr_ptr, 10> all_{cr, ci, zr, zi, dr, di, a, b, t, n};
};

// The index n >= 1 where |z_n| is smallest before escape or the limit. The
// distances are compared in MPFR: below double's range they would all be 0.
int ClosestReturn(Reals& r, int maxIt) {
  mpfr_set_zero(r.zr, 1);
  mpfr_set_zero(r.zi, 1);
  mpfr_set_inf(r.n, 1);
  int at = 0;
  for (int k = 1; k <= maxIt; ++k) {
    mpfr_sqr(r.a, r.zr, MPFR_RNDN);
    mpfr_sqr(r.b, r.zi, MPFR_RNDN);
    mpfr_mul(r.t, r.zr, r.zi, MPFR_RNDN);
    mpfr_sub(r.a, r.a, r.b, MPFR_RNDN);
    mpfr_add(r.zr, r.a, r.cr, MPFR_RNDN);
    mpfr_mul_2ui(r.t, r.t, 1, MPFR_RNDN);
    mpfr_add(r.zi, r.t, r.ci, MPFR_RNDN);
    const double x = mpfr_get_d(r.zr, MPFR_RNDN);
    const double y = mpfr_get_d(r.zi, MPFR_RNDN);
    if (x * x + y * y > kEscapeRadiusSquared) break;
    mpfr_hypot(r.t, r.zr, r.zi, MPFR_RNDN);
    if (mpfr_less_p(r.t, r.n) != 0) {
      mpfr_set(r.n, r.t, MPFR_RNDN);
      at = k;
    }
  }
  return at;
}

// One Newton step on z_p(c) = 0 (dz' = 2 z dz + 1); leaves |step| in r.n.
void NewtonStep(Reals& r, int period) {
  mpfr_set_zero(r.zr, 1);
  mpfr_set_zero(r.zi, 1);
  mpfr_set_zero(r.dr, 1);
  mpfr_set_zero(r.di, 1);
  for (int k = 0; k < period; ++k) {
    mpfr_mul(r.a, r.zr, r.dr, MPFR_RNDN);
    mpfr_mul(r.t, r.zi, r.di, MPFR_RNDN);
    mpfr_sub(r.a, r.a, r.t, MPFR_RNDN);
    mpfr_mul(r.b, r.zr, r.di, MPFR_RNDN);
    mpfr_mul(r.t, r.zi, r.dr, MPFR_RNDN);
    mpfr_add(r.b, r.b, r.t, MPFR_RNDN);
    mpfr_mul_2ui(r.a, r.a, 1, MPFR_RNDN);
    mpfr_add_ui(r.dr, r.a, 1, MPFR_RNDN);
    mpfr_mul_2ui(r.di, r.b, 1, MPFR_RNDN);
    mpfr_mul(r.t, r.zr, r.zi, MPFR_RNDN);
    mpfr_sqr(r.a, r.zr, MPFR_RNDN);
    mpfr_sqr(r.b, r.zi, MPFR_RNDN);
    mpfr_sub(r.a, r.a, r.b, MPFR_RNDN);
    mpfr_add(r.zr, r.a, r.cr, MPFR_RNDN);
    mpfr_mul_2ui(r.t, r.t, 1, MPFR_RNDN);
    mpfr_add(r.zi, r.t, r.ci, MPFR_RNDN);
  }
  // step = z / d = z conj(d) / |d|^2
  mpfr_sqr(r.n, r.dr, MPFR_RNDN);
  mpfr_sqr(r.t, r.di, MPFR_RNDN);
  mpfr_add(r.n, r.n, r.t, MPFR_RNDN);
  mpfr_mul(r.a, r.zr, r.dr, MPFR_RNDN);
  mpfr_mul(r.t, r.zi, r.di, MPFR_RNDN);
  mpfr_add(r.a, r.a, r.t, MPFR_RNDN);
  mpfr_mul(r.b, r.zi, r.dr, MPFR_RNDN);
  mpfr_mul(r.t, r.zr, r.di, MPFR_RNDN);
  mpfr_sub(r.b, r.b, r.t, MPFR_RNDN);
  mpfr_div(r.a, r.a, r.n, MPFR_RNDN);
  mpfr_div(r.b, r.b, r.n, MPFR_RNDN);
  mpfr_sub(r.cr, r.cr, r.a, MPFR_RNDN);
  mpfr_sub(r.ci, r.ci, r.b, MPFR_RNDN);
  mpfr_hypot(r.n, r.a, r.b, MPFR_RNDN);
}

std::string Text(mpfr_t value, int bits) {
  char* text = nullptr;
  mpfr_asprintf(&text, "%.*Re", bits / 3 + 10, value);
  std::string out = text != nullptr ? text : "";
  mpfr_free_str(text);
  return out;
}

}  // namespace

bool ChooseReference(std::string_view re, std::string_view im, int bits, int maxIt, double reach,
                     ChosenReference& chosen, int scaleExponent) {
  chosen = {};
  if (!ComputeReferenceOrbit(re, im, bits, maxIt, chosen.orbit)) return false;
  if (!(reach > 0.0) || !std::isfinite(reach)) return true;
  const int work = bits + 32;
  Reals r(work);
  Reals centre(work);
  if (mpfr_set_str(r.cr, std::string(re).c_str(), 10, MPFR_RNDN) != 0 ||
      mpfr_set_str(r.ci, std::string(im).c_str(), 10, MPFR_RNDN) != 0) {
    return true;
  }
  mpfr_set(centre.cr, r.cr, MPFR_RNDN);
  mpfr_set(centre.ci, r.ci, MPFR_RNDN);
  const int period = ClosestReturn(r, maxIt);
  if (period < 2 || period > kLongestPeriod) return true;
  // Converged once a step is below the last bits of a pixel.
  const double settled = reach * 0x1p-40;
  bool converged = false;
  for (int step = 0; step < kNewtonSteps && !converged; ++step) {
    NewtonStep(r, period);
    // In the reach's units: the step itself may lie below double's range.
    mpfr_mul_2si(r.n, r.n, -scaleExponent, MPFR_RNDN);
    const double size = mpfr_get_d(r.n, MPFR_RNDN);
    if (!std::isfinite(size)) return true;
    converged = size < settled;
  }
  if (!converged) return true;
  // centre - nucleus, which every pixel's offset takes on.
  mpfr_sub(r.a, centre.cr, r.cr, MPFR_RNDN);
  mpfr_sub(r.b, centre.ci, r.ci, MPFR_RNDN);
  mpfr_mul_2si(r.a, r.a, -scaleExponent, MPFR_RNDN);
  mpfr_mul_2si(r.b, r.b, -scaleExponent, MPFR_RNDN);
  const double offRe = mpfr_get_d(r.a, MPFR_RNDN);
  const double offIm = mpfr_get_d(r.b, MPFR_RNDN);
  if (!(std::hypot(offRe, offIm) < reach * 0x1p20)) return true;
  ReferenceOrbit nucleus;
  if (!ComputeReferenceOrbit(Text(r.cr, work), Text(r.ci, work), bits, maxIt, nucleus)) {
    return true;
  }
  // Only a reference that outlives the centre's is worth the change.
  if (nucleus.Size() < chosen.orbit.Size()) return true;
  chosen.orbit = std::move(nucleus);
  chosen.offsetRe = offRe;
  chosen.offsetIm = offIm;
  chosen.period = period;
  return true;
}
