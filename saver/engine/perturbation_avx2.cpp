// The perturbation loop in AVX2 lanes: four points in flight, each lane with
// its own place on the reference (loaded lane by lane), refilled with the next point
// when its orbit ends. Every lane takes the scalar loop's operations in its
// order, so the results are the same bits.
#include <cstdint>

#include "engine/escape_lanes.h"
#include "engine/perturbation.h"
#include "engine/perturbation_scaled.h"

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

// The scaled loop (perturbation_scaled.h) in the same lanes. The lane's
// state lives in its Lane between the vector runs; a lane that needs the
// wide step stops the run before stepping (the others take that iteration
// again), a lane whose delta left its form's bounds stops it after.
void PerturbScaledAvx2(PerturbBatchJob& job) {
  using perturbation::scaled::Lane;
  const ReferenceOrbit& orbit = *job.orbit;
  const double* zr = orbit.re.data();
  const double* zi = orbit.im.data();
  const std::size_t lastIndex = orbit.Size() - 1;
  const long long last = static_cast<long long>(lastIndex);
  constexpr int W = 4;
  Lane lane[W];
  long long m[W], count[W];
  int point[W];
  bool live[W];
  int next = 0;
  long long rebases = 0;
  const auto fill = [&](int l) {
    m[l] = 1;
    count[l] = 0;
    live[l] = next < job.n;
    if (live[l]) {
      point[l] = next;
      perturbation::scaled::Start(lane[l], job.dcRe[next], job.dcIm[next], job.scaleExponent);
      ++next;
    } else {
      // A spent lane stands still at the reference's start with w = 0.
      lane[l] = Lane{};
      m[l] = 0;
    }
  };
  for (int l = 0; l < W; ++l) fill(l);
  const __m256d limit = _mm256_set1_pd(kEscapeRadiusSquared);
  const __m256d small = _mm256_set1_pd(perturbation::scaled::kSmallReference2);
  const __m256d tiny = _mm256_set1_pd(perturbation::scaled::kTinyRebase2);
  const __m256d oneD = _mm256_set1_pd(1.0);
  const __m256d zero = _mm256_setzero_pd();
  const __m256i lastV = _mm256_set1_epi64x(last);
  const __m256i maxV = _mm256_set1_epi64x(job.maxIt);
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256d two = _mm256_set1_pd(2.0);
  for (;;) {
    bool anyLive = false;
    for (int l = 0; l < W; ++l) anyLive = anyLive || live[l];
    if (!anyLive) break;
    const auto gather = [&](double Lane::*field) {
      return _mm256_set_pd(lane[3].*field, lane[2].*field, lane[1].*field, lane[0].*field);
    };
    __m256d vwr = gather(&Lane::wr);
    __m256d vwi = gather(&Lane::wi);
    const __m256d unit = gather(&Lane::unit);
    const __m256d vcr = gather(&Lane::cr);
    const __m256d vci = gather(&Lane::ci);
    const __m256d low = gather(&Lane::low);
    const __m256d high = gather(&Lane::high);
    const __m256d liveV = _mm256_castsi256_pd(
        _mm256_set_epi64x(live[3] ? -1 : 0, live[2] ? -1 : 0, live[1] ? -1 : 0, live[0] ? -1 : 0));
    const __m256i liveOne = _mm256_and_si256(_mm256_castpd_si256(liveV), one);
    __m256i vm = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m));
    __m256i vcount = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(count));
    const auto store = [&]() {
      double wr[W], wi[W];
      _mm256_storeu_pd(wr, vwr);
      _mm256_storeu_pd(wi, vwi);
      for (int l = 0; l < W; ++l) {
        lane[l].wr = wr[l];
        lane[l].wi = wi[l];
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(m), vm);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(count), vcount);
    };
    for (;;) {
      __m256d gr = _mm256_i64gather_pd(zr, vm, 8);
      __m256d gi = _mm256_i64gather_pd(zi, vm, 8);
      const __m256d dr = _mm256_mul_pd(vwr, unit);
      const __m256d di = _mm256_mul_pd(vwi, unit);
      const __m256d xr = _mm256_add_pd(gr, dr);
      const __m256d xi = _mm256_add_pd(gi, di);
      const __m256d mag = _mm256_add_pd(_mm256_mul_pd(xr, xr), _mm256_mul_pd(xi, xi));
      const __m256d escaped = _mm256_cmp_pd(mag, limit, _CMP_GT_OQ);
      const __m256d spent = _mm256_castsi256_pd(
          _mm256_or_si256(_mm256_cmpgt_epi64(vcount, maxV), _mm256_cmpeq_epi64(vcount, maxV)));
      const int ended = _mm256_movemask_pd(_mm256_or_pd(escaped, spent));
      if (ended != 0) {
        double xrs[W], xis[W];
        _mm256_storeu_pd(xrs, xr);
        _mm256_storeu_pd(xis, xi);
        store();
        for (int l = 0; l < W; ++l) {
          if ((ended >> l & 1) == 0) continue;
          if (live[l]) {
            const int k = point[l];
            job.counts[k] = static_cast<int>(count[l]);
            job.zre[k] = xrs[l];
            job.zim[k] = xis[l];
          }
          fill(l);
        }
        break;
      }
      const __m256d dmag = _mm256_add_pd(_mm256_mul_pd(dr, dr), _mm256_mul_pd(di, di));
      const __m256d zmag = _mm256_add_pd(_mm256_mul_pd(gr, gr), _mm256_mul_pd(gi, gi));
      const __m256d rebase = _mm256_or_pd(_mm256_cmp_pd(mag, dmag, _CMP_LT_OQ),
                                          _mm256_castsi256_pd(_mm256_cmpeq_epi64(vm, lastV)));
      const __m256d plain = _mm256_cmp_pd(unit, oneD, _CMP_EQ_OQ);
      const __m256d plainExact =
          _mm256_and_pd(_mm256_and_pd(plain, rebase), _mm256_cmp_pd(mag, tiny, _CMP_LT_OQ));
      const __m256d scaledExact =
          _mm256_andnot_pd(plain, _mm256_or_pd(rebase, _mm256_cmp_pd(zmag, small, _CMP_LT_OQ)));
      const int wideStep =
          _mm256_movemask_pd(_mm256_and_pd(liveV, _mm256_or_pd(plainExact, scaledExact)));
      if (wideStep != 0) {
        store();
        for (int l = 0; l < W; ++l) {
          if ((wideStep >> l & 1) == 0) continue;
          std::size_t at = static_cast<std::size_t>(m[l]);
          perturbation::scaled::ExactStep(lane[l], zr, zi, lastIndex, at, rebases);
          m[l] = static_cast<long long>(at);
          ++count[l];
        }
        break;
      }
      // A plain delta rebases as in the unscaled loop: d = x, Z_0 = 0.
      __m256d sr = dr, si = di;
      const __m256d rebased = _mm256_and_pd(rebase, liveV);
      const int rebasedMask = _mm256_movemask_pd(rebased);
      if (rebasedMask != 0) {
        vwr = _mm256_blendv_pd(vwr, xr, rebased);
        vwi = _mm256_blendv_pd(vwi, xi, rebased);
        sr = _mm256_blendv_pd(sr, xr, rebased);
        si = _mm256_blendv_pd(si, xi, rebased);
        vm = _mm256_andnot_si256(_mm256_castpd_si256(rebased), vm);
        gr = _mm256_andnot_pd(rebased, gr);
        gi = _mm256_andnot_pd(rebased, gi);
        for (int l = 0; l < W; ++l) rebases += rebasedMask >> l & 1;
      }
      const __m256d tr = _mm256_add_pd(_mm256_mul_pd(two, gr), sr);
      const __m256d ti = _mm256_add_pd(_mm256_mul_pd(two, gi), si);
      const __m256d nr =
          _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(tr, vwr), _mm256_mul_pd(ti, vwi)), vcr);
      const __m256d ni =
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(tr, vwi), _mm256_mul_pd(ti, vwr)), vci);
      vwr = nr;
      vwi = ni;
      vm = _mm256_add_epi64(vm, liveOne);
      vcount = _mm256_add_epi64(vcount, liveOne);
      const __m256d wmag = _mm256_add_pd(_mm256_mul_pd(nr, nr), _mm256_mul_pd(ni, ni));
      const __m256d nonZero =
          _mm256_or_pd(_mm256_cmp_pd(nr, zero, _CMP_NEQ_UQ), _mm256_cmp_pd(ni, zero, _CMP_NEQ_UQ));
      const __m256d out = _mm256_and_pd(
          liveV, _mm256_or_pd(_mm256_cmp_pd(wmag, high, _CMP_GT_OQ),
                              _mm256_and_pd(_mm256_cmp_pd(wmag, low, _CMP_LT_OQ), nonZero)));
      const int rescale = _mm256_movemask_pd(out);
      if (rescale != 0) {
        store();
        for (int l = 0; l < W; ++l) {
          if ((rescale >> l & 1) != 0) perturbation::scaled::Rescale(lane[l]);
        }
        break;
      }
    }
  }
  job.rebases = rebases;
}

}  // namespace perturbation::wide

#pragma GCC pop_options

#else

namespace perturbation::wide {
void PerturbAvx2(PerturbBatchJob& job) { (void)job; }
void PerturbScaledAvx2(PerturbBatchJob& job) { (void)job; }
}  // namespace perturbation::wide

#endif
