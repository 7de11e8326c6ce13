/*
 * Checks that the batch kernels reproduce the one-point functions bit for bit in each kernel mode
 * the CPU offers. MakePoints builds the inputs, IterateEscape and EvaluatePoint supply the wanted
 * values, and the batch call is then repeated under each mode and compared entry by entry. The
 * mode and the shortcut switch are process-wide, so a test that changes them first creates a
 * ModeGuard. The last two tests cover the geometry behind the interior shortcut: the point test is
 * held against the iteration loop, and the box test against the point test.
 */
#include "engine/escape_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/escape_evaluator.h"
#include "engine/escaped_shade.h"
#include "engine/interior_shortcut.h"
#include "engine/kernel_mode.h"
#include "engine/point_evaluation.h"
#include "engine/surface_shading.h"

namespace {

// Sanitizer builds run the same cases on fewer points.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kScale = 16;
#else
// Divides the point counts, and in one test the iteration limit. The division is on integers, so a
// small count can shrink to almost nothing: at 16, 40 random points become 2.
constexpr int kScale = 1;
#endif

// One way to run a map: julia is passed to the kernels, while cre and cim go to the
// EscapeEvaluator constructor as the Julia constant.
struct Form {
  bool julia;
  double cre, cim;
};

// Restores the process-wide kernel settings when a test ends.
struct ModeGuard {
  // Runs on every way out of a test, including the early return of a failed ASSERT. It sets fixed
  // values rather than those found at the start, so guards must not be nested around a mode that
  // is still wanted.
  ~ModeGuard() {
    SetKernelMode(KernelMode::Auto);
    SetKernelShortcuts(true);
  }
};

// Scalar needs no check and comes first. The others are asked for beforehand because forcing a
// mode the CPU lacks resolves to another one, which would test that kernel twice and report it
// under the wrong name.
std::vector<KernelMode> AvailableModes() {
  std::vector<KernelMode> modes{KernelMode::Scalar};
  if (KernelModeAvailable(KernelMode::Avx2)) modes.push_back(KernelMode::Avx2);
  if (KernelModeAvailable(KernelMode::Avx512)) modes.push_back(KernelMode::Avx512);
  return modes;
}

// Comparing with == would accept 0.0 for -0.0 and reject a NaN that matches exactly; comparing the
// bit patterns does neither.
bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Coordinates are kept in two parallel vectors because the batch functions take separate x and y
// arrays. Adding through Add keeps both the same length.
struct PointSet {
  std::vector<double> xs, ys;
  void Add(double x, double y) {
    xs.push_back(x);
    ys.push_back(y);
  }
  int size() const { return static_cast<int>(xs.size()); }
};

// Random points over the map's set, pairs of neighbouring doubles on either
// side of a count step (found by bisection), and hand-picked edge cases.
PointSet MakePoints(const EscapeEvaluator& ev, int code, const Form& form, int maxIt, int random,
                    int boundary, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  // For degree two the set in the c plane reaches out to -2, so 2.1 covers it. For degree three it
  // stays within the square root of 2, about 1.41, and for higher degrees it is smaller still, so
  // 1.6 is enough.
  const double r = code == 0 || code == 100 ? 2.1 : 1.6;
  std::uniform_real_distribution<double> u(-r, r);
  PointSet p;
  for (int i = 0; i < random; ++i) p.Add(u(rng), u(rng));
  // Count steps below 300 are count steps at any higher limit too, and much
  // cheaper to find.
  const int stepLimit = std::min(maxIt, 300);
  int found = 0;
  // The cap on tries ends the search when differing counts are rare or absent. With code 0 and a
  // limit of 1, every random start lies inside radius 20 and counts 1, so no pair is ever found
  // and only the random and hand-picked points remain.
  for (int tries = 0; found < boundary && tries < boundary * 20; ++tries) {
    double ax = u(rng), ay = u(rng), bx = u(rng), by = u(rng);
    int ca = IterateEscape(ev, ax, ay, stepLimit, code, form.julia);
    int cb = IterateEscape(ev, bx, by, stepLimit, code, form.julia);
    if (ca == cb) continue;
    // Throughout the bisection the a end has count ca and the b end has some other count. A
    // midpoint with a third count replaces b, so the pair still straddles a step, though perhaps
    // not the one it began with.
    for (int k = 0; k < 64; ++k) {
      const double mx = ax + (bx - ax) / 2, my = ay + (by - ay) / 2;
      // Once the midpoint rounds onto one end in both coordinates, no double is left between the
      // two and further halving would change nothing. Both coordinates must match the same end, so
      // the search goes on while either can still move.
      if ((mx == ax && my == ay) || (mx == bx && my == by)) break;
      const int cm = IterateEscape(ev, mx, my, stepLimit, code, form.julia);
      if (cm == ca) {
        ax = mx, ay = my;
      } else {
        bx = mx, by = my, cb = cm;
      }
    }
    p.Add(ax, ay);
    p.Add(bx, by);
    ++found;
  }
  // (20, 0), (0, -20) and (12, 16) have |z|^2 of exactly 400, where the strict escape test has not
  // yet fired, and (30, 1) starts outside. -0.75, 0.25 and -1.25 are border points of the main
  // cardioid and its bulb on the real axis, and 0.2500000000000001 is just past the cusp. Squaring
  // 1e300 overflows, while the pair with -1e-310 is subnormal.
  const double edges[][2] = {{0, 0},
                             {2, 0},
                             {-2, 0},
                             {20, 0},
                             {0, -20},
                             {12, 16},
                             {30, 1},
                             {-0.75, 0},
                             {0.25, 0},
                             {-1, 0},
                             {1e300, 1e300},
                             {-1e-310, 3e-320},
                             {0.2500000000000001, 0},
                             {-1.25, 0}};
  for (const auto& e : edges) p.Add(e[0], e[1]);
  return p;
}

// The first form iterates over the c plane, the others fix a Julia constant. For z^2 + c the
// constant 0.5 lies beyond the set's tip at 1/4, so even the orbit of zero escapes there.
const Form kForms[] = {{false, 0, 0}, {true, -0.4, 0.6}, {true, 0.285, 0.01}, {true, 0.5, 0}};

// Runs IterateEscapeBatch in every mode, with and without the shortcuts, and
// compares every output with IterateEscape point by point.
void CompareBatchWithReference(int code, const Form& form, int maxIt, int random, int boundary,
                               std::uint64_t seed) {
  EscapeEvaluator ev(form.cre, form.cim);
  const PointSet p = MakePoints(ev, code, form, maxIt, random, boundary, seed);
  const int n = p.size();
  std::vector<int> wantCount(n);
  std::vector<double> wantFrac(n), wantRe(n), wantIm(n);
  // The wanted values are computed once, before any mode is forced, and serve every combination
  // below.
  for (int i = 0; i < n; ++i) {
    wantCount[i] = IterateEscape(ev, p.xs[i], p.ys[i], maxIt, code, form.julia, &wantFrac[i],
                                 &wantRe[i], &wantIm[i]);
  }
  ModeGuard guard;
  for (KernelMode mode : AvailableModes()) {
    for (bool shortcuts : {false, true}) {
      // The scalar mode without shortcuts is the reference loop itself.
      if (mode == KernelMode::Scalar && !shortcuts) continue;
      SetKernelMode(mode);
      SetKernelShortcuts(shortcuts);
      // No count is negative, so an entry the batch leaves unwritten keeps its -7 and shows up as
      // a mismatch.
      std::vector<int> count(n, -7);
      std::vector<double> frac(n, -7), re(n, -7), im(n, -7);
      IterateEscapeBatch(ev, p.xs.data(), p.ys.data(), n, maxIt, code, form.julia, count.data(),
                         frac.data(), re.data(), im.data());
      int bad = 0;
      // The tally of bad points is shared with the second comparison below: three mismatches here
      // leave room for two more there, so one combination reports at most five.
      for (int i = 0; i < n && bad < 5; ++i) {
        if (count[i] != wantCount[i] || !SameBits(frac[i], wantFrac[i]) ||
            !SameBits(re[i], wantRe[i]) || !SameBits(im[i], wantIm[i])) {
          ++bad;
          ADD_FAILURE() << KernelModeName(mode) << " shortcuts " << shortcuts << " code " << code
                        << " julia " << form.julia << " limit " << maxIt << " point (" << p.xs[i]
                        << ", " << p.ys[i] << "): count " << count[i] << " want " << wantCount[i]
                        << ", frac " << frac[i] << " want " << wantFrac[i] << ", z (" << re[i]
                        << ", " << im[i] << ") want (" << wantRe[i] << ", " << wantIm[i] << ")";
        }
      }
      // Without z outputs the interior shortcut may run; counts and fracs stay.
      std::vector<int> count2(n, -7);
      std::vector<double> frac2(n, -7);
      IterateEscapeBatch(ev, p.xs.data(), p.ys.data(), n, maxIt, code, form.julia, count2.data(),
                         frac2.data(), nullptr, nullptr);
      for (int i = 0; i < n && bad < 5; ++i) {
        if (count2[i] != wantCount[i] || !SameBits(frac2[i], wantFrac[i])) {
          ++bad;
          ADD_FAILURE() << KernelModeName(mode) << " (no z) code " << code << " point (" << p.xs[i]
                        << ", " << p.ys[i] << "): count " << count2[i] << " want " << wantCount[i];
        }
      }
      // Stops at the first combination that fails, so later modes are not run; the guard still
      // restores the settings.
      if (bad) return;
    }
  }
}

TEST(IterateEscapeBatch, EveryModeMatchesTheScalarKernelAtLowAndMediumLimits) {
  // Each combination gets its own seed, so its points differ from the others' but repeat from run
  // to run. This test uses 1 to 252, and the high-limit test starts at 1000, so the two share
  // none.
  std::uint64_t seed = 1;
  for (int maxIt : {1, 2, 3, 10, 64, 256, 1000}) {
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 100}) {
      for (const Form& form : kForms) {
        CompareBatchWithReference(code, form, maxIt, 8000 / kScale, 400 / kScale, seed++);
        // ADD_FAILURE does not stop the test, and the helper's return only leaves the helper.
        // Without this check every remaining combination would still run.
        if (HasFailure()) return;
      }
    }
  }
}

