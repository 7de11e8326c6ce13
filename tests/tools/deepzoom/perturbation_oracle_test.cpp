// Perturbation against a slow direct iteration of every pixel in MPFR, and
// against the plain double kernel where double still resolves the view.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include <utility>

#include "direct_iteration.h"
#include "engine/bilinear_skip.h"
#include "engine/escape_evaluator.h"
#include "engine/perturbation.h"
#include "reference_choice.h"
#include "reference_orbit.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;

struct View {
  const char* name;
  const char* re;
  const char* im;
  double zoom;  // plane height of the picture, times 2^scale
  int maxIt;
  int scale = 0;      // the kernel's scaleExponent
  int rowStride = 1;  // the oracle takes every rowStride-th row (the deepest are slow)
};

// A view whose zoom (a decimal text) may lie below double's range, its
// deltas handed to the kernel scaled by 2^scale.
View ScaledView(const char* name, const char* re, const char* im, const char* zoom, int maxIt) {
  mpfr_t z;
  mpfr_init2(z, 64);
  mpfr_set_str(z, zoom, 10, MPFR_RNDN);
  long exponent = 0;
  const double mantissa = mpfr_get_d_2exp(&exponent, z, MPFR_RNDN);
  mpfr_clear(z);
  return {name, re, im, mantissa, maxIt, static_cast<int>(exponent)};
}

// c = i is a Misiurewicz point (its orbit falls on the cycle -1+i, -i), so
// its neighbourhood has escaping structure at every depth, and its digits
// are exact.

// The nucleus of the period-p minibrot near a start (decimal texts), by
// Newton's method in MPFR on z_p(c) = 0 (dz' = 2 z dz + 1), plus an offset
// of (offsetRe, offsetIm) 2^offsetScale, as "%.Re" texts with every digit
// of the precision.
struct Nucleus {
  std::string re, im;
};
Nucleus FindNucleus(const char* re, const char* im, int period, int bits, double offsetRe = 0.0,
                    double offsetIm = 0.0, int offsetScale = 0) {
  mpfr_t cr, ci, zr, zi, dr, di, a, b, t, n, q;
  for (mpfr_ptr p : {cr, ci, zr, zi, dr, di, a, b, t, n, q}) mpfr_init2(p, bits);
  mpfr_set_str(cr, re, 10, MPFR_RNDN);
  mpfr_set_str(ci, im, 10, MPFR_RNDN);
  for (int step = 0; step < 40; ++step) {
    mpfr_set_zero(zr, 1);
    mpfr_set_zero(zi, 1);
    mpfr_set_zero(dr, 1);
    mpfr_set_zero(di, 1);
    for (int k = 0; k < period; ++k) {
      // d = 2 z d + 1
      mpfr_mul(a, zr, dr, MPFR_RNDN);
      mpfr_mul(t, zi, di, MPFR_RNDN);
      mpfr_sub(a, a, t, MPFR_RNDN);
      mpfr_mul(b, zr, di, MPFR_RNDN);
      mpfr_mul(t, zi, dr, MPFR_RNDN);
      mpfr_add(b, b, t, MPFR_RNDN);
      mpfr_mul_2ui(a, a, 1, MPFR_RNDN);
      mpfr_add_ui(dr, a, 1, MPFR_RNDN);
      mpfr_mul_2ui(di, b, 1, MPFR_RNDN);
      // z = z^2 + c
      mpfr_mul(t, zr, zi, MPFR_RNDN);
      mpfr_sqr(a, zr, MPFR_RNDN);
      mpfr_sqr(b, zi, MPFR_RNDN);
      mpfr_sub(a, a, b, MPFR_RNDN);
      mpfr_add(zr, a, cr, MPFR_RNDN);
      mpfr_mul_2ui(t, t, 1, MPFR_RNDN);
      mpfr_add(zi, t, ci, MPFR_RNDN);
    }
    // c -= z / d = z conj(d) / |d|^2
    mpfr_sqr(n, dr, MPFR_RNDN);
    mpfr_sqr(t, di, MPFR_RNDN);
    mpfr_add(n, n, t, MPFR_RNDN);
    mpfr_mul(a, zr, dr, MPFR_RNDN);
    mpfr_mul(t, zi, di, MPFR_RNDN);
    mpfr_add(a, a, t, MPFR_RNDN);
    mpfr_mul(b, zi, dr, MPFR_RNDN);
    mpfr_mul(t, zr, di, MPFR_RNDN);
    mpfr_sub(b, b, t, MPFR_RNDN);
    mpfr_div(q, a, n, MPFR_RNDN);
    mpfr_sub(cr, cr, q, MPFR_RNDN);
    mpfr_div(q, b, n, MPFR_RNDN);
    mpfr_sub(ci, ci, q, MPFR_RNDN);
  }
  for (const auto& [target, offset] : {std::pair{cr, offsetRe}, std::pair{ci, offsetIm}}) {
    mpfr_set_d(t, offset, MPFR_RNDN);
    mpfr_mul_2si(t, t, offsetScale, MPFR_RNDN);
    mpfr_add(target, target, t, MPFR_RNDN);
  }
  char* textRe = nullptr;
  char* textIm = nullptr;
  const int digits = std::max(120, bits * 3 / 10 + 10);
  mpfr_asprintf(&textRe, "%.*Re", digits, cr);
  mpfr_asprintf(&textIm, "%.*Re", digits, ci);
  Nucleus out{textRe, textIm};
  mpfr_free_str(textRe);
  mpfr_free_str(textIm);
  for (mpfr_ptr p : {cr, ci, zr, zi, dr, di, a, b, t, n, q}) mpfr_clear(p);
  return out;
}

