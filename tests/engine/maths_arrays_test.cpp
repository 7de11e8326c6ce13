/*
 * Checks that the array maths functions give the exact bits of the scalar ones. Each available
 * kernel mode is switched on for a scope, inputs are drawn per length, and the outputs are
 * compared with a scalar call on the same element. A second test lets the output overwrite its own
 * input. The seed is fixed, so a failure can be repeated.
 */
#include "engine/maths_arrays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/kernel_mode.h"
#include "maths/lane_maths.h"

namespace {

template <class T>
bool SameBits(T a, T b) {
  // Comparing bytes rather than values tells 0.0 from -0.0 and lets a NaN match itself.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class KernelModeScope {
 public:
  // The old mode is read before the new one is set, and the destructor restores it even when a
  // failed ASSERT leaves the test early.
  explicit KernelModeScope(KernelMode mode) : saved_(RequestedKernelMode()) { SetKernelMode(mode); }
  ~KernelModeScope() { SetKernelMode(saved_); }

 private:
  KernelMode saved_;
};

// Every mode, every length around the vector widths (tails of 1..7 lanes),
// inputs with the special values mixed in: the arrays give the scalar bits.
TEST(MathsArrays, EveryKernelModeGivesTheScalarFunctionsBits) {
  const KernelMode modes[] = {KernelMode::Scalar, KernelMode::Avx2, KernelMode::Avx512};
  const int lengths[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 1000};
  std::mt19937_64 gen(21);
  std::uniform_real_distribution<double> wide(-40.0, 40.0);
  std::uniform_real_distribution<double> positive(0.0, 30.0);
  const double specials[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 5e-324, -1.0};
  for (const KernelMode mode : modes) {
    if (!KernelModeAvailable(mode)) continue;
    SCOPED_TRACE(KernelModeName(mode));
    KernelModeScope scope(mode);
    for (const int n : lengths) {
      SCOPED_TRACE(n);
      std::vector<double> x(n), y(n), out(n);
      std::vector<float> fx(n), fy(n), fout(n);
      for (int i = 0; i < n; ++i) {
        // Specials land at i = 5, 16, 27, 38, 49 and 60, which pick entries 5 down to 0, so only
        // length 1000 meets all six.
        x[i] = i % 11 == 5 ? specials[i % 6] : positive(gen);
        y[i] = wide(gen);
        fx[i] = static_cast<float>(x[i]);
        // Keeps exponents within -5 to 5: 30^5 is about 2.4e7, while 30^40 would overflow a float.
        fy[i] = static_cast<float>(y[i] / 8.0);
      }
      maths_arrays::Log(x.data(), out.data(), n);
      for (int i = 0; i < n; ++i) ASSERT_TRUE(SameBits(out[i], maths::Log(x[i]))) << i;
      maths_arrays::Atan2(y.data(), x.data(), out.data(), n);
      for (int i = 0; i < n; ++i) ASSERT_TRUE(SameBits(out[i], maths::Atan2(y[i], x[i]))) << i;
      maths_arrays::Cos(y.data(), out.data(), n);
      for (int i = 0; i < n; ++i) ASSERT_TRUE(SameBits(out[i], maths::Cos(y[i]))) << i;
      maths_arrays::Pow(x.data(), 1.7, out.data(), n);
      for (int i = 0; i < n; ++i) ASSERT_TRUE(SameBits(out[i], maths::Pow(x[i], 1.7))) << i;
      maths_arrays::LogOfFloats(fx.data(), fout.data(), n);
      for (int i = 0; i < n; ++i) ASSERT_TRUE(SameBits(fout[i], maths::Log(fx[i]))) << i;
      maths_arrays::PowOfFloats(fx.data(), fy.data(), fout.data(), n);
      for (int i = 0; i < n; ++i) ASSERT_TRUE(SameBits(fout[i], maths::Pow(fx[i], fy[i]))) << i;
    }
  }
}

// Reading and writing the same array (the smoothing takes its logarithms in place).
TEST(MathsArrays, WorkInPlace) {
  // 37 is 9 * 4 + 1 and 4 * 8 + 5, so both vector widths leave a tail.
  std::vector<double> x(37);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 20.0 + 3.0 * static_cast<double>(i);
  const std::vector<double> before = x;
  maths_arrays::Log(x.data(), x.data(), static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_TRUE(SameBits(x[i], maths::Log(before[i])));
}

}  // namespace
