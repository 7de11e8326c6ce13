// The perturbation loop in AVX2 lanes: four points in flight, each lane with
// its own place on the reference (loaded lane by lane), refilled with the next point
// when its orbit ends. Every lane takes the scalar loop's operations in its
// order, so the results are the same bits.
#include <cstdint>

#include "engine/escape_lanes.h"
#include "engine/perturbation.h"

#if KIV_SIMD_KERNELS
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace perturbation::wide {

void PerturbAvx2(PerturbBatchJob& job) {
  const ReferenceOrbit& orbit = *job.orbit;
  const double* zr = orbit.re.data();
  const double* zi = orbit.im.data();
  const long long last = static_cast<long long>(orbit.Size()) - 1;
  constexpr int W = 4;
  // Lane state in plain arrays (no stack alignment is relied on).
  double dr[W], di[W], cr[W], ci[W];
  long long m[W], count[W];
  int point[W];
  bool live[W];
  int next = 0;
  long long rebases = 0;
  const auto fill = [&](int lane) {
    if (next < job.n) {
      point[lane] = next;
      dr[lane] = cr[lane] = job.dcRe[next];
      di[lane] = ci[lane] = job.dcIm[next];
      m[lane] = 1;
      count[lane] = 0;
      live[lane] = true;
      ++next;
    } else {
      // A spent lane iterates 0 at the reference's start, harmlessly.
      dr[lane] = di[lane] = cr[lane] = ci[lane] = 0.0;
      m[lane] = 0;
      count[lane] = 0;
      live[lane] = false;
    }
  };
  for (int lane = 0; lane < W; ++lane) fill(lane);
  const __m256d limit = _mm256_set1_pd(kEscapeRadiusSquared);
  const __m256i lastV = _mm256_set1_epi64x(last);
  const __m256i maxV = _mm256_set1_epi64x(job.maxIt);
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256d two = _mm256_set1_pd(2.0);
  for (;;) {
    bool anyLive = false;
    for (int lane = 0; lane < W; ++lane) anyLive = anyLive || live[lane];
    if (!anyLive) break;
    __m256d vdr = _mm256_loadu_pd(dr);
    __m256d vdi = _mm256_loadu_pd(di);
    const __m256d vcr = _mm256_loadu_pd(cr);
    const __m256d vci = _mm256_loadu_pd(ci);
    __m256i vm = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m));
    __m256i vcount = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(count));
    // Steps until some lane's orbit ends; then that lane is written out and
    // refilled, and the vectors are taken up again from the arrays.
    for (;;) {
      // Each lane's Z by four plain loads: on this AMD machine two gathers
      // a step made the frame about 1.3 times as long.
      alignas(32) long long at[W];
      _mm256_store_si256(reinterpret_cast<__m256i*>(at), vm);
      __m256d gr = _mm256_set_pd(zr[at[3]], zr[at[2]], zr[at[1]], zr[at[0]]);
      __m256d gi = _mm256_set_pd(zi[at[3]], zi[at[2]], zi[at[1]], zi[at[0]]);
      const __m256d xr = _mm256_add_pd(gr, vdr);
      const __m256d xi = _mm256_add_pd(gi, vdi);
      const __m256d mag = _mm256_add_pd(_mm256_mul_pd(xr, xr), _mm256_mul_pd(xi, xi));
      const __m256d escaped = _mm256_cmp_pd(mag, limit, _CMP_GT_OQ);
      const __m256d spent = _mm256_castsi256_pd(
          _mm256_or_si256(_mm256_cmpgt_epi64(vcount, maxV), _mm256_cmpeq_epi64(vcount, maxV)));
      const int ended = _mm256_movemask_pd(_mm256_or_pd(escaped, spent));
      if (ended != 0) {
        double xrs[W], xis[W];
        _mm256_storeu_pd(xrs, xr);
        _mm256_storeu_pd(xis, xi);
        _mm256_storeu_pd(dr, vdr);
        _mm256_storeu_pd(di, vdi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m), vm);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(count), vcount);
        for (int lane = 0; lane < W; ++lane) {
          if ((ended >> lane & 1) == 0) continue;
          if (live[lane]) {
            const int k = point[lane];
            job.counts[k] = static_cast<int>(count[lane]);
            job.zre[k] = xrs[lane];
            job.zim[k] = xis[lane];
          }
          fill(lane);
        }
        break;
      }
      const __m256d dmag = _mm256_add_pd(_mm256_mul_pd(vdr, vdr), _mm256_mul_pd(vdi, vdi));
      const __m256d rebase = _mm256_or_pd(_mm256_cmp_pd(mag, dmag, _CMP_LT_OQ),
                                          _mm256_castsi256_pd(_mm256_cmpeq_epi64(vm, lastV)));
      const int rebased = _mm256_movemask_pd(rebase);
      if (rebased != 0) {
        vdr = _mm256_blendv_pd(vdr, xr, rebase);
        vdi = _mm256_blendv_pd(vdi, xi, rebase);
        vm = _mm256_andnot_si256(_mm256_castpd_si256(rebase), vm);
        // A rebased lane stands at the reference's start, Z_0 = 0.
        gr = _mm256_andnot_pd(rebase, gr);
        gi = _mm256_andnot_pd(rebase, gi);
        for (int lane = 0; lane < W; ++lane) rebases += (rebased >> lane & 1) && live[lane];
      }
      const __m256d tr = _mm256_add_pd(_mm256_mul_pd(two, gr), vdr);
      const __m256d ti = _mm256_add_pd(_mm256_mul_pd(two, gi), vdi);
      const __m256d nr =
          _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(tr, vdr), _mm256_mul_pd(ti, vdi)), vcr);
      const __m256d ni =
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(tr, vdi), _mm256_mul_pd(ti, vdr)), vci);
      vdr = nr;
      vdi = ni;
      vm = _mm256_add_epi64(vm, one);
      vcount = _mm256_add_epi64(vcount, one);
    }
  }
  job.rebases = rebases;
}

}  // namespace perturbation::wide

#pragma GCC pop_options

#else

namespace perturbation::wide {
void PerturbAvx2(PerturbBatchJob& job) { (void)job; }
}  // namespace perturbation::wide

#endif