double StepOf(const View& v) { return v.zoom / kHeight; }
double OffsetRe(const View& v, int x) { return (x - kWidth / 2) * StepOf(v); }
double OffsetIm(const View& v, int y) { return (y - kHeight / 2) * StepOf(v); }

// Two threads take every other row: the deepest views need thousands of
// bits per operation.
std::vector<int> DirectCounts(const View& v) {
  std::vector<int> counts(kWidth * kHeight, -1);
  const auto rows = [&](int first) {
    DirectIteration direct(v.re, v.im, PrecisionBitsFor(StepOf(v), v.scale) + 32);
    for (int y = first * v.rowStride; y < kHeight; y += 2 * v.rowStride) {
      for (int x = 0; x < kWidth; ++x)
        counts[static_cast<std::size_t>(y * kWidth + x)] =
            direct.Count(OffsetRe(v, x), OffsetIm(v, y), v.maxIt, v.scale);
    }
  };
  std::thread other(rows, 1);
  rows(0);
  other.join();
  return counts;
}

std::vector<int> PerturbedCounts(const View& v, bool skipping = false) {
  ReferenceOrbit orbit;
  EXPECT_TRUE(
      ComputeReferenceOrbit(v.re, v.im, PrecisionBitsFor(StepOf(v), v.scale), v.maxIt, orbit));
  double re = 0.0, im = 0.0;
  EXPECT_TRUE(DecimalAsDouble(v.re, re));
  EXPECT_TRUE(DecimalAsDouble(v.im, im));
  const double dcMax = std::hypot(kWidth / 2, kHeight / 2) * StepOf(v);
  const BilinearTable table = BuildBilinearTable(orbit, dcMax);
  std::vector<int> counts;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dr = OffsetRe(v, x);
      const double di = OffsetIm(v, y);
      counts.push_back(skipping ? PerturbLoopSkipping(orbit, table, dr, di, v.maxIt).count
                                : PerturbEscape(orbit, dr, di, re, im, v.maxIt, v.scale).count);
    }
  }
  return counts;
}

// The longest run along a row of pixels that are wrong with one same count:
// the mark of a glitch, where a whole patch follows the reference's orbit.
int LongestWrongRun(const std::vector<int>& got, const std::vector<int>& want) {
  int longest = 0;
  for (int y = 0; y < kHeight; ++y) {
    int run = 0;
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
      const bool wrong = want[i] >= 0 && got[i] != want[i];
      if (!wrong) {
        run = 0;
      } else if (run > 0 && got[i] == got[i - 1]) {
        ++run;
      } else {
        run = 1;
      }
      longest = std::max(longest, run);
    }
  }
  return longest;
}

