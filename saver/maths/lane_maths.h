#pragma once
// Logarithm, exponential, power, sine, cosine and arc tangent that give the
// same bits on every machine, compiler library and instruction set.
//
// Each function is written once over a lane type D: plain double, or a GCC
// vector of doubles (4 lanes for AVX2, 8 for AVX-512). Only +, -, *, / and
// comparisons, selects and bit operations on the IEEE representation are used,
// in the same order for every lane type; the build keeps -ffp-contract=off and
// no FMA, and every operation is correctly rounded, so a lane of a vector gives
// exactly what the scalar instantiation gives. Nothing calls the C library,
// whose results differ by a last bit between glibc and the Windows runtime.
//
// The polynomials are truncated Taylor series with enough terms that the
// truncation is below half an ulp; the reductions split the constants so the
// reduced argument is exact or nearly so. Measured accuracy against long
// double references is in the unit test (a dense sweep and random samples over
// each caller's domain).
//
// Special values (what the pixel path and the palette need):
//   Log:   x < 0 or NaN -> NaN, +-0 -> -inf, +inf -> +inf, denormals exact.
//   Exp:   x > 709.78 -> +inf, x < -745.14 -> 0 (denormal results rounded once),
//          NaN -> NaN.
//   Pow:   y == 0 -> 1 (even for a NaN x), x == 1 -> 1, x == 0 -> 0 for y > 0
//          and +inf for y < 0, x < 0 -> NaN unless y is an integer (then the
//          sign follows y's parity), otherwise Exp(y * Log(x)).
//   Sin, Cos: accurate while |x| < 1.6e6 (the reduction by pi/2 is exact
//          there); beyond, still deterministic but less accurate; +-inf and
//          NaN -> NaN.
//   Atan2: the usual quadrants and signed zeros for finite arguments,
//          including atan2(+-0, -0) = +-pi; a NaN argument, or both infinite,
//          gives NaN.
//
// The SIMD translation units include this header after their target pragma and
// instantiate it with a tag type of their own (in an unnamed namespace), so
// the wide instantiations never share a symbol with the baseline ones.

#include <cstdint>
#include <type_traits>

namespace lane_maths {

template <class D>
struct LaneInts {
  typedef std::int64_t I __attribute__((vector_size(sizeof(D))));
};
template <>
struct LaneInts<double> {
  using I = std::int64_t;
};

template <class D, class Tag = void>
struct Maths {
  using I = typename LaneInts<D>::I;
  static constexpr bool kScalar = std::is_same_v<D, double>;

  static D Splat(double c) {
    if constexpr (kScalar) {
      return c;
    } else {
      return c - D{};  // c - (+0) is c for every c, -0 included
    }
  }
  static I SplatInt(std::int64_t c) {
    if constexpr (kScalar) {
      return c;
    } else {
      return c + I{};
    }
  }
  static I Bits(D x) { return __builtin_bit_cast(I, x); }
  static D FromBits(I b) { return __builtin_bit_cast(D, b); }
  static D Abs(D x) { return FromBits(Bits(x) & SplatInt(0x7fffffffffffffff)); }

  // Adding and removing 1.5 * 2^52 rounds to the nearest integer (ties to
  // even) for |x| < 2^51, and leaves that integer in the low bits of the sum.
  static constexpr double kRoundShift = 0x1.8p52;
  static D RoundToInteger(D x) { return (x + kRoundShift) - kRoundShift; }
  // n: an integer-valued double with |n| < 2^51; its two's complement value.
  static I IntegerOf(D n) { return Bits(n + kRoundShift) - SplatInt(0x4338000000000000); }

  // 2^n for an integer-valued n in [-1022, 1023].
  static D PowerOfTwo(D n) { return FromBits((IntegerOf(n) + SplatInt(1023)) << 52); }

  static D Log(D x) {
    constexpr double kLn2Hi = 0x1.62e42fee00000p-1;  // 32 bits: k * kLn2Hi is exact
    constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
    constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
    // Denormals: scale into the normal range first.
    const auto tiny = x < 0x1p-1022;
    const D scaled = tiny ? x * 0x1p54 : x;
    const D adjust = tiny ? Splat(-54.0) : Splat(0.0);
    const I bits = Bits(scaled);
    const I exponent = ((bits >> 52) & SplatInt(0x7ff)) - SplatInt(1023);
    // m in [1, 2), then in [sqrt(1/2), sqrt(2)) so that |f| stays small.
    D m = FromBits((bits & SplatInt(0x000fffffffffffff)) | SplatInt(0x3ff0000000000000));
    const auto high = m > kSqrt2;
    m = high ? m * 0.5 : m;
    const D k = FromBits(SplatInt(0x4338000000000000) + exponent) - kRoundShift + adjust +
                (high ? Splat(1.0) : Splat(0.0));
    const D f = m - 1.0;  // exact
    // log(1 + f) = 2 atanh(s), s = f / (2 + f); written as
    // f - (hfsq - s (hfsq + R)) with R = 2/3 z + 2/5 z^2 + ..., z = s^2.
    const D s = f / (2.0 + f);
    const D z = s * s;
    D r = Splat(2.0 / 21.0);
    r = r * z + 2.0 / 19.0;
    r = r * z + 2.0 / 17.0;
    r = r * z + 2.0 / 15.0;
    r = r * z + 2.0 / 13.0;
    r = r * z + 2.0 / 11.0;
    r = r * z + 2.0 / 9.0;
    r = r * z + 2.0 / 7.0;
    r = r * z + 2.0 / 5.0;
    r = r * z + 2.0 / 3.0;
    const D R = r * z;
    const D hfsq = 0.5 * f * f;
    D result = k * kLn2Hi - ((hfsq - (s * (hfsq + R) + k * kLn2Lo)) - f);
    const D inf = Splat(__builtin_inf());
    result = x > 0.0 ? result : (x == 0.0 ? -inf : Splat(__builtin_nan("")));
    return x == inf ? inf : result;
  }