TEST(IterateEscapeBatch, EveryModeMatchesTheScalarKernelAtHighLimits) {
  std::uint64_t seed = 1000;
  for (int maxIt : {5000, 100000}) {
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7}) {
      for (const Form& form : kForms) {
        const int random = maxIt > 10000 ? 40 : 400;
        // The added 1 keeps at least one boundary pair wanted however far the count is scaled
        // down; at a scale of 16, 20 / 16 + 1 gives 2.
        CompareBatchWithReference(code, form, maxIt, random / kScale, 20 / kScale + 1, seed++);
        if (HasFailure()) return;
      }
    }
  }
}

TEST(IterateEscapeBatch, BatchSizesAroundTheLaneCount) {
  ModeGuard guard;
  const EscapeEvaluator ev;
  for (KernelMode mode : AvailableModes()) {
    SetKernelMode(mode);
    // AVX2 holds four doubles and AVX-512 eight, so these sizes leave a batch empty, partly
    // filled, exactly filled, or with one point over.
    for (int n : {0, 1, 3, 4, 5, 8, 9, 31, 32, 33, 100}) {
      std::vector<double> xs(n), ys(n);
      for (int i = 0; i < n; ++i) {
        // Spreads the points from -2 towards 0.5 along y = 0.3, through quickly escaping and
        // interior points, so neighbours in a batch finish at different times. For n = 4, x is -2,
        // -1.375, -0.75 and -0.125.
        xs[i] = -2.0 + 2.5 * i / std::max(n, 1);
        ys[i] = 0.3;
      }
      // One element more than the batch is told about, to catch a vector store that runs past the
      // end. It also gives the empty batch an array with an element in it.
      std::vector<int> count(n + 1, -7);
      IterateEscapeBatch(ev, xs.data(), ys.data(), n, 500, 0, false, count.data(), nullptr, nullptr,
                         nullptr);
      for (int i = 0; i < n; ++i)
        EXPECT_EQ(count[i], IterateEscape(ev, xs[i], ys[i], 500, 0, false)) << i;
      EXPECT_EQ(count[n], -7) << "wrote past the batch";
    }
  }
}