void Check(const View& v) {
  const std::vector<int> want = DirectCounts(v);
  for (const bool skipping : {false, true}) {
    // Scaled deltas are not skipped.
    if (skipping && v.scale != 0) continue;
    const std::vector<int> got = PerturbedCounts(v, skipping);
    int wrong = 0, inside = 0, lowest = v.maxIt, highest = 0, compared = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (want[i] < 0) continue;  // a row the oracle did not take
      ++compared;
      if (got[i] != want[i]) ++wrong;
      if (want[i] >= v.maxIt) ++inside;
      lowest = std::min(lowest, want[i]);
      highest = std::max(highest, want[i] < v.maxIt ? want[i] : 0);
    }
    std::printf("oracle %-22s %-8s counts %d..%d inside %d wrong %d of %d longest wrong run %d\n",
                v.name, skipping ? "skipping" : "", lowest, highest, inside, wrong, compared,
                LongestWrongRun(got, want));
    // Boundary pixels may differ by rounding: at most 1 in 200.
    EXPECT_LE(wrong * 200, compared) << v.name;
    EXPECT_LT(LongestWrongRun(got, want), 3) << v.name;
    // The view has structure, not one flat count.
    EXPECT_GT(highest - lowest, 10) << v.name;
  }
}

// Deep enough, most iterations are skipped: 1e-200 beside i.
TEST(PerturbationOracle, SkipsTakeMostIterationsDeepDown) {
  const View v{"i, 1e-200", "0", "1", 1e-200, 2000};
  ReferenceOrbit orbit;
  ASSERT_TRUE(ComputeReferenceOrbit(v.re, v.im, PrecisionBitsFor(StepOf(v)), v.maxIt, orbit));
  const double dcMax = std::hypot(kWidth / 2, kHeight / 2) * StepOf(v);
  const BilinearTable table = BuildBilinearTable(orbit, dcMax);
  EXPECT_TRUE(SkippingPays(table, dcMax));
  long long skipped = 0, total = 0;
  for (int x = 0; x < kWidth; x += 7) {
    const PerturbedPoint p =
        PerturbLoopSkipping(orbit, table, OffsetRe(v, x), OffsetIm(v, 3), v.maxIt);
    skipped += p.skipped;
    total += p.count;
  }
  std::printf("skipped %lld of %lld iterations at 1e-200\n", skipped, total);
  EXPECT_GT(skipped * 2, total);
  // At 1e-12 the deltas are too large beside the orbit for any skip.
  const View shallow{"i, 1e-12", "0", "1", 1e-12, 1000};
  ReferenceOrbit near;
  ASSERT_TRUE(ComputeReferenceOrbit(shallow.re, shallow.im, 64, shallow.maxIt, near));
  const double nearMax = std::hypot(kWidth / 2, kHeight / 2) * StepOf(shallow);
  EXPECT_FALSE(SkippingPays(BuildBilinearTable(near, nearMax), nearMax));
}

TEST(PerturbationOracle, CountsMatchDirectHighPrecisionIteration) {
  const View views[] = {
      {"i, 1e-20", "0", "1", 1e-20, 1000},
      {"i, 1e-50", "0", "1", 1e-50, 1000},
      {"i, 1e-200", "0", "1", 1e-200, 2000},
      // The deepest zoom a location file may ask for: pixel steps near the
      // bottom of double's normal range, d^2 below it.
      {"i, 1e-300", "0", "1", 1e-300, 2000},
      // The reference a fifth of a picture away from i escapes early: every
      // pixel nearer i outlives it and goes on by rebasing.
      {"i, off-centre, 1e-50", "2e-51", "1.000000000000000000000000000000000000000000000000003",
       1e-50, 1000},
  };
  for (const View& v : views) Check(v);
}

// Below double's range: the deltas scaled, the reference at -log2(step) + 64
// bits.
TEST(PerturbationOracle, CountsMatchBelowDoublesRange) {
  Check(ScaledView("i, 1e-400", "0", "1", "1e-400", 2000));
  // The reference a fifth of a picture from i escapes early: the pixels
  // nearer i rebase with deltas far below double.
  static const std::string offIm = "1." + std::string(400, '0') + "3";
  Check(ScaledView("i, off-centre, 1e-400", "2e-401", offIm.c_str(), "1e-400", 2000));
  // Every fourth row: the oracle's 3400-bit iterations of 2304 pixels would
  // take a quarter of a minute.
  View deepest = ScaledView("i, 1e-1000", "0", "1", "1e-1000", 4000);
  deepest.rowStride = 4;
  Check(deepest);
}

// Where plain deltas still work, scaled ones give the same counts but for a
// few boundary pixels: 1e-200 beside i, handed in as they are and scaled.
TEST(PerturbationOracle, ScaledDeltasCountAsPlainOnesWhereBothWork) {
  const View plain{"i, 1e-200", "0", "1", 1e-200, 2000};
  const std::vector<int> want = PerturbedCounts(plain);
  for (const int scale : {-600, -100, 300}) {
    View scaled = plain;
    scaled.zoom = std::ldexp(plain.zoom, -scale);
    scaled.scale = scale;
    const std::vector<int> got = PerturbedCounts(scaled);
    int differ = 0;
    for (std::size_t i = 0; i < want.size(); ++i) differ += got[i] != want[i];
    std::printf("scaled by 2^%d: %d of %zu counts differ\n", scale, differ, want.size());
    EXPECT_LE(differ * 200, static_cast<int>(want.size())) << scale;
  }
}