  static D Exp(D x) {
    constexpr double kInvLn2 = 0x1.71547652b82fep+0;
    constexpr double kLn2Hi = 0x1.62e42fee00000p-1;
    constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
    constexpr double kHighest = 709.782712893383973096;  // ln(largest double)
    constexpr double kLowest = -745.13321910194110842;   // ln(smallest denormal / 2)
    // Clamp first so the scaling below never sees a wild exponent.
    const D clamped = x > kHighest ? Splat(kHighest) : (x < kLowest ? Splat(kLowest) : x);
    const D k = RoundToInteger(clamped * kInvLn2);
    const D r = (clamped - k * kLn2Hi) - k * kLn2Lo;  // |r| <= ln2 / 2
    D p = Splat(1.0 / 6227020800.0);                  // 1/13!
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    const D e = 1.0 + p * r;
    // 2^k in two steps: k reaches -1075 and 1024, outside one exponent field.
    const D k1 = RoundToInteger(k * 0.5);
    const D k2 = k - k1;
    D result = (e * PowerOfTwo(k1)) * PowerOfTwo(k2);
    const D inf = Splat(__builtin_inf());
    result = x > kHighest ? inf : (x < kLowest ? Splat(0.0) : result);
    return x == x ? result : x;
  }

  static D Pow(D x, D y) {
    const D magnitude = Exp(y * Log(Abs(x)));
    // Integers and their parity; every double of magnitude 2^52 or more is an
    // even integer.
    const D ay = Abs(y);
    const auto huge = ay >= 0x1p52;
    const D half = y * 0.5;
    const auto integer = huge | (RoundToInteger(y) == y);
    const auto odd = (huge ? Splat(0.0) : Splat(1.0)) == 1.0 && RoundToInteger(half) != half;
    const D negative = odd ? -magnitude : magnitude;
    D result = x < 0.0 ? (integer ? negative : Splat(__builtin_nan(""))) : magnitude;
    result = x == 1.0 ? Splat(1.0) : result;
    return y == 0.0 ? Splat(1.0) : result;
  }

  // Sine and cosine of x together (one reduction).
  static void SinCos(D x, D& sine, D& cosine) {
    constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
    constexpr double kPio2_1 = 0x1.921fb54400000p+0;  // 33 bits each: k * part is exact
    constexpr double kPio2_2 = 0x1.0b4611a600000p-34;
    constexpr double kPio2_3 = 0x1.3198a2e037073p-69;
    const D k = RoundToInteger(x * kTwoOverPi);
    const D r = ((x - k * kPio2_1) - k * kPio2_2) - k * kPio2_3;  // |r| <= pi / 4
    const D z = r * r;
    // sin r = r + r^3 (-1/3! + z (1/5! - ...)), to r^17.
    D ps = Splat(1.0 / 355687428096000.0);  // 1/17!
    ps = ps * z - 1.0 / 1307674368000.0;
    ps = ps * z + 1.0 / 6227020800.0;
    ps = ps * z - 1.0 / 39916800.0;
    ps = ps * z + 1.0 / 362880.0;
    ps = ps * z - 1.0 / 5040.0;
    ps = ps * z + 1.0 / 120.0;
    ps = ps * z - 1.0 / 6.0;
    const D s = r + r * z * ps;
    // cos r = (1 - z/2) + z^2 (1/4! - z (1/6! - ...)), to r^18.
    D pc = Splat(-1.0 / 6402373705728000.0);  // -1/18!
    pc = pc * z + 1.0 / 20922789888000.0;
    pc = pc * z - 1.0 / 87178291200.0;
    pc = pc * z + 1.0 / 479001600.0;
    pc = pc * z - 1.0 / 3628800.0;
    pc = pc * z + 1.0 / 40320.0;
    pc = pc * z - 1.0 / 720.0;
    pc = pc * z + 1.0 / 24.0;
    const D hz = 0.5 * z;
    const D w = 1.0 - hz;
    const D c = w + (((1.0 - w) - hz) + z * z * pc);
    // Quadrant k mod 4: (sin, cos) = (s, c), (c, -s), (-s, -c), (-c, s).
    const I q = IntegerOf(k) & SplatInt(3);
    const auto swap = (q & SplatInt(1)) != SplatInt(0);
    const auto negSin = (q & SplatInt(2)) != SplatInt(0);
    const auto negCos = ((q + SplatInt(1)) & SplatInt(2)) != SplatInt(0);
    const D sv = swap ? c : s;
    const D cv = swap ? s : c;
    sine = negSin ? -sv : sv;
    cosine = negCos ? -cv : cv;
  }