TEST(EvaluatePointBatch, EveryModeMatchesEvaluatePoint) {
  ModeGuard guard;
  // The steps to the next column and the next row: perpendicular and equally long, as on a
  // slightly rotated pixel grid.
  const Complex2 col{0.002, 0.0005}, row{-0.0005, 0.002};
  std::uint64_t seed = 77;
  for (int code : {0, 3, 7, 100}) {
    for (const Form& form : kForms) {
      EscapeEvaluator ev(form.cre, form.cim);
      for (int maxIt : {0, 300}) {
        // A limit of 0 means 256 to the kernels. MakePoints gets the resolved number, so its
        // boundary pairs are searched under the limit that is really used, while the calls under
        // test still pass the 0.
        const int limit = maxIt == 0 ? 256 : maxIt;
        const PointSet p = MakePoints(ev, code, form, limit, 3000 / kScale, 50 / kScale, seed++);
        const int n = p.size();
        std::vector<int> wantCount(n);
        std::vector<float> wantFrac(n), wantShade(n);
        for (int i = 0; i < n; ++i) {
          wantCount[i] = EvaluatePoint(ev, p.xs[i], p.ys[i], maxIt, code, form.julia, &wantFrac[i],
                                       &wantShade[i], col, row);
        }
        for (KernelMode mode : AvailableModes()) {
          SetKernelMode(mode);
          std::vector<int> count(n);
          std::vector<float> frac(n), shade(n), shadeOnly(n);
          EvaluatePointBatch(ev, p.xs.data(), p.ys.data(), n, maxIt, code, form.julia, col, row,
                             count.data(), frac.data(), shade.data());
          // Asks for the shade alone, so the batch must manage without count and fraction arrays
          // to write to.
          EvaluatePointBatch(ev, p.xs.data(), p.ys.data(), n, maxIt, code, form.julia, col, row,
                             nullptr, nullptr, shadeOnly.data());
          for (int i = 0; i < n; ++i) {
            ASSERT_EQ(count[i], wantCount[i]) << KernelModeName(mode) << " " << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(frac[i]),
                      std::bit_cast<std::uint32_t>(wantFrac[i]));
            ASSERT_EQ(std::bit_cast<std::uint32_t>(shade[i]),
                      std::bit_cast<std::uint32_t>(wantShade[i]));
            // This evaluator has no shading bound, and the shade is then -1 for every point,
            // escaped or not.
            ASSERT_EQ(shadeOnly[i], -1.0f);
          }
        }
      }
    }
  }
}

