// AVX2 escape loop: 3 vectors of 4 doubles in flight (16 registers hold the
// state of three; a fourth would spill).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "engine/escape_evaluator.h"
#include "engine/escape_lanes.h"
#include "engine/escape_maps.h"
#include "engine/interior_shortcut.h"

#if KIV_SIMD_KERNELS
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

struct Avx2 {
  using V = __m256d;
  using Mask = __m256d;
  static constexpr int W = 4;
  static V Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
  static V Set1(double d) { return _mm256_set1_pd(d); }
  // The unordered "not less or equal" is also true for NaN, so an orbit whose modulus overflowed
  // into NaN stops here just as the scalar loop's <= test ends it. The AND keeps idle lanes out.
  static Mask Escaped(Mask active, V mod, V lim) {
    return _mm256_and_pd(active, _mm256_cmp_pd(mod, lim, _CMP_NLE_UQ));
  }
  // The ordered compare is false for NaN, so a lane whose saved z is still NaN cannot match.
  static Mask Same(V x, V sx, V y, V sy) {
    return _mm256_and_pd(_mm256_cmp_pd(x, sx, _CMP_EQ_OQ), _mm256_cmp_pd(y, sy, _CMP_EQ_OQ));
  }
  static Mask Or(Mask a, Mask b) { return _mm256_or_pd(a, b); }
  static bool Any(Mask m) { return _mm256_movemask_pd(m) != 0; }
  static std::uint32_t Bits(Mask m) { return static_cast<std::uint32_t>(_mm256_movemask_pd(m)); }
  // Negating a 0 or 1 gives a lane of all zeros or all ones, and the intrinsic takes the highest
  // lane first. Bits 0b0101 set lanes 0 and 2, and Bits() returns 0b0101 again from the sign bits.
  static Mask MaskOf(std::uint32_t bits) {
    return _mm256_castsi256_pd(_mm256_set_epi64x(
        -static_cast<long long>((bits >> 3) & 1u), -static_cast<long long>((bits >> 2) & 1u),
        -static_cast<long long>((bits >> 1) & 1u), -static_cast<long long>(bits & 1u)));
  }
  static constexpr bool kVectorRefill = false;
};

}  // namespace

#include "engine/escape_lanes_simd.h"

namespace escape_lanes {
// Three vectors of four lanes keep up to 12 points in flight.
void RunAvx2(const Job& job) { simd::Run<Avx2, 3>(job); }
}  // namespace escape_lanes

#pragma GCC pop_options

namespace escape_lanes {
bool Avx2Supported() { return __builtin_cpu_supports("avx2"); }
}  // namespace escape_lanes

#else

namespace escape_lanes {
void RunAvx2(const Job& job) { RunScalar(job); }
bool Avx2Supported() { return false; }
}  // namespace escape_lanes

#endif
