#include "maths/lane_maths.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Error of got against the reference, in units of the last place of the
// reference in a format with `digits` significand bits.
double UlpError(long double got, long double reference, int digits) {
  if (reference == 0.0L) return got == 0.0L ? 0.0 : kInf;
  int exponent = 0;
  std::frexp(reference, &exponent);
  // Below the normal range the ulp stays at the smallest denormal's.
  const int minExponent = digits == 24 ? -125 : -1021;
  if (exponent < minExponent) exponent = minExponent;
  const long double ulp = std::ldexp(1.0L, exponent - digits);
  return static_cast<double>(std::fabs(got - reference) / ulp);
}

struct Worst {
  double ulp = 0.0;
  double at = 0.0;
  double at2 = 0.0;
};

void Track(Worst& w, double error, double x, double y = 0.0) {
  if (!(error <= w.ulp)) {
    w.ulp = error;
    w.at = x;
    w.at2 = y;
  }
}

// Sample points: a dense sweep over [lo, hi] (linear, or by magnitude when
// `logarithmic`), then random points in the same range.
std::vector<double> Samples(double lo, double hi, bool logarithmic, int dense, int random,
                            unsigned seed) {
  std::vector<double> xs;
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto at = [&](double t) {
    if (!logarithmic) return lo + (hi - lo) * t;
    return std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * t);
  };
  for (int i = 0; i <= dense; ++i) xs.push_back(at(static_cast<double>(i) / dense));
  for (int i = 0; i < random; ++i) xs.push_back(at(unit(gen)));
  return xs;
}

struct UnaryCase {
  const char* name;
  double (*function)(double);
  long double (*reference)(long double);
  double lo, hi;
  bool logarithmic;
  double maxUlp;  // what the function must keep (the measured worst is printed)
};

long double RefLog(long double x) { return std::log(x); }
long double RefExp(long double x) { return std::exp(x); }
// Sine and cosine references reduced here by pi/2 in three parts (48, 48 and
// 64 bits; k * part is exact for |k| < 2^16): the Windows runtime's long
// double sine loses its low bits near multiples of pi, so only the reduced
// argument (|r| <= pi/4) goes to the library.
long double ReducedSinCos(long double x, bool cosine) {
  const long double k = std::nearbyint(x * 0.63661977236758134307553505349005745L);
  const long double r = ((x - k * 0xc90fdaa22168p-47L) - k * 0xc234c4c6628bp-95L) -
                        k * 0x80dc1cd129024e08p-159L;
  const long long quadrant = (static_cast<long long>(k) + (cosine ? 1 : 0)) & 3;
  switch (quadrant) {
    case 0:
      return std::sin(r);
    case 1:
      return std::cos(r);
    case 2:
      return -std::sin(r);
    default:
      return -std::cos(r);
  }
}
long double RefSin(long double x) { return ReducedSinCos(x, false); }
long double RefCos(long double x) { return ReducedSinCos(x, true); }
double DLog(double x) { return maths::Log(x); }
double DExp(double x) { return maths::Exp(x); }
double DSin(double x) { return maths::Sin(x); }
double DCos(double x) { return maths::Cos(x); }

// The domains the callers use: the smoothing takes log of |z| (20 up to the
// largest a degree-9 orbit reaches) and of that log; shading takes log of
// escape counts and depths; the palette takes cos of its wave phases, the
// renderer sin and cos of rotations, the textures cos of a few turns.
const UnaryCase kUnaryCases[] = {
    {"log near 1", DLog, RefLog, 0.5, 2.0, false, 1.0},
    {"log escape radius and beyond", DLog, RefLog, 20.0, 1e300, true, 1.0},
    {"log whole range", DLog, RefLog, 1e-300, 1e300, true, 1.0},
    {"log denormals", DLog, RefLog, 5e-324, 2e-308, true, 1.0},
    {"exp small", DExp, RefExp, -1.0, 1.0, false, 1.5},
    {"exp whole range", DExp, RefExp, -708.0, 709.0, false, 1.5},
    {"sin turns", DSin, RefSin, -7.0, 7.0, false, 1.5},
    {"cos turns", DCos, RefCos, -7.0, 7.0, false, 1.5},
    {"sin palette phases", DSin, RefSin, -1e5, 1e5, false, 2.5},
    {"cos palette phases", DCos, RefCos, -1e5, 1e5, false, 2.5},
};