// With the 3D light the shade needs the half-step neighbours; the batch
// evaluates them through the batch path and must still match point by point.
TEST(EvaluatePointBatch, LitShadingMatchesEvaluatePoint) {
  ModeGuard guard;
  const Complex2 col{3e-4, 1e-4}, row{-1e-4, 3e-4};
  // The evaluator keeps a plain pointer, so the SurfaceShading must outlive it; callers declare
  // the shading first. Fixing the light normaliser gives the reference and each batch run the same
  // starting point.
  auto bind = [](SurfaceShading& shading, EscapeEvaluator& ev, int code) {
    UpdateShadeContext(shading.context, TextureSettings{}, 0.2, code);
    shading.statistics.SetLightNormaliser(0.05);
    ev.shading = &shading;
  };
  for (int code : {0, 2}) {
    SurfaceShading refShading;
    EscapeEvaluator ref;
    bind(refShading, ref, code);
    // Guards the test's purpose: if the default settings stopped needing neighbours, the
    // comparisons below could pass without exercising that path.
    ASSERT_TRUE(ShadeNeedsNeighbours(ref));
    const PointSet p = MakePoints(ref, code, kForms[0], 400, 2000 / kScale, 40 / kScale, 5 + code);
    const int n = p.size();
    std::vector<int> wantCount(n);
    std::vector<float> wantFrac(n), wantShade(n);
    for (int i = 0; i < n; ++i) {
      wantCount[i] = EvaluatePoint(ref, p.xs[i], p.ys[i], 400, code, false, &wantFrac[i],
                                   &wantShade[i], col, row);
    }
    for (KernelMode mode : AvailableModes()) {
      SetKernelMode(mode);
      // Fresh for each mode, because evaluating points can change the shading's statistics and one
      // run must not influence the next.
      SurfaceShading shading;
      EscapeEvaluator ev;
      bind(shading, ev, code);
      std::vector<int> count(n);
      std::vector<float> frac(n), shade(n);
      EvaluatePointBatch(ev, p.xs.data(), p.ys.data(), n, 400, code, false, col, row, count.data(),
                         frac.data(), shade.data());
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(count[i], wantCount[i]) << KernelModeName(mode) << " " << i;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(frac[i]), std::bit_cast<std::uint32_t>(wantFrac[i]));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(shade[i]),
                  std::bit_cast<std::uint32_t>(wantShade[i]))
            << KernelModeName(mode) << " point " << p.xs[i] << ", " << p.ys[i];
      }
    }
  }
}

