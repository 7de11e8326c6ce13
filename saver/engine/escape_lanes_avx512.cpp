// AVX-512 escape loop: 4 vectors of 8 doubles in flight.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "engine/escape_evaluator.h"
#include "engine/escape_lanes.h"
#include "engine/escape_maps.h"
#include "engine/interior_shortcut.h"

#if KIV_SIMD_KERNELS
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq")

namespace {

struct Avx512 {
  using V = __m512d;
  using Mask = __mmask8;
  static constexpr int W = 8;
  static V Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
  static V Set1(double d) { return _mm512_set1_pd(d); }
  static Mask Escaped(Mask active, V mod, V lim) {
    return _mm512_mask_cmp_pd_mask(active, mod, lim, _CMP_NLE_UQ);
  }
  static Mask Same(V x, V sx, V y, V sy) {
    return _mm512_mask_cmp_pd_mask(_mm512_cmp_pd_mask(x, sx, _CMP_EQ_OQ), y, sy, _CMP_EQ_OQ);
  }
  static Mask Or(Mask a, Mask b) { return static_cast<Mask>(a | b); }
  static bool Any(Mask m) { return m != 0; }
  static std::uint32_t Bits(Mask m) { return m; }
  static Mask MaskOf(std::uint32_t bits) { return static_cast<Mask>(bits); }
};

}  // namespace

#include "engine/escape_lanes_simd.h"

namespace escape_lanes {
void RunAvx512(const Job& job) { simd::Run<Avx512, 4>(job); }
}  // namespace escape_lanes

#pragma GCC pop_options

namespace escape_lanes {
bool Avx512Supported() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}
}  // namespace escape_lanes

#else

namespace escape_lanes {
void RunAvx512(const Job& job) { RunScalar(job); }
bool Avx512Supported() { return false; }
}  // namespace escape_lanes

#endif
