#include "reference_choice.h"

#include <mpfr.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/bilinear_skip.h"
#include "reference_orbit.h"

namespace {

// Newton's steps at most, and the longest period tried: each step iterates
// the period once in MPFR.
constexpr int kNewtonSteps = 64;
constexpr int kLongestPeriod = 20000;
// How far a nucleus that the picture follows may lie, in picture reaches.
constexpr double kNear = 2.0;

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

// The indices n >= 2 where |z_n| comes nearer 0 than ever before (before
// escape or the limit), rising: the periods of the minibrots whose atom
// domains hold the centre, the deepest last.
std::vector<int> CloserReturns(Reals& r, int maxIt) {
  std::vector<int> periods;
  mpfr_set_zero(r.zr, 1);
  mpfr_set_zero(r.zi, 1);
  mpfr_set_inf(r.dr, 1);  // the nearest return so far, squared
  for (int k = 1; k <= maxIt + 1; ++k) {
    mpfr_sqr(r.a, r.zr, MPFR_RNDN);
    mpfr_sqr(r.b, r.zi, MPFR_RNDN);
    // |z_{k-1}|^2, in MPFR: deep down it lies below double's range.
    mpfr_add(r.n, r.a, r.b, MPFR_RNDN);
    if (k >= 2) {
      if (mpfr_cmp_d(r.n, kEscapeRadiusSquared) > 0) break;
      if (mpfr_less_p(r.n, r.dr)) {
        mpfr_set(r.dr, r.n, MPFR_RNDN);
        if (k - 1 >= 2) periods.push_back(k - 1);
      }
    }
    if (k > maxIt) break;
    mpfr_mul(r.t, r.zr, r.zi, MPFR_RNDN);
    mpfr_sub(r.a, r.a, r.b, MPFR_RNDN);
    mpfr_add(r.zr, r.a, r.cr, MPFR_RNDN);
    mpfr_mul_2ui(r.t, r.t, 1, MPFR_RNDN);
    mpfr_add(r.zi, r.t, r.ci, MPFR_RNDN);
  }
  return periods;
}

// z = z^2 + c; takes a, b and t.
void OrbitStep(Reals& r) {
  mpfr_mul(r.t, r.zr, r.zi, MPFR_RNDN);
  mpfr_sqr(r.a, r.zr, MPFR_RNDN);
  mpfr_sqr(r.b, r.zi, MPFR_RNDN);
  mpfr_sub(r.a, r.a, r.b, MPFR_RNDN);
  mpfr_add(r.zr, r.a, r.cr, MPFR_RNDN);
  mpfr_mul_2ui(r.t, r.t, 1, MPFR_RNDN);
  mpfr_add(r.zi, r.t, r.ci, MPFR_RNDN);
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
    OrbitStep(r);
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

// Whether every point of the picture follows the nucleus' orbit for a
// whole period: the skip across it, from index 1, holds for the largest
// offset. Such a point's delta stays far below the orbit, where it keeps its
// bits; a point that parts from the orbit carries only double's bits of z.
bool PictureFollows(const ReferenceOrbit& nucleus, double dcMax) {
  const BilinearTable table = BuildBilinearTable(nucleus, dcMax);
  if (table.first.size() < 3 || table.first[1] == table.first[2]) return false;
  const BilinearTable::Step& whole = table.steps[static_cast<std::size_t>(table.first[2] - 1)];
  return dcMax * dcMax < whole.r2;
}

// |centre - c| in the reach's units (2^scaleExponent): deep down the
// distance itself lies below double's range.
double ScaledDistance(Reals& r, Reals& centre, int scaleExponent) {
  mpfr_sub(r.a, centre.cr, r.cr, MPFR_RNDN);
  mpfr_sub(r.b, centre.ci, r.ci, MPFR_RNDN);
  mpfr_mul_2si(r.a, r.a, -scaleExponent, MPFR_RNDN);
  mpfr_mul_2si(r.b, r.b, -scaleExponent, MPFR_RNDN);
  return std::hypot(mpfr_get_d(r.a, MPFR_RNDN), mpfr_get_d(r.b, MPFR_RNDN));
}

// |z_period| at r's c, in the reach's units.
double ScaledReturn(Reals& r, int period, int scaleExponent) {
  mpfr_set_zero(r.zr, 1);
  mpfr_set_zero(r.zi, 1);
  for (int k = 0; k < period; ++k) {
    OrbitStep(r);
  }
  mpfr_hypot(r.n, r.zr, r.zi, MPFR_RNDN);
  mpfr_mul_2si(r.n, r.n, -scaleExponent, MPFR_RNDN);
  return mpfr_get_d(r.n, MPFR_RNDN);
}

// Newton's method from the centre for the nucleus of `period`, and its
// orbit of one period, when the nucleus lies within 2^20 reach of the
// centre, its orbit returns to 0 and (if asked) the picture follows it.
bool NucleusServes(Reals& r, Reals& centre, int period, int work, double reach, bool follow,
                   int scaleExponent, ChosenReference& chosen) {
  // Converged once a step is down to the last bits of the working precision:
  // below (1 + |c|) 2^(16 - work), compared in MPFR since deep down that
  // lies below double's range.
  const double size =
      1.0 + std::fabs(mpfr_get_d(r.cr, MPFR_RNDN)) + std::fabs(mpfr_get_d(r.ci, MPFR_RNDN));
  const long settled = 17 - work + std::ilogb(size);
  const double farthest = reach * 0x1p20;
  bool converged = false;
  for (int step = 0; step < kNewtonSteps && !converged; ++step) {
    NewtonStep(r, period);
    if (mpfr_number_p(r.n) == 0) return false;
    converged = mpfr_cmp_ui_2exp(r.n, 1, settled) < 0;
    // Headed for a nucleus out of reach: give up before the last steps.
    if (!(ScaledDistance(r, centre, scaleExponent) < 2.0 * farthest)) return false;
  }
  if (!converged) return false;
  // centre - nucleus, which every pixel's offset takes on.
  mpfr_sub(r.a, centre.cr, r.cr, MPFR_RNDN);
  mpfr_sub(r.b, centre.ci, r.ci, MPFR_RNDN);
  mpfr_mul_2si(r.a, r.a, -scaleExponent, MPFR_RNDN);
  mpfr_mul_2si(r.b, r.b, -scaleExponent, MPFR_RNDN);
  const double offRe = mpfr_get_d(r.a, MPFR_RNDN);
  const double offIm = mpfr_get_d(r.b, MPFR_RNDN);
  const double offset = std::hypot(offRe, offIm);
  if (!(offset < farthest)) return false;
  // A true return: Z_p nearer 0 than any pixel's delta, or the rebase there
  // would throw the points far from the orbit's start.
  if (!(ScaledReturn(r, period, scaleExponent) < reach)) return false;
  ReferenceOrbit nucleus;
  if (!ComputeReferenceOrbit(Text(r.cr, work), Text(r.ci, work), work, period, nucleus) ||
      nucleus.Size() != static_cast<std::size_t>(period) + 1) {
    return false;
  }
  // A nucleus far off in pixels costs the deltas their last bits: at 3.3e-100
  // with a limit of 100000, one of period 127 2^26 pixel steps away moved 22
  // of 336 counts (so does moving the point by 2^-26 of a pixel; the centre's
  // own orbit moved 2). The skip table works in the plane's units.
  if (follow && !(offset < kNear * reach &&
                  PictureFollows(nucleus, std::ldexp(offset + reach, scaleExponent)))) {
    return false;
  }
  chosen.orbit = std::move(nucleus);
  chosen.offsetRe = offRe;
  chosen.offsetIm = offIm;
  chosen.period = period;
  return true;
}

// A nucleus of a minibrot whose atom domain holds the centre, as a reference
// of one period: Z_0 .. Z_p with Z_p next to 0, so that a point rebases there
// onto the start with its delta unchanged and crosses the next period in the
// same few skips. False when there is none within reach.
bool ChooseNucleus(std::string_view re, std::string_view im, int bits, int maxIt, double reach,
                   int scaleExponent, ChosenReference& chosen) {
  if (!(reach > 0.0) || !std::isfinite(reach)) return false;
  // Z_p moves by about |c - nucleus| / (the minibrot's size), and it must
  // come nearer 0 than the pixels' deltas: the nucleus and its orbit take
  // twice the view's bits.
  const int work = 2 * bits;
  Reals r(work);
  Reals centre(work);
  if (mpfr_set_str(r.cr, std::string(re).c_str(), 10, MPFR_RNDN) != 0 ||
      mpfr_set_str(r.ci, std::string(im).c_str(), 10, MPFR_RNDN) != 0) {
    return false;
  }
  mpfr_set(centre.cr, r.cr, MPFR_RNDN);
  mpfr_set(centre.ci, r.ci, MPFR_RNDN);
  std::vector<int> periods;
  {
    Reals scan(bits + 32);
    mpfr_set(scan.cr, r.cr, MPFR_RNDN);
    mpfr_set(scan.ci, r.ci, MPFR_RNDN);
    periods = CloserReturns(scan, maxIt);
  }
  // The lowest period that the picture follows: a point crosses each period
  // in one skip. A nucleus of lower period lies far away, or the points part
  // from its orbit (their counts near the seahorse valley at 1e-12 went wrong
  // by the percent about a period-78 nucleus they did not follow).
  for (const int period : periods) {
    if (period > kLongestPeriod) break;
    mpfr_set(r.cr, centre.cr, MPFR_RNDN);
    mpfr_set(r.ci, centre.ci, MPFR_RNDN);
    if (NucleusServes(r, centre, period, work, reach, true, scaleExponent, chosen)) return true;
  }
  // Else the deepest return's: a reference that never escapes, which the
  // points near the minibrot follow and the others leave by rebasing.
  if (periods.empty() || periods.back() > kLongestPeriod) return false;
  mpfr_set(r.cr, centre.cr, MPFR_RNDN);
  mpfr_set(r.ci, centre.ci, MPFR_RNDN);
  return NucleusServes(r, centre, periods.back(), work, reach, false, scaleExponent, chosen);
}

}  // namespace

bool ChooseReference(std::string_view re, std::string_view im, int bits, int maxIt, double reach,
                     ChosenReference& chosen, int scaleExponent) {
  chosen = {};
  if (ChooseNucleus(re, im, bits, maxIt, reach, scaleExponent, chosen)) return true;
  chosen = {};
  return ComputeReferenceOrbit(re, im, bits, maxIt, chosen.orbit);
}