// The batch takes the shade's logarithms, tone curves and the dots' powers
// over whole batches, and gives every point of a flat surface one shade; each
// setting must still give the point-by-point bits.
TEST(EvaluatePointBatch, EverySurfaceSettingMatchesEvaluatePoint) {
  struct Case {
    const char* name;
    bool texture;
    bool light;
    int shape;
    float shadow;
    bool solids;
    // The contrast factor's power and bounds: a flat surface's shade
    // depends on them only where the factor is not finite.
    float contrastPow = 3.0f;
    float contrastLo = 1.0f;
    float contrastHi = 0.85f;
    // Rows are filled by position, so changing one of these means spelling out the fields before
    // it: the one-light row repeats 3, 1, 0.85, true and false just to reach the final 1.
    bool look3D = true;
    bool halfShift = false;
    int numLights = 2;
  };
  const Case cases[] = {
      {"flat, even shadow", false, false, 3, 0.5f, false},
      {"flat, shadow 0.1", false, false, 3, 0.1f, false},
      {"flat, shadow 0.73", false, false, 9, 0.73f, false},
      {"flat, negative contrast power", false, false, 3, 0.5f, false, -2.5f},
      {"flat, contrast bounds at the float limits", false, false, 3, 0.4f, false, 0.5f, -3e38f,
       3e38f},
      {"light tone without light", false, false, kShapeLightTone, 0.3f, false},
      {"dots by angle, no light", true, false, kShapeDots, 0.5f, false},
      {"dots by angle, solids", true, true, kShapeDots, 0.5f, true},
      {"sine dots", true, true, kShapeSineDots, 0.2f, false},
      {"angular waves", true, true, kShapeAngularWaves, 0.5f, false},
      {"straw branches", true, false, kShapeStrawBranches, 0.5f, false},
      {"light only", false, true, 3, 0.6f, false},
      {"light only, one light", false, true, 3, 0.6f, false, 3.0f, 1.0f, 0.85f, true, false, 1},
      {"light tone with light", false, true, kShapeLightTone, 0.3f, false},
      {"flat dots, half shift", true, true, kShapeDots, 0.5f, false, 3.0f, 1.0f, 0.85f, false,
       true},
      {"dots, half shift, one light", true, true, kShapeDots, 0.5f, false, 3.0f, 1.0f, 0.85f, true,
       true, 1},
      {"a free shape number draws nothing", true, true, 15, 0.5f, false},
      {"a negative shape number draws nothing", true, true, -4, 0.5f, true},
      {"straws, solids", true, true, kShapeStraws, 0.5f, true},
  };
  ModeGuard guard;
  const Complex2 col{3e-4, 1e-4}, row{-1e-4, 3e-4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureSettings settings;
    settings.Texture = c.texture;
    settings.Light3D = c.light;
    settings.Shape = c.shape;
    settings.Shadow = c.shadow;
    settings.Solids = c.solids;
    settings.ContrastPow = c.contrastPow;
    settings.ContrastLo = c.contrastLo;
    settings.ContrastHi = c.contrastHi;
    settings.Look3D = c.look3D;
    settings.HalfShift = c.halfShift;
    settings.NumLights = c.numLights;
    auto bind = [&settings](SurfaceShading& shading, EscapeEvaluator& ev) {
      UpdateShadeContext(shading.context, settings, 0.2, 0);
      shading.statistics.SetLightNormaliser(0.05);
      ev.shading = &shading;
    };
    SurfaceShading refShading;
    EscapeEvaluator ref;
    bind(refShading, ref);
    // The seed is the same for every case, so the settings are compared on the same random draws.
    const PointSet p = MakePoints(ref, 0, kForms[0], 400, 1000 / kScale, 40 / kScale, 11);
    const int n = p.size();
    std::vector<float> wantFrac(n), wantShade(n);
    for (int i = 0; i < n; ++i) {
      // The returned count is dropped; this test compares fraction, shade and the brightest light.
      EvaluatePoint(ref, p.xs[i], p.ys[i], 400, 0, false, &wantFrac[i], &wantShade[i], col, row);
    }
    for (KernelMode mode : AvailableModes()) {
      SCOPED_TRACE(KernelModeName(mode));
      SetKernelMode(mode);
      SurfaceShading shading;
      EscapeEvaluator ev;
      bind(shading, ev);
      std::vector<int> count(n);
      std::vector<float> frac(n), shade(n);
      EvaluatePointBatch(ev, p.xs.data(), p.ys.data(), n, 400, 0, false, col, row, count.data(),
                         frac.data(), shade.data());
      // The batch raises the frame's brightest light once; it must end where
      // raising it point by point ends.
      EXPECT_EQ(shading.statistics.MaxRawLight(), refShading.statistics.MaxRawLight());
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(frac[i]), std::bit_cast<std::uint32_t>(wantFrac[i]))
            << i;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(shade[i]),
                  std::bit_cast<std::uint32_t>(wantShade[i]))
            << i;
      }
    }
  }
}