TEST(LaneMaths, DoubleFunctionsStayWithinTheirUlpBound) {
  for (const UnaryCase& c : kUnaryCases) {
    SCOPED_TRACE(c.name);
    Worst worst;
    for (double x : Samples(c.lo, c.hi, c.logarithmic, 60000, 60000, 7)) {
      const long double reference = c.reference(x);
      Track(worst, UlpError(c.function(x), reference, 53), x);
    }
    std::printf("%-32s worst %.3f ulp at %.17g\n", c.name, worst.ulp, worst.at);
    EXPECT_LE(worst.ulp, c.maxUlp) << "at " << worst.at;
  }
}

struct FloatCase {
  const char* name;
  float (*function)(float);
  long double (*reference)(long double);
  double lo, hi;
  bool logarithmic;
};

float FLog(float x) { return maths::Log(x); }
float FExp(float x) { return maths::Exp(x); }
float FSin(float x) { return maths::Sin(x); }
float FCos(float x) { return maths::Cos(x); }

const FloatCase kFloatCases[] = {
    {"logf counts", FLog, RefLog, 1e-3, 1e7, true},
    {"expf shaping", FExp, RefExp, -80.0, 80.0, false},
    {"sinf textures", FSin, RefSin, -60.0, 60.0, false},
    {"cosf textures", FCos, RefCos, -60.0, 60.0, false},
};

TEST(LaneMaths, FloatFormsAreWithinHalfAnUlpAndABit) {
  for (const FloatCase& c : kFloatCases) {
    SCOPED_TRACE(c.name);
    Worst worst;
    for (double d : Samples(c.lo, c.hi, c.logarithmic, 60000, 60000, 11)) {
      const float x = static_cast<float>(d);
      Track(worst, UlpError(c.function(x), c.reference(x), 24), x);
    }
    std::printf("%-32s worst %.3f ulp at %.9g\n", c.name, worst.ulp, worst.at);
    EXPECT_LE(worst.ulp, 0.5001) << "at " << worst.at;
  }
}

struct PowCase {
  const char* name;
  double xlo, xhi, ylo, yhi;
};

// Palette exponents on levels in [0, 1], the gamma warp, 1.01^n of the hue
// scaling, the textures' powers of 2 and of shapes in [0, 1]. Pow is
// Exp(y * Log(x)) in double: Log's last-bit error is multiplied by y ln x, so
// the bound in double is 3 + 2 |y ln x| ulp (the float forms, which the
// pixel path uses, stay correctly rounded).
const PowCase kPowCases[] = {
    {"levels to colour powers", 0.0, 1.0, 0.05, 50.0},
    {"gamma warp", 0.0, 1.0, 0.1, 10.0},
    {"hue scaling", 1.01, 1.01, -500.0, 500.0},
    {"texture powers of two", 2.0, 2.0, -4.0, 4.0},
    {"texture shapes", 1e-6, 1.0, 0.1, 8.0},
};

TEST(LaneMaths, PowStaysWithinItsUlpBound) {
  std::mt19937_64 gen(3);
  for (const PowCase& c : kPowCases) {
    SCOPED_TRACE(c.name);
    std::uniform_real_distribution<double> xs(c.xlo, c.xhi);
    std::uniform_real_distribution<double> ys(c.ylo, c.yhi);
    Worst worst;
    for (int i = 0; i < 100000; ++i) {
      const double x = xs(gen);
      const double y = ys(gen);
      const long double reference = std::pow(static_cast<long double>(x), static_cast<long double>(y));
      if (reference < 1e-300L) continue;  // denormal results: measured by Exp
      const double bound = 3.0 + 2.0 * std::fabs(y * std::log(x));
      Track(worst, UlpError(maths::Pow(x, y), reference, 53) / bound, x, y);
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      const long double freference = std::pow(static_cast<long double>(fx), static_cast<long double>(fy));
      if (freference > 1e-37L) {
        EXPECT_LE(UlpError(maths::Pow(fx, fy), freference, 24), 0.5001);
      }
    }
    std::printf("%-32s worst %.3f of its bound at pow(%.17g, %.17g)\n", c.name, worst.ulp,
                worst.at, worst.at2);
    EXPECT_LE(worst.ulp, 1.0);
  }
}

