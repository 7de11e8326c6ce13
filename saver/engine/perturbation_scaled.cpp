#include "engine/perturbation_scaled.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace perturbation::scaled {

namespace {

// The delta's bounds: below 2^-400 it is scaled; a plain delta goes back to
// the scaled form below 2^-450, so that one near the border does not turn
// on every step.
constexpr int kPlainExponent = -400;
constexpr double kPlainLow = 0x1p-900;
constexpr double kScaledLow = 0x1p-512;
constexpr int kScaledRange = 256;  // |w| up to 2^256 in the scaled form
// A scaled delta far below dc is kept at most this many binary places below
// it, so that dc in the delta's units stays finite.
constexpr int kBelowDc = 900;

// (re + i im) 2^e with max(|re|, |im|) in [0.5, 1), or 0 with e = 0.
struct Wide {
  double re = 0.0, im = 0.0;
  int e = 0;
  bool Zero() const { return re == 0.0 && im == 0.0; }
};

Wide Normalised(double re, double im, int e) {
  const double big = std::max(std::fabs(re), std::fabs(im));
  if (big == 0.0) return {};
  if (!std::isfinite(big)) return {re, im, e};
  int k = 0;
  (void)std::frexp(big, &k);
  return {std::ldexp(re, -k), std::ldexp(im, -k), e + k};
}

// v 2^shift, far shifts down going to 0 (ldexp takes an int).
double Shifted(double v, int shift) { return std::ldexp(v, std::max(shift, -4000)); }

Wide Add(const Wide& a, const Wide& b) {
  if (a.Zero()) return b;
  if (b.Zero()) return a;
  const int e = std::max(a.e, b.e);
  return Normalised(Shifted(a.re, a.e - e) + Shifted(b.re, b.e - e),
                    Shifted(a.im, a.e - e) + Shifted(b.im, b.e - e), e);
}

Wide Mul(const Wide& a, const Wide& b) {
  if (a.Zero() || b.Zero()) return {};
  return Normalised(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re, a.e + b.e);
}

Wide Twice(Wide a) {
  if (!a.Zero()) ++a.e;
  return a;
}

// |a| < |b|.
bool Smaller(const Wide& a, const Wide& b) {
  if (b.Zero()) return false;
  if (a.Zero()) return true;
  int ka = 0, kb = 0;
  const double fa = std::frexp(a.re * a.re + a.im * a.im, &ka);
  const double fb = std::frexp(b.re * b.re + b.im * b.im, &kb);
  const long long ea = static_cast<long long>(ka) + 2LL * a.e;
  const long long eb = static_cast<long long>(kb) + 2LL * b.e;
  return ea != eb ? ea < eb : fa < fb;
}

void Plain(Lane& lane, double wr, double wi) {
  lane.wr = wr;
  lane.wi = wi;
  lane.t = 0;
  lane.unit = 1.0;
  lane.cr = Shifted(lane.c1r, lane.t0);
  lane.ci = Shifted(lane.c1i, lane.t0);
  lane.low = kPlainLow;
  lane.high = std::numeric_limits<double>::infinity();
}

void Scaled(Lane& lane, double wr, double wi, int t) {
  lane.wr = wr;
  lane.wi = wi;
  lane.t = t;
  lane.unit = Shifted(1.0, t);
  lane.cr = Shifted(lane.c1r, lane.t0 - t);
  lane.ci = Shifted(lane.c1i, lane.t0 - t);
  lane.low = kScaledLow;
  lane.high = std::ldexp(1.0, 2 * std::min(kScaledRange, kPlainExponent - t));
}

void Choose(Lane& lane, const Wide& d) {
  if (d.Zero()) {
    if (lane.t0 <= kPlainExponent) {
      Scaled(lane, 0.0, 0.0, lane.t0);
    } else {
      Plain(lane, 0.0, 0.0);
    }
    return;
  }
  if (d.e > kPlainExponent || !std::isfinite(d.re) || !std::isfinite(d.im)) {
    Plain(lane, std::ldexp(d.re, d.e), std::ldexp(d.im, d.e));
    return;
  }
  const int t = lane.c1r == 0.0 && lane.c1i == 0.0
                    ? d.e
                    : std::min(std::max(d.e, lane.t0 - kBelowDc), kPlainExponent);
  Scaled(lane, Shifted(d.re, d.e - t), Shifted(d.im, d.e - t), t);
}

}  // namespace

void Start(Lane& lane, double dcRe, double dcIm, int scaleExponent) {
  lane = Lane{};
  const Wide c = Normalised(dcRe, dcIm, scaleExponent);
  lane.c1r = c.re;
  lane.c1i = c.im;
  lane.t0 = c.Zero() ? scaleExponent : c.e;
  Choose(lane, c);
}

void ExactStep(Lane& lane, const double* zr, const double* zi, std::size_t last, std::size_t& m,
               long long& rebases) {
  Wide z = Normalised(zr[m], zi[m], 0);
  Wide d = Normalised(lane.wr, lane.wi, lane.t);
  const Wide x = Add(z, d);
  if (Smaller(x, d) || m == last) {
    d = x;
    m = 0;
    z = Wide{};
    ++rebases;
  }
  // d' = (2 Z + d) d + dc
  const Wide dc{lane.c1r, lane.c1i, lane.t0};
  Choose(lane, Add(Mul(Add(Twice(z), d), d), dc));
  ++m;
}

void Rescale(Lane& lane) { Choose(lane, Normalised(lane.wr, lane.wi, lane.t)); }

}  // namespace perturbation::scaled