// A reference inside a minibrot passes close to 0 once a period: without
// rebasing, the pixels around it would follow its orbit in blobs of one
// count.
TEST(PerturbationOracle, NoGlitchAroundAMinibrotWhoseReferenceIsInside) {
  const Nucleus nucleus = FindNucleus("-0.7436438870371589", "0.1318259042053123", 998, 256);
  Check({"seahorse, 1e-12", "-0.7436438870371589", "0.1318259042053123", 1e-12, 4000});
  Check({"minibrot p998, 2e-14", nucleus.re.c_str(), nucleus.im.c_str(), 2e-14, 8000});
  const Nucleus beside =
      FindNucleus("-0.7436438870371589", "0.1318259042053123", 998, 256, 0.31e-14, -0.17e-14);
  Check({"beside p998, 1.5e-14", beside.re.c_str(), beside.im.c_str(), 1.5e-14, 8000});
}

// Below double's range beside a minibrot: the period-413 one 1.3e-155 from
// i, some 1e-310 across. Centred on its nucleus the reference comes back
// near 0 once a period; beside it the centre's orbit passes near 0 and the
// pixels nearer the minibrot rebase there, their deltas far below double.
TEST(PerturbationOracle, NoGlitchBesideAMinibrotBelowDoublesRange) {
  const std::string start = "1." + std::string(154, '0') + "4";
  const Nucleus nucleus = FindNucleus("1.25e-155", start.c_str(), 413, 1200);
  View on =
      ScaledView("minibrot p413, 1e-310", nucleus.re.c_str(), nucleus.im.c_str(), "1e-310", 8000);
  on.rowStride = 4;
  Check(on);
  const Nucleus beside =
      FindNucleus("1.25e-155", start.c_str(), 413, 1200, 0.31 * on.zoom, -0.17 * on.zoom, on.scale);
  View off =
      ScaledView("beside p413, 1e-310", beside.re.c_str(), beside.im.c_str(), "1e-310", 8000);
  off.rowStride = 4;
  Check(off);
}

// A deep view drawn as the frame draws it: the reference chosen for a
// 1920x1080 picture (a nucleus, its orbit kept for one period), and a coarse
// grid of that picture's pixels, every stride-th one, against the direct
// iteration.
struct WideView {
  const char* name;
  const char* re;
  const char* im;
  double zoom;  // plane height of 784 pixels, as in a location file
  int maxIt;
  int stride;
  int period;           // of the nucleus expected as the reference
  double skippedShare;  // of the iterations, at least
  int wrongPer200 = 1;  // counts at most
};

void CheckWide(const WideView& v) {
  constexpr int kColumns = 24, kRows = 14;
  const double step = v.zoom / 784;
  const int bits = PrecisionBitsFor(step);
  const double reach = std::hypot(961, 541) * step;
  ChosenReference chosen;
  ASSERT_TRUE(ChooseReference(v.re, v.im, bits, v.maxIt, reach, chosen));
  EXPECT_EQ(chosen.period, v.period) << v.name;
  EXPECT_EQ(chosen.orbit.Size(), static_cast<std::size_t>(chosen.period) + 1) << v.name;
  const BilinearTable table =
      BuildBilinearTable(chosen.orbit, reach + std::hypot(chosen.offsetRe, chosen.offsetIm));
  DirectIteration direct(v.re, v.im, bits + 32);
  int wrongPlain = 0, wrongSkipping = 0, lowest = v.maxIt, highest = 0;
  long long skipped = 0, total = 0;
  std::vector<int> want, got;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const double dr = (x - kColumns / 2) * v.stride * step;
      const double di = (y - kRows / 2) * v.stride * step;
      const int count = direct.Count(dr, di, v.maxIt);
      const double rr = chosen.offsetRe + dr, ri = chosen.offsetIm + di;
      const PerturbedPoint plain = PerturbEscape(chosen.orbit, rr, ri, 0.0, 0.0, v.maxIt);
      const PerturbedPoint skipping = PerturbLoopSkipping(chosen.orbit, table, rr, ri, v.maxIt);
      wrongPlain += plain.count != count;
      wrongSkipping += skipping.count != count;
      skipped += skipping.skipped;
      total += skipping.count;
      lowest = std::min(lowest, count);
      if (count < v.maxIt) highest = std::max(highest, count);
      want.push_back(count);
      got.push_back(skipping.count);
    }
  }
  const int n = kColumns * kRows;
  std::printf("oracle %-22s p%d counts %d..%d wrong %d, skipping %d of %d, skipped %.4f\n", v.name,
              chosen.period, lowest, highest, wrongPlain, wrongSkipping, n,
              static_cast<double>(skipped) / static_cast<double>(total));
  EXPECT_LE(wrongPlain * 200, n * v.wrongPer200) << v.name;
  EXPECT_LE(wrongSkipping * 200, n * v.wrongPer200) << v.name;
  EXPECT_GT(highest - lowest, 10) << v.name;
  EXPECT_GE(static_cast<double>(skipped), v.skippedShare * static_cast<double>(total)) << v.name;
}