TEST(LaneMaths, Atan2StaysWithinThreeUlpInEveryQuadrant) {
  struct Range {
    const char* name;
    double scale;
  };
  const Range ranges[] = {{"unit circle", 1.0}, {"escaped orbits", 1e3}, {"huge z", 1e100}};
  std::mt19937_64 gen(5);
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.name);
    std::uniform_real_distribution<double> d(-r.scale, r.scale);
    Worst worst;
    for (int i = 0; i < 400000; ++i) {
      double y;
      double x;
      if (i < 100000) {
        // Dense around the circle, the quadrant and octant borders included.
        const double t = static_cast<double>(i) / 100000 * 2 * 3.14159265358979323846;
        y = r.scale * std::sin(t);
        x = r.scale * std::cos(t);
      } else {
        y = d(gen);
        x = d(gen);
      }
      const long double reference = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
      Track(worst, UlpError(maths::Atan2(y, x), reference, 53), y, x);
    }
    std::printf("atan2 %-26s worst %.3f ulp at (%.17g, %.17g)\n", r.name, worst.ulp, worst.at,
                worst.at2);
    EXPECT_LE(worst.ulp, 3.0);
  }
}

struct SpecialCase {
  const char* name;
  double got;
  double expected;  // NaN: expect NaN; zeros are compared with their sign
};

