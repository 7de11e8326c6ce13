// The perturbation loop in AVX2 lanes: eight points in flight in two vectors,
// each lane with its own place on the reference (loaded lane by lane),
// refilled with the next point when its orbit ends. Every lane takes the
// scalar loop's operations in its order, so the results are the same bits.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/escape_lanes.h"
#include "engine/perturbation.h"
#include "engine/perturbation_scaled.h"
#include "engine/perturbation_step.h"

#if KIV_SIMD_KERNELS
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace perturbation::wide {

namespace {

// Calls f(std::integral_constant<int, 0>) ... f(<N - 1>): every vector index
// is a compile-time constant, so the vector arrays live in registers.
template <int N, class F>
[[gnu::always_inline]] inline void Unroll(F&& f) {
  [&]<int... I>(std::integer_sequence<int, I...>) { (f(std::integral_constant<int, I>{}), ...); }
  (std::make_integer_sequence<int, N>{});
}

// U vectors of 4 lanes step together. The common step (no lane escapes,
// rebases, reaches its limit or the reference's end) runs in the vectors, as
// many steps as no lane's limit or reference end falls in, with each lane's
// place on the reference a fixed offset from one moving pointer: the loads
// never wait for a test, and no per-lane index or count is kept in the loop
// (the earlier loop's vector indices and counts, stored and reloaded every
// step, made a step cost half as much again). The rare step where some lane
// escapes or rebases runs lane by lane in the scalar loop's operations
// (perturbation_step.h) for the lanes it concerns, so the bits are the
// scalar loop's.
template <int U>
void PerturbVectors(PerturbBatchJob& job) {
  const ReferenceOrbit& orbit = *job.orbit;
  const double* zr = orbit.re.data();
  const double* zi = orbit.im.data();
  const std::size_t last = orbit.Size() - 1;
  constexpr int W = 4;
  constexpr int L = W * U;
  // Lane state in plain arrays (no stack alignment is relied on).
  double dr[L], di[L], cr[L], ci[L];
  std::size_t m[L];
  int count[L];
  int point[L];
  unsigned live = 0;  // one bit a lane
  int next = 0;
  long long rebases = 0;
  const auto fill = [&](int lane) {
    if (next < job.n) {
      point[lane] = next;
      dr[lane] = cr[lane] = job.dcRe[next];
      di[lane] = ci[lane] = job.dcIm[next];
      m[lane] = 1;
      count[lane] = 0;
      live |= 1u << lane;
      ++next;
    } else {
      // A spent lane iterates 0 from the reference's start, harmlessly.
      dr[lane] = di[lane] = cr[lane] = ci[lane] = 0.0;
      m[lane] = 0;
      count[lane] = 0;
      live &= ~(1u << lane);
    }
  };
  for (int lane = 0; lane < L; ++lane) fill(lane);
  const __m256d limit = _mm256_set1_pd(kEscapeRadiusSquared);
  const __m256d two = _mm256_set1_pd(2.0);
  while (live != 0) {
    // Steps that no lane's limit or reference end falls in. A spent lane
    // starts again at 0 each time, so it stays on the reference.
    int budget = job.maxIt;
    for (int lane = 0; lane < L; ++lane) {
      if ((live >> lane & 1) == 0) m[lane] = 0;
      if ((live >> lane & 1) != 0) budget = std::min(budget, job.maxIt - count[lane]);
      budget = std::min(budget, static_cast<int>(last - m[lane]));
    }
    __m256d vdr[U], vdi[U], vcr[U], vci[U];
    Unroll<U>([&](auto uc) {
      constexpr int u = decltype(uc)::value;
      vdr[u] = _mm256_loadu_pd(dr + u * W);
      vdi[u] = _mm256_loadu_pd(di + u * W);
      vcr[u] = _mm256_loadu_pd(cr + u * W);
      vci[u] = _mm256_loadu_pd(ci + u * W);
    });
    // Every lane moves one place a step: the lanes' places stay fixed
    // against a moving start, so a step adds to two pointers only.
    std::size_t at[L];
    for (int lane = 0; lane < L; ++lane) at[lane] = m[lane];
    const double* pr = zr;
    const double* pi = zi;
    int steps = 0;
    for (; steps < budget; ++steps, ++pr, ++pi) {
      __m256d gr[U], gi[U];
      int stop = 0;
      Unroll<U>([&](auto uc) {
        constexpr int u = decltype(uc)::value;
        const std::size_t* a = at + u * W;
        gr[u] = _mm256_set_pd(pr[a[3]], pr[a[2]], pr[a[1]], pr[a[0]]);
        gi[u] = _mm256_set_pd(pi[a[3]], pi[a[2]], pi[a[1]], pi[a[0]]);
        const __m256d xr = _mm256_add_pd(gr[u], vdr[u]);
        const __m256d xi = _mm256_add_pd(gi[u], vdi[u]);
        const __m256d mag = _mm256_add_pd(_mm256_mul_pd(xr, xr), _mm256_mul_pd(xi, xi));
        const __m256d dmag =
            _mm256_add_pd(_mm256_mul_pd(vdr[u], vdr[u]), _mm256_mul_pd(vdi[u], vdi[u]));
        // Escape or rebase: either leaves the common step.
        const __m256d odd = _mm256_or_pd(_mm256_cmp_pd(mag, limit, _CMP_GT_OQ),
                                         _mm256_cmp_pd(mag, dmag, _CMP_LT_OQ));
        stop |= _mm256_movemask_pd(odd);
      });
      if (stop != 0) break;
      Unroll<U>([&](auto uc) {
        constexpr int u = decltype(uc)::value;
        const __m256d tr = _mm256_add_pd(_mm256_mul_pd(two, gr[u]), vdr[u]);
        const __m256d ti = _mm256_add_pd(_mm256_mul_pd(two, gi[u]), vdi[u]);
        const __m256d nr = _mm256_add_pd(
            _mm256_sub_pd(_mm256_mul_pd(tr, vdr[u]), _mm256_mul_pd(ti, vdi[u])), vcr[u]);
        const __m256d ni = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(tr, vdi[u]), _mm256_mul_pd(ti, vdr[u])), vci[u]);
        vdr[u] = nr;
        vdi[u] = ni;
      });
    }
    for (int lane = 0; lane < L; ++lane) m[lane] += static_cast<std::size_t>(steps);
    Unroll<U>([&](auto uc) {
      constexpr int u = decltype(uc)::value;
      _mm256_storeu_pd(dr + u * W, vdr[u]);
      _mm256_storeu_pd(di + u * W, vdi[u]);
    });
    // The step the vectors stopped at, lane by lane for the lanes it
    // concerns; the others take it in the next run.
    for (int lane = 0; lane < L; ++lane) {
      count[lane] += steps;
      if ((live >> lane & 1) == 0) continue;
      const std::size_t at = m[lane];
      const double xr = zr[at] + dr[lane];
      const double xi = zi[at] + di[lane];
      const double mag = xr * xr + xi * xi;
      if (mag > kEscapeRadiusSquared || count[lane] >= job.maxIt) {
        const int k = point[lane];
        job.counts[k] = count[lane];
        job.zre[k] = xr;
        job.zim[k] = xi;
        fill(lane);
        continue;
      }
      if (mag < dr[lane] * dr[lane] + di[lane] * di[lane] || at == last) {
        int rebased = 0;
        RebaseAndStep(zr, zi, last, xr, xi, mag, cr[lane], ci[lane], dr[lane], di[lane], m[lane],
                      rebased);
        rebases += rebased;
        ++count[lane];
      }
    }
  }
  job.rebases = rebases;
}

}  // namespace

// Two vectors: one left the machine waiting on each step's latency, three
// spill (on this machine 2.95 s, 2.37 s and 2.68 s for the seahorse frame at
// 1e-12 unlit, limit 2877).
void PerturbAvx2(PerturbBatchJob& job) { PerturbVectors<2>(job); }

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