TEST(KernelMode, ForcedModesResolveToWhatTheCpuHas) {
  ModeGuard guard;
  SetKernelMode(KernelMode::Scalar);
  EXPECT_EQ(ActiveKernelMode(), KernelMode::Scalar);
  SetKernelMode(KernelMode::Auto);
  EXPECT_NE(ActiveKernelMode(), KernelMode::Auto);
  // Auto must pick the widest kernel when the CPU has it, not merely some concrete mode.
  if (KernelModeAvailable(KernelMode::Avx512)) {
    EXPECT_EQ(ActiveKernelMode(), KernelMode::Avx512);
  }
  SetKernelMode(KernelMode::Avx2);
  // Forcing an unavailable mode is not an error: AVX2 falls back to the scalar kernel.
  EXPECT_EQ(ActiveKernelMode(),
            KernelModeAvailable(KernelMode::Avx2) ? KernelMode::Avx2 : KernelMode::Scalar);
}

// The interior shortcut may only name points that the loop never lets
// escape: sweep its whole region densely, and the band just outside it,
// against the plain loop at a high limit.
TEST(InMainCardioidOrBulb, NamesOnlyPointsThatNeverEscape) {
  const EscapeEvaluator ev;
  const int limit = 20000 / kScale;
  int named = 0;
  // Only y >= 0 is swept, since the loop body also tries -y. The cardioid rises to about 0.65 and
  // the two regions span -1.25 to 0.25 along the real axis, so the grid extends past them on each
  // side.
  for (double y = 0.0; y <= 0.7; y += 0.01) {
    for (double x = -1.3; x <= 0.3; x += 0.01) {
      if (!InMainCardioidOrBulb(x, y)) continue;
      ++named;
      ASSERT_EQ(IterateEscape(ev, x, y, limit, 0, false), limit) << x << ", " << y;
      ASSERT_EQ(IterateEscape(ev, x, -y, limit, 0, false), limit) << x << ", " << -y;
    }
  }
  // Keeps the sweep from passing because nothing was named. The upper halves of both regions cover
  // about 0.69, or some 6,900 grid points at a spacing of 0.01, so 2000 leaves ample room for a
  // cautious margin at the edges.
  EXPECT_GT(named, 2000);
  // On the real axis the cardioid reaches 1/4 and the bulb -5/4: points near
  // those ends are left to the loop.
  EXPECT_FALSE(InMainCardioidOrBulb(0.2499, 0.0));
  EXPECT_FALSE(InMainCardioidOrBulb(-1.2499, 0.0));
  EXPECT_FALSE(InMainCardioidOrBulb(0.3, 0.0));
  // The centres of the two regions must be named, so a test that always declines would fail here.
  EXPECT_TRUE(InMainCardioidOrBulb(0.0, 0.0));
  EXPECT_TRUE(InMainCardioidOrBulb(-1.0, 0.0));
}