bool SameValue(double a, double b) {
  if (std::isnan(b)) return std::isnan(a);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(LaneMaths, SpecialValuesAreWhatTheCallersRelyOn) {
  const double pi = 3.14159265358979323846;
  const SpecialCase cases[] = {
      {"log 1", maths::Log(1.0), 0.0},
      {"log 0", maths::Log(0.0), -kInf},
      {"log -0", maths::Log(-0.0), -kInf},
      {"log negative", maths::Log(-1.0), kNaN},
      {"log inf", maths::Log(kInf), kInf},
      {"log NaN", maths::Log(kNaN), kNaN},
      {"log 2^-1074", maths::Log(5e-324), -744.44007192138126},
      {"exp 0", maths::Exp(0.0), 1.0},
      {"exp 1000", maths::Exp(1000.0), kInf},
      {"exp -1000", maths::Exp(-1000.0), 0.0},
      {"exp inf", maths::Exp(kInf), kInf},
      {"exp -inf", maths::Exp(-kInf), 0.0},
      {"exp NaN", maths::Exp(kNaN), kNaN},
      {"pow y 0", maths::Pow(kNaN, 0.0), 1.0},
      {"pow x 1", maths::Pow(1.0, kInf), 1.0},
      {"pow 0 positive", maths::Pow(0.0, 0.85), 0.0},
      {"pow 0 negative", maths::Pow(0.0, -2.0), kInf},
      {"pow negative fraction", maths::Pow(-0.5, 0.9), kNaN},
      {"sin 0", maths::Sin(0.0), 0.0},
      {"cos 0", maths::Cos(0.0), 1.0},
      {"sin inf", maths::Sin(kInf), kNaN},
      {"cos NaN", maths::Cos(kNaN), kNaN},
      {"atan2 +0 +0", maths::Atan2(0.0, 0.0), 0.0},
      {"atan2 -0 +0", maths::Atan2(-0.0, 0.0), -0.0},
      {"atan2 +0 -0", maths::Atan2(0.0, -0.0), pi},
      {"atan2 -0 -0", maths::Atan2(-0.0, -0.0), -pi},
      {"atan2 +y 0", maths::Atan2(1.0, 0.0), pi / 2},
      {"atan2 -y 0", maths::Atan2(-1.0, 0.0), -pi / 2},
      {"atan2 0 -x", maths::Atan2(0.0, -3.0), pi},
      {"atan2 NaN", maths::Atan2(kNaN, 1.0), kNaN},
  };
  for (const SpecialCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(SameValue(c.got, c.expected)) << c.got << " != " << c.expected;
  }
  // A negative base with an integer exponent takes the exponent's parity.
  EXPECT_NEAR(maths::Pow(-2.0, 3.0), -8.0, 1e-14);
  EXPECT_NEAR(maths::Pow(-2.0, 2.0), 4.0, 1e-14);
  EXPECT_NEAR(maths::Pow(-2.0, -1.0), -0.5, 1e-15);
}

// Two lanes of SSE2 (every x86-64 machine) must give the scalar bits lane for
// lane: the wide kernels rely on that.
using V2 = double __attribute__((vector_size(16)));
using VectorMaths = lane_maths::Maths<V2>;

TEST(LaneMaths, VectorLanesGiveTheScalarBits) {
  std::mt19937_64 gen(9);
  std::uniform_real_distribution<double> d(-50.0, 50.0);
  std::uniform_real_distribution<double> e(0.0, 3.0);
  for (int i = 0; i < 20000; ++i) {
    const double a0 = d(gen), a1 = d(gen), b0 = e(gen), b1 = d(gen);
    const V2 a{a0, a1};
    const V2 b{b0, b1};
    const V2 logs = VectorMaths::Log(b);
    const V2 exps = VectorMaths::Exp(a);
    const V2 pows = VectorMaths::Pow(b, a * 0.1);
    const V2 atans = VectorMaths::Atan2(a, b - 1.5);
    V2 sines, cosines;
    VectorMaths::SinCos(a, sines, cosines);
    for (int lane = 0; lane < 2; ++lane) {
      const double x = lane == 0 ? a0 : a1;
      const double y = lane == 0 ? b0 : b1;
      ASSERT_TRUE(SameValue(logs[lane], maths::Log(y)));
      ASSERT_TRUE(SameValue(exps[lane], maths::Exp(x)));
      ASSERT_TRUE(SameValue(pows[lane], maths::Pow(y, x * 0.1)));
      ASSERT_TRUE(SameValue(atans[lane], maths::Atan2(x, y - 1.5)));
      ASSERT_TRUE(SameValue(sines[lane], maths::Sin(x)));
      ASSERT_TRUE(SameValue(cosines[lane], maths::Cos(x)));
    }
  }
}

// The same bits on every platform: a fingerprint of many results, recorded
// once. The Windows build of these tests runs under wine and must agree.
std::uint64_t Fingerprint(double (*f)(double), double lo, double hi) {
  std::uint64_t h = 1469598103934665603ull;
  for (int i = 0; i <= 100000; ++i) {
    const double x = lo + (hi - lo) * i / 100000;
    h = (h ^ std::bit_cast<std::uint64_t>(f(x))) * 1099511628211ull;
  }
  return h;
}

double Atan2Spiral(double t) { return maths::Atan2(std::sqrt(t) * 0.37 - 11.0, t * 0.21 - 7.0); }
double PowLevels(double t) { return maths::Pow(t / 100.0, 1.0 + t / 13.0); }

TEST(LaneMaths, ResultsAreTheSameBitsOnEveryPlatform) {
  struct Case {
    const char* name;
    double (*f)(double);
    double lo, hi;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {"log", DLog, 1e-3, 1e6, 0xb82da1b6e14ba58cull},
      {"exp", DExp, -50.0, 50.0, 0x2dc97686db24d104ull},
      {"sin", DSin, -100.0, 100.0, 0x5330ee444d7ea882ull},
      {"cos", DCos, -100.0, 100.0, 0x9d0b46acca120272ull},
      {"atan2", Atan2Spiral, 0.0, 100.0, 0x81b12f63190073e6ull},
      {"pow", PowLevels, 0.0, 100.0, 0x9c22d2b534c7ffd9ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t got = Fingerprint(c.f, c.lo, c.hi);
    std::printf("%s 0x%016llx\n", c.name, static_cast<unsigned long long>(got));
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
