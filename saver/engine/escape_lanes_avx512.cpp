// AVX-512 escape loop: 4 vectors of 8 doubles in flight.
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
#pragma GCC target("avx512f,avx512dq")

namespace {

struct Avx512 {
  using V = __m512d;
  using Mask = __mmask8;
  static constexpr int W = 8;
  static V Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
  static V Set1(double d) { return _mm512_set1_pd(d); }
  // Compares only the lanes of active; as in the scalar loop, a NaN modulus ends the orbit because
  // it is not <= lim.
  static Mask Escaped(Mask active, V mod, V lim) {
    return _mm512_mask_cmp_pd_mask(active, mod, lim, _CMP_NLE_UQ);
  }
  // The x comparison is the mask of the y comparison, so a lane is reported only when both are
  // equal.
  static Mask Same(V x, V sx, V y, V sy) {
    return _mm512_mask_cmp_pd_mask(_mm512_cmp_pd_mask(x, sx, _CMP_EQ_OQ), y, sy, _CMP_EQ_OQ);
  }
  static Mask Or(Mask a, Mask b) { return static_cast<Mask>(a | b); }
  static bool Any(Mask m) { return m != 0; }
  static std::uint32_t Bits(Mask m) { return m; }
  static Mask MaskOf(std::uint32_t bits) { return static_cast<Mask>(bits); }

  static constexpr bool kVectorRefill = true;
  // counts[idx] = iter - start, zre[idx] = x, zim[idx] = y for the lanes of m.
  static void HandOut(const escape_lanes::Job& job, const std::int64_t* idx,
                      const std::int64_t* start, std::int64_t iter, std::uint32_t m, V x, V y) {
    // The mask also protects memory: an idle lane holds index -1, and an unmasked scatter would
    // write in front of the arrays.
    const Mask k = static_cast<Mask>(m);
    const __m512i index = _mm512_loadu_si512(idx);
    // A lane started at iteration 64 and finished at 100 gets count 36. For a lane found periodic,
    // RunVectors has moved start back, so the difference comes out as maxIt.
    const __m512i count = _mm512_sub_epi64(_mm512_set1_epi64(iter), _mm512_loadu_si512(start));
    _mm512_mask_i64scatter_pd(job.zre, k, index, x, 8);
    _mm512_mask_i64scatter_pd(job.zim, k, index, y, 8);
    _mm512_mask_i64scatter_epi32(job.counts, k, index, _mm512_maskz_cvtepi64_epi32(0xFF, count), 4);
  }
  // Loads points next, next + 1, ... into the lanes of fill (in lane order)
  // and idles the lanes of idle (z = 0, index -1); both start at iter.
  static void LoadNext(const escape_lanes::Job& job, int next, std::int64_t iter,
                       std::uint32_t fill, std::uint32_t idle, std::int64_t* idx,
                       std::int64_t* start, V& x, V& y) {
    const Mask kf = static_cast<Mask>(fill);
    const Mask ki = static_cast<Mask>(idle);
    // Expand-load reads consecutive points and spreads them over the set lanes: next = 10 and fill
    // = 0b00100110 put points 10, 11, 12 into lanes 1, 2, 5. Fill must not have more bits than
    // points remain, which RunVectors ensures by trimming it.
    x = _mm512_mask_expandloadu_pd(x, kf, job.xs + next);
    y = _mm512_mask_expandloadu_pd(y, kf, job.ys + next);
    // Outside Julia mode the caller then copies x and y into c, so an idle lane has z = c = 0 and
    // stays at zero.
    x = _mm512_mask_mov_pd(x, ki, _mm512_setzero_pd());
    y = _mm512_mask_mov_pd(y, ki, _mm512_setzero_pd());
    const __m512i order =
        _mm512_add_epi64(_mm512_set1_epi64(next), _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
    // Expands with the same mask as the coordinates, so each lane's index names the point it
    // received.
    __m512i index = _mm512_mask_expand_epi64(_mm512_loadu_si512(idx), kf, order);
    index = _mm512_mask_mov_epi64(index, ki, _mm512_set1_epi64(-1));
    _mm512_storeu_si512(idx, index);
    _mm512_storeu_si512(
        start, _mm512_mask_mov_epi64(_mm512_loadu_si512(start), static_cast<Mask>(fill | idle),
                                     _mm512_set1_epi64(iter)));
  }
  static V Blend(V a, V b, std::uint32_t m) {
    return _mm512_mask_mov_pd(a, static_cast<Mask>(m), b);
  }
  // NaN equals nothing, so a refilled lane cannot match the z saved by its previous orbit. This is
  // also why savedAt may stay stale until the next save, which sets both again.
  static void Poison(double* sx, double* sy, std::uint32_t m) {
    const V nan = _mm512_set1_pd(std::numeric_limits<double>::quiet_NaN());
    _mm512_mask_storeu_pd(sx, static_cast<Mask>(m), nan);
    _mm512_mask_storeu_pd(sy, static_cast<Mask>(m), nan);
  }
};

}  // namespace

#include "engine/escape_lanes_simd.h"

namespace escape_lanes {
// Four vectors of eight make 32 lanes, exactly the width of the 32-bit lane masks in RunVectors;
// more vectors would need wider masks.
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