  static D Sin(D x) {
    D s, c;
    SinCos(x, s, c);
    return s;
  }
  static D Cos(D x) {
    D s, c;
    SinCos(x, s, c);
    return c;
  }

  static D Atan2(D y, D x) {
    constexpr double kTanPi8 = 0x1.a827999fcef32p-2;
    constexpr double kPio4 = 0x1.921fb54442d18p-1;
    constexpr double kPio4Lo = 0x1.1a62633145c07p-55;
    constexpr double kPio2 = 0x1.921fb54442d18p+0;
    constexpr double kPio2Lo = 0x1.1a62633145c07p-54;
    constexpr double kPi = 0x1.921fb54442d18p+1;
    constexpr double kPiLo = 0x1.1a62633145c07p-53;
    const D ax = Abs(x);
    const D ay = Abs(y);
    const auto steep = ay > ax;
    const D num = steep ? ax : ay;
    const D den = steep ? ay : ax;
    D t = num / den;  // in [0, 1]
    t = den == 0.0 ? Splat(0.0) : t;
    // Above tan(pi/8): atan t = pi/4 + atan((t - 1) / (t + 1)).
    const auto far = t > kTanPi8;
    const D u = far ? (t - 1.0) / (t + 1.0) : t;  // |u| <= tan(pi/8)
    const D z = u * u;
    // atan u = u + u z (-1/3 + z (1/5 - ...)), to u^43.
    D p = Splat(-1.0 / 43.0);
    p = p * z + 1.0 / 41.0;
    p = p * z - 1.0 / 39.0;
    p = p * z + 1.0 / 37.0;
    p = p * z - 1.0 / 35.0;
    p = p * z + 1.0 / 33.0;
    p = p * z - 1.0 / 31.0;
    p = p * z + 1.0 / 29.0;
    p = p * z - 1.0 / 27.0;
    p = p * z + 1.0 / 25.0;
    p = p * z - 1.0 / 23.0;
    p = p * z + 1.0 / 21.0;
    p = p * z - 1.0 / 19.0;
    p = p * z + 1.0 / 17.0;
    p = p * z - 1.0 / 15.0;
    p = p * z + 1.0 / 13.0;
    p = p * z - 1.0 / 11.0;
    p = p * z + 1.0 / 9.0;
    p = p * z - 1.0 / 7.0;
    p = p * z + 1.0 / 5.0;
    p = p * z - 1.0 / 3.0;
    const D atanU = u + u * z * p;
    D r = far ? kPio4 + (atanU + kPio4Lo) : atanU;
    r = steep ? kPio2 - (r - kPio2Lo) : r;
    const auto xNegative = Bits(x) < SplatInt(0);
    r = xNegative ? kPi - (r - kPiLo) : r;
    const auto yNegative = Bits(y) < SplatInt(0);
    return yNegative ? -r : r;
  }
};

}  // namespace lane_maths

// The scalar entry points. The float forms compute in double and round once,
// so they are correctly rounded except when the exact value lies within about
// 2^-50 of a half-way point between two floats.
namespace maths {

using ScalarMaths = lane_maths::Maths<double>;

inline double Log(double x) { return ScalarMaths::Log(x); }
inline double Exp(double x) { return ScalarMaths::Exp(x); }
inline double Pow(double x, double y) { return ScalarMaths::Pow(x, y); }
inline double Sin(double x) { return ScalarMaths::Sin(x); }
inline double Cos(double x) { return ScalarMaths::Cos(x); }
inline double Atan2(double y, double x) { return ScalarMaths::Atan2(y, x); }

inline float Log(float x) { return static_cast<float>(Log(static_cast<double>(x))); }
inline float Exp(float x) { return static_cast<float>(Exp(static_cast<double>(x))); }
inline float Pow(float x, float y) {
  return static_cast<float>(Pow(static_cast<double>(x), static_cast<double>(y)));
}
inline float Sin(float x) { return static_cast<float>(Sin(static_cast<double>(x))); }
inline float Cos(float x) { return static_cast<float>(Cos(static_cast<double>(x))); }

}  // namespace maths
