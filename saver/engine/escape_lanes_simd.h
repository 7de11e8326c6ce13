// The SIMD escape loop, written once for every instruction set. Included only
// by escape_lanes_avx2.cpp and escape_lanes_avx512.cpp, after their target
// pragma and after every standard header they use (so no standard-library
// function is compiled for the wider instruction set by accident), and after
// they define their `Isa` description:
//
//   V        the vector of W doubles; arithmetic through the compiler's vector
//            operators, so the formulas of escape_maps.h apply unchanged
//   Mask     a per-lane flag set
//   Load, Store, Set1
//   Escaped(active, mod, lim)   lanes of `active` with !(mod <= lim)
//   Same(x, sx, y, sy)          lanes with x == sx and y == sy
//   Or, Any, Bits, MaskOf(bits)
//
// How it works: U vectors of W lanes iterate together, one shared iteration
// counter `iter`, each lane remembering the iteration it started at. After
// every iteration the escape test runs on all lanes; only when some lane is
// done (escaped, at its limit, or found periodic) does the loop leave its hot
// path, hand the finished lanes' results out and refill them with the next
// points. When the points run out, the live lanes are packed into fewer
// vectors. Inactive lanes keep iterating harmless values and are masked out.

#pragma once

namespace escape_lanes::simd {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// The periodicity check runs every kCheckEvery iterations against a z saved
// every kSaveEvery checks: cycles of up to kCheckEvery * kSaveEvery
// iterations are found once the orbit has entered them.
constexpr int kCheckEvery = 8;
constexpr int kSaveEvery = 64;

template <int W, int UMax>
struct LaneState {
  static constexpr int kSlots = W * UMax;
  double x[kSlots], y[kSlots], cx[kSlots], cy[kSlots], sx[kSlots], sy[kSlots];
  std::int64_t start[kSlots], savedAt[kSlots];
  int idx[kSlots];  // point index, -1 when the slot is idle
  std::int64_t iter = 0;
  std::int64_t nextCheck = kNever;
  std::int64_t checks = 0;
  int next = 0;  // next point to load
};

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class S>
inline void MakeIdle(S& st, int s) {
  st.idx[s] = -1;
  st.x[s] = st.y[s] = st.cx[s] = st.cy[s] = 0.0;
  st.sx[s] = st.sy[s] = kNaN;
  st.start[s] = st.savedAt[s] = st.iter;
}

// Loads the next point that needs iterating into slot s; returns false (and
// idles the slot) when none is left.
template <class S>
inline bool Refill(S& st, int s, const Job& job) {
  while (st.next < job.n) {
    const int p = st.next++;
    const double px = job.xs[p], py = job.ys[p];
    if (job.interior && InMainCardioidOrBulb(px, py)) {
      job.counts[p] = job.maxIt;
      job.zre[p] = kNaN;
      job.zim[p] = kNaN;
      continue;
    }
    st.idx[s] = p;
    st.x[s] = px;
    st.y[s] = py;
    st.cx[s] = job.julia ? job.cre : px;
    st.cy[s] = job.julia ? job.cim : py;
    st.sx[s] = st.sy[s] = kNaN;
    st.start[s] = st.savedAt[s] = st.iter;
    return true;
  }
  MakeIdle(st, s);
  return false;
}

template <class Isa, int Code, bool Julia, int U, class S>
void RunVectors(S& st, const Job& job) {
  using V = typename Isa::V;
  using Mask = typename Isa::Mask;
  constexpr int W = Isa::W;
  const std::int64_t maxIt = job.maxIt;
  const V lim = Isa::Set1(kEscapeRadiusSquared);
  const V jcx = Isa::Set1(job.cre);
  const V jcy = Isa::Set1(job.cim);

  V x[U], y[U], xx[U], yy[U], cx[U], cy[U];
  Mask act[U];
  auto load = [&](int u) {
    x[u] = Isa::Load(st.x + u * W);
    y[u] = Isa::Load(st.y + u * W);
    xx[u] = x[u] * x[u];
    yy[u] = y[u] * y[u];
    if constexpr (Julia) {
      cx[u] = jcx;
      cy[u] = jcy;
    } else {
      cx[u] = Isa::Load(st.cx + u * W);
      cy[u] = Isa::Load(st.cy + u * W);
    }
  };
  auto store = [&](int u) {
    Isa::Store(st.x + u * W, x[u]);
    Isa::Store(st.y + u * W, y[u]);
  };

  std::uint32_t active = 0;
  std::int64_t deadline = kNever;
  auto survey = [&] {
    active = 0;
    deadline = kNever;
    for (int s = 0; s < U * W; ++s) {
      if (st.idx[s] < 0) continue;
      active |= 1u << s;
      deadline = std::min(deadline, st.start[s] + maxIt);
    }
    for (int u = 0; u < U; ++u) act[u] = Isa::MaskOf((active >> (u * W)) & ((1u << W) - 1));
  };

#pragma GCC unroll 4
  for (int u = 0; u < U; ++u) load(u);
  survey();
  std::int64_t iter = st.iter;

  for (;;) {
    const std::int64_t nextEvent = std::min(deadline, st.nextCheck);
    Mask esc[U];
    for (;;) {
#pragma GCC unroll 4
      for (int u = 0; u < U; ++u) esc[u] = Isa::Escaped(act[u], xx[u] + yy[u], lim);
      Mask any = esc[0];
#pragma GCC unroll 4
      for (int u = 1; u < U; ++u) any = Isa::Or(any, esc[u]);
      if (Isa::Any(any) || iter == nextEvent) break;
#pragma GCC unroll 4
      for (int u = 0; u < U; ++u) {
        escape_maps::Apply<Code>(x[u], y[u], xx[u], yy[u], cx[u], cy[u]);
        xx[u] = x[u] * x[u];
        yy[u] = y[u] * y[u];
      }
      ++iter;
    }
    st.iter = iter;

    // Which lanes are done, and how.
    std::uint32_t escaped = 0;
    for (int u = 0; u < U; ++u) escaped |= Isa::Bits(esc[u]) << (u * W);
    std::uint32_t periodic = 0;
    bool save = false;
    if (iter == st.nextCheck) {
      for (int u = 0; u < U; ++u) {
        periodic |= Isa::Bits(Isa::Same(x[u], Isa::Load(st.sx + u * W), y[u],
                                        Isa::Load(st.sy + u * W)))
                    << (u * W);
      }
      periodic &= active & ~escaped;
      st.nextCheck += kCheckEvery;
      save = (++st.checks % kSaveEvery) == 0;
    }
    std::uint32_t limited = 0;
    if (iter >= deadline) {
      for (int s = 0; s < U * W; ++s) {
        if (((active >> s) & 1u) && iter - st.start[s] >= maxIt) limited |= 1u << s;
      }
    }
    const std::uint32_t done = escaped | periodic | limited;

    for (int u = 0; u < U; ++u) {
      const std::uint32_t laneBits = (done >> (u * W)) & ((1u << W) - 1);
      if (laneBits == 0 && !save) continue;
      store(u);
      if (laneBits != 0) {
        for (int l = 0; l < W; ++l) {
          if (((laneBits >> l) & 1u) == 0) continue;
          const int s = u * W + l;
          const int p = st.idx[s];
          double zx = st.x[s], zy = st.y[s];
          int count;
          if ((periodic >> s) & 1u) {
            count = FinishPeriodicOrbit(job.code, zx, zy, st.cx[s], st.cy[s], iter - st.start[s],
                                        iter - st.savedAt[s], job.maxIt);
          } else {
            count = static_cast<int>(iter - st.start[s]);
          }
          job.counts[p] = count;
          job.zre[p] = zx;
          job.zim[p] = zy;
          Refill(st, s, job);
        }
      }
      if (save) {
        for (int l = 0; l < W; ++l) {
          const int s = u * W + l;
          st.sx[s] = st.x[s];
          st.sy[s] = st.y[s];
          st.savedAt[s] = iter;
        }
      }
      load(u);
    }
    survey();
    if (st.next >= job.n) {
      const int live = std::popcount(active);
      if (live == 0 || (U > 1 && live <= (U - 1) * W)) {
        for (int u = 0; u < U; ++u) store(u);
        return;
      }
    }
  }
}

template <class Isa, int UMax, int Code, bool Julia>
void RunPoints(const Job& job) {
  constexpr int W = Isa::W;
  using S = LaneState<W, UMax>;
  S st;
  st.nextCheck = job.periodicity ? kCheckEvery : kNever;
  for (int s = 0; s < S::kSlots; ++s) Refill(st, s, job);
  int u = UMax;
  for (;;) {
    switch (u) {
      case 1: RunVectors<Isa, Code, Julia, 1>(st, job); break;
      case 2: RunVectors<Isa, Code, Julia, 2>(st, job); break;
      case 3:
        if constexpr (UMax >= 3) RunVectors<Isa, Code, Julia, 3>(st, job);
        break;
      default:
        if constexpr (UMax >= 4) RunVectors<Isa, Code, Julia, 4>(st, job);
        break;
    }
    // Pack the live slots to the front and continue with as few vectors as
    // hold them.
    int live = 0;
    for (int s = 0; s < u * W; ++s) {
      if (st.idx[s] < 0) continue;
      if (s != live) {
        st.idx[live] = st.idx[s];
        st.x[live] = st.x[s];
        st.y[live] = st.y[s];
        st.cx[live] = st.cx[s];
        st.cy[live] = st.cy[s];
        st.sx[live] = st.sx[s];
        st.sy[live] = st.sy[s];
        st.start[live] = st.start[s];
        st.savedAt[live] = st.savedAt[s];
      }
      ++live;
    }
    if (live == 0) return;
    for (int s = live; s < u * W; ++s) MakeIdle(st, s);
    u = (live + W - 1) / W;
  }
}

template <class Isa, int UMax>
void Run(const Job& job) {
  if (job.n <= 0) return;
  const bool julia = job.julia;
  switch (job.code) {
#define KIV_CODE_CASE(c)                                 \
  case c:                                                \
    if (julia)                                           \
      RunPoints<Isa, UMax, c, true>(job);                \
    else                                                 \
      RunPoints<Isa, UMax, c, false>(job);               \
    break;
    KIV_CODE_CASE(1)
    KIV_CODE_CASE(2)
    KIV_CODE_CASE(3)
    KIV_CODE_CASE(4)
    KIV_CODE_CASE(5)
    KIV_CODE_CASE(6)
    KIV_CODE_CASE(7)
#undef KIV_CODE_CASE
    default:
      if (julia)
        RunPoints<Isa, UMax, 0, true>(job);
      else
        RunPoints<Isa, UMax, 0, false>(job);
      break;
  }
}

}  // namespace escape_lanes::simd