// The sample view of a period-4953 minibrot at 3.3e-100
// (docs/views/deep-i-minibrot4953-3e100.kiv), at a lower limit. The period-127
// nucleus 3.4e-95 away (2^26 pixel steps) is followed by every point for a
// whole period, but its distance costs the deltas their last bits: with the
// view's limit of 100000 it moved 22 of 336 counts, as moving the points by
// 2^-26 of a pixel does. The view's own nucleus keeps them.
TEST(PerturbationOracle, TheReferenceOfAFullSizeFrameKeepsItsCounts) {
  CheckWide({"minibrot p4953, 3e-100",
             "0.000000000000000000000000000000000000000000000004909422158919840871142816985362"
             "246675019839624844131819969330785733208510470",
             "0.999999999999999999999999999999999999999999999997550257049182442774864442483763"
             "331022942305716018929296681866049689864637702",
             3.3333333333333333e-100, 16000, 80, 4953, 0.99});
  // Where double nearly resolves the view, the minibrot's own nucleus is the
  // nearest, and the deltas are too large beside the orbit for skips.
  CheckWide({"seahorse p998, 1.5e-14",
             "-0.74364388703715887077806454349364257504760996232125506021389",
             "0.13182590420531229282109735487476726526298859967904297493748", 1.5e-14, 8000, 60,
             998, 0.0});
  // A period-78 nucleus lies 2^28 pixel steps from this view, but its points
  // part from its orbit within the period and keep only double's bits there:
  // about it, 15 of 576 counts of a like grid went wrong. About p998 a few
  // do, where the counts run into thousands and rounding parts the boundary
  // pixels.
  CheckWide({"seahorse p998, 1e-12",
             "-0.74364388703715887077806454349364257504760996232125506021389",
             "0.13182590420531229282109735487476726526298859967904297493748", 1e-12, 4000, 60, 998,
             0.0, 2});
}

}  // namespace

namespace {

// Where double still resolves the view, perturbation draws the plain
// kernel's picture: counts within one of each other but for a few pixels
// on the boundary, where the two roundings part. Near the seahorse
// minibrot the plain kernel's own rounding moves counts of thousands (the
// oracle above finds perturbation right there): that share is only shown.
int PlainBeyondOneLevel(const View& v, double re, double im) {
  const std::vector<int> got = PerturbedCounts(v);
  const EscapeEvaluator evaluator;
  int differ = 0, beyondOne = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int want =
          IterateEscape(evaluator, re + OffsetRe(v, x), im + OffsetIm(v, y), v.maxIt, 0, false);
      const int count = got[static_cast<std::size_t>(y * kWidth + x)];
      if (count != want) ++differ;
      if (std::abs(count - want) > 1) ++beyondOne;
    }
  }
  std::printf("plain %-22s differ %d beyond one level %d of %d\n", v.name, differ, beyondOne,
              kWidth * kHeight);
  return beyondOne;
}

TEST(PerturbationOracle, AgreesWithThePlainKernelAt1e12) {
  EXPECT_LE(PlainBeyondOneLevel({"i, 1e-12", "0", "1", 1e-12, 1000}, 0.0, 1.0) * 100,
            kWidth * kHeight);
  PlainBeyondOneLevel({"seahorse, 1e-12", "-0.7436438870371589", "0.1318259042053123", 1e-12, 4000},
                      -0.7436438870371589, 0.1318259042053123);
}

}  // namespace