// A box the batch test calls clear must hold no point the point test
// names: random boxes of many sizes around the two regions, each with its
// corners, edges and random points inside, and boxes that just touch them.
TEST(BoxMayMeetCardioidOrBulb, ClearBoxesHoldNoNamedPoint) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> centre(-1.6, 0.7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int clear = 0, met = 0;
  for (int box = 0; box < 20000; ++box) {
    // Draws the exponent evenly, so sides range from 1 down to 1e-12 with each power of ten
    // equally likely.
    const double side = std::pow(10.0, -12.0 * unit(random));
    const double x0 = centre(random), y0 = centre(random) * 0.5;
    const double x1 = x0 + side * unit(random), y1 = y0 + side * unit(random);
    // A "may meet" answer promises nothing and is only counted; a box is allowed to get it without
    // holding a named point. Only the clear answer is a claim, and it is checked below.
    if (BoxMayMeetCardioidOrBulb(x0, x1, y0, y1)) {
      ++met;
      continue;
    }
    ++clear;
    // Nine points: the four corners, the middles of the four edges and the centre.
    for (const double x : {x0, x1, (x0 + x1) / 2})
      for (const double y : {y0, y1, (y0 + y1) / 2})
        ASSERT_FALSE(InMainCardioidOrBulb(x, y)) << x << ", " << y;
    for (int k = 0; k < 20; ++k) {
      const double x = x0 + (x1 - x0) * unit(random), y = y0 + (y1 - y0) * unit(random);
      ASSERT_FALSE(InMainCardioidOrBulb(x, y)) << x << ", " << y;
    }
  }
  // Both answers have to occur often, or the loop above would prove little.
  EXPECT_GT(clear, 1000);
  EXPECT_GT(met, 1000);
  // Boxes reaching into either region from far outside, a box around a
  // named point, and boxes with NaN bounds all may meet them.
  EXPECT_TRUE(BoxMayMeetCardioidOrBulb(-1.0, -1.0, 0.2, 5.0));
  EXPECT_TRUE(BoxMayMeetCardioidOrBulb(0.1, 3.0, -0.1, 0.1));
  EXPECT_TRUE(BoxMayMeetCardioidOrBulb(-0.1, -0.1, 0.1, 0.1));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(BoxMayMeetCardioidOrBulb(nan, 0.0, 0.0, 0.0));
  EXPECT_TRUE(BoxMayMeetCardioidOrBulb(0.0, 0.0, 0.0, nan));
  // The box test must not simply answer true. This small box is close to both regions but outside
  // them: its left edge is 0.2563 from the bulb's centre at -1, just over the radius of 0.25.
  EXPECT_FALSE(BoxMayMeetCardioidOrBulb(-0.7437, -0.7436, 0.1318, 0.1319));
}

}  // namespace
