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
//   kVectorRefill  whether finished lanes are handed out and refilled in
//            registers (HandOut, LoadNext, Blend, Poison) instead of through
//            the slot arrays one lane at a time
//
// How it works: U vectors of W lanes iterate together, one shared iteration
// counter `iter`, each lane remembering the iteration it started at. After
// every iteration the escape test runs on all lanes; only when some lane is
// done (escaped or at its limit) or a periodicity check is due does the loop
// leave its hot path, hand the finished lanes' results out and refill them
// with the next points. When the points run out, the live lanes are packed into fewer
// vectors. Inactive lanes keep iterating harmless values and are masked out.

#pragma once

namespace escape_lanes::simd {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// The periodicity check runs every kCheckEvery iterations against a z saved
// every kSaveEvery checks, so once an orbit has entered a cycle of period p it
// is found if p divides kCheckEvery * m for some m <= kSaveEvery: every
// period up to 16, every power of two up to 1024, and so on. The checks leave
// the hot loop, so they are kept rare; the scalar loop finds any period.
// (Missing a cycle only costs time: the orbit then runs to the limit.)
constexpr int kCheckEvery = 64;
constexpr int kSaveEvery = 16;

template <int W, int UMax>
struct LaneState {
  static constexpr int kSlots = W * UMax;
  double x[kSlots], y[kSlots], cx[kSlots], cy[kSlots], sx[kSlots], sy[kSlots];
  std::int64_t start[kSlots], savedAt[kSlots];
  std::int64_t idx[kSlots];  // point index, -1 when the slot is idle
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

// Loads the next point into slot s; returns false (and idles the slot) when
// none is left.
template <class S>
inline bool Refill(S& st, int s, const Job& job) {
  if (st.next >= job.n) {
    MakeIdle(st, s);
    return false;
  }
  const int p = st.next++;
  const double px = job.xs[p], py = job.ys[p];
  st.idx[s] = p;
  st.x[s] = px;
  st.y[s] = py;
  st.cx[s] = job.julia ? job.cre : px;
  st.cy[s] = job.julia ? job.cim : py;
  st.sx[s] = st.sy[s] = kNaN;
  st.start[s] = st.savedAt[s] = st.iter;
  return true;
}

// Hands out the result of slot s (count, last z in st.x/st.y) and refills it.
template <class S>
inline void FinishSlot(S& st, int s, const Job& job) {
  const int p = static_cast<int>(st.idx[s]);
  job.counts[p] = static_cast<int>(st.iter - st.start[s]);
  job.zre[p] = st.x[s];
  job.zim[p] = st.y[s];
  Refill(st, s, job);
}

// Calls f(std::integral_constant<int, 0>) ... f(<N - 1>): every vector index
// is a compile-time constant, so the vector arrays below live in registers.
template <int N, class F>
[[gnu::always_inline]] inline void Unroll(F&& f) {
  [&]<int... I>(std::integer_sequence<int, I...>) { (f(std::integral_constant<int, I>{}), ...); }
  (std::make_integer_sequence<int, N>{});
}

template <class Isa, int Code, bool Julia, int U, class S>
void RunVectors(S& st, const Job& job) {
  using V = typename Isa::V;
  using Mask = typename Isa::Mask;
  constexpr int W = Isa::W;
  constexpr std::uint32_t kLanes = (1u << W) - 1;
  const std::int64_t maxIt = job.maxIt;
  const V lim = Isa::Set1(kEscapeRadiusSquared);

  V x[U], y[U], xx[U], yy[U], cx[U], cy[U];
  Mask act[U];
#define KIV_LOAD(u)                     \
  do {                                  \
    x[u] = Isa::Load(st.x + (u)*W);     \
    y[u] = Isa::Load(st.y + (u)*W);     \
    xx[u] = x[u] * x[u];                \
    yy[u] = y[u] * y[u];                \
    if constexpr (Julia) {              \
      cx[u] = Isa::Set1(job.cre);       \
      cy[u] = Isa::Set1(job.cim);       \
    } else {                            \
      cx[u] = Isa::Load(st.cx + (u)*W); \
      cy[u] = Isa::Load(st.cy + (u)*W); \
    }                                   \
  } while (false)
#define KIV_STORE(u)                    \
  do {                                  \
    Isa::Store(st.x + (u)*W, x[u]);     \
    Isa::Store(st.y + (u)*W, y[u]);     \
    if constexpr (!Julia) {             \
      Isa::Store(st.cx + (u)*W, cx[u]); \
      Isa::Store(st.cy + (u)*W, cy[u]); \
    }                                   \
  } while (false)

  std::uint32_t active = 0;
  for (int s = 0; s < U * W; ++s) {
    if (st.idx[s] >= 0) active |= 1u << s;
  }
  // A lower bound of the iteration at which some lane reaches the limit; it
  // is made exact again only when the loop gets there.
  auto deadlineOf = [&st, &active, maxIt] {
    std::int64_t d = kNever;
    for (int s = 0; s < U * W; ++s) {
      if ((active >> s) & 1u) d = std::min(d, st.start[s] + maxIt);
    }
    return d;
  };

  Unroll<U>([&](auto uc) {
    constexpr int u = decltype(uc)::value;
    KIV_LOAD(u);
    act[u] = Isa::MaskOf((active >> (u * W)) & kLanes);
  });
  std::int64_t deadline = deadlineOf();
  std::int64_t iter = st.iter;

  for (;;) {
    const std::int64_t nextEvent = std::min(deadline, st.nextCheck);
    Mask esc[U];
    for (;;) {
      Unroll<U>([&](auto uc) {
        constexpr int u = decltype(uc)::value;
        esc[u] = Isa::Escaped(act[u], xx[u] + yy[u], lim);
      });
      Mask any = esc[0];
      Unroll<U>([&](auto uc) {
        constexpr int u = decltype(uc)::value;
        if constexpr (u > 0) any = Isa::Or(any, esc[u]);
      });
      if (Isa::Any(any) || iter == nextEvent) break;
      Unroll<U>([&](auto uc) {
        constexpr int u = decltype(uc)::value;
        escape_maps::Apply<Code>(x[u], y[u], xx[u], yy[u], cx[u], cy[u]);
        xx[u] = x[u] * x[u];
        yy[u] = y[u] * y[u];
      });
      ++iter;
    }
    st.iter = iter;

    // Which lanes are done, and how.
    std::uint32_t escaped = 0;
    Unroll<U>([&](auto uc) {
      constexpr int u = decltype(uc)::value;
      escaped |= Isa::Bits(esc[u]) << (u * W);
    });
    bool save = false;
    if (iter == st.nextCheck) {
      std::uint32_t periodic = 0;
      Unroll<U>([&](auto uc) {
        constexpr int u = decltype(uc)::value;
        periodic |=
            Isa::Bits(Isa::Same(x[u], Isa::Load(st.sx + u * W), y[u], Isa::Load(st.sy + u * W)))
            << (u * W);
      });
      periodic &= active & ~escaped;
      st.nextCheck += kCheckEvery;
      save = (++st.checks % kSaveEvery) == 0;
      // A lane whose z equals its z of q iterations ago repeats with period
      // q and never escapes; its z after maxIt iterations is its z after
      // r = (maxIt - count) mod q more. Move its start so that it reaches
      // the limit exactly then, and let it run on in its lane.
      for (std::uint32_t bits = periodic; bits != 0; bits &= bits - 1) {
        const int s = std::countr_zero(bits);
        const std::int64_t count = iter - st.start[s];
        const std::int64_t q = iter - st.savedAt[s];
        const std::int64_t r = (maxIt - count) % q;
        st.start[s] -= (maxIt - count) - r;
        st.sx[s] = st.sy[s] = kNaN;
      }
      if (periodic != 0) deadline = deadlineOf();
    }
    std::uint32_t limited = 0;
    if (iter >= deadline) {
      for (int s = 0; s < U * W; ++s) {
        if (((active >> s) & 1u) && iter - st.start[s] >= maxIt) limited |= 1u << s;
      }
    }
    const std::uint32_t done = escaped | limited;
    if (done == 0 && !save) {
      // A periodicity check that finished nothing, or a stale deadline.
      if (iter >= deadline) deadline = deadlineOf();
      continue;
    }

    Unroll<U>([&](auto uc) {
      constexpr int u = decltype(uc)::value;
      const std::uint32_t dBits = (done >> (u * W)) & kLanes;
      if (dBits == 0) return;
      if constexpr (!Isa::kVectorRefill) {
        // Scalar hand-out and refill through the slot arrays.
        KIV_STORE(u);
        for (int l = 0; l < W; ++l) {
          if ((dBits >> l) & 1u) FinishSlot(st, u * W + l, job);
        }
        KIV_LOAD(u);
      } else {
        // Hand the finished lanes' results out and load the next points into
        // them, all in registers.
        const int avail = job.n - st.next;
        std::uint32_t fill = dBits;
        if (std::popcount(dBits) > avail) {
          fill = 0;
          std::uint32_t rest = dBits;
          for (int k = 0; k < avail; ++k) {
            fill |= rest & (~rest + 1);
            rest &= rest - 1;
          }
        }
        Isa::HandOut(job, st.idx + u * W, st.start + u * W, iter, dBits, x[u], y[u]);
        Isa::LoadNext(job, st.next, iter, fill, dBits & ~fill, st.idx + u * W, st.start + u * W,
                      x[u], y[u]);
        if constexpr (!Julia) {
          cx[u] = Isa::Blend(cx[u], x[u], dBits);
          cy[u] = Isa::Blend(cy[u], y[u], dBits);
        }
        if (job.periodicity) Isa::Poison(st.sx + u * W, st.sy + u * W, dBits);
        xx[u] = x[u] * x[u];
        yy[u] = y[u] * y[u];
        st.next += std::popcount(fill);
        active &= ~((dBits & ~fill) << (u * W));
      }
    });
    if (save) {
      Unroll<U>([&](auto uc) {
        constexpr int u = decltype(uc)::value;
        Isa::Store(st.sx + u * W, x[u]);
        Isa::Store(st.sy + u * W, y[u]);
      });
      for (int s = 0; s < U * W; ++s) st.savedAt[s] = iter;
    }
    if (done == 0) continue;
    if constexpr (!Isa::kVectorRefill) {
      active = 0;
      for (int s = 0; s < U * W; ++s) {
        if (st.idx[s] >= 0) active |= 1u << s;
      }
    }
    Unroll<U>([&](auto uc) {
      constexpr int u = decltype(uc)::value;
      act[u] = Isa::MaskOf((active >> (u * W)) & kLanes);
    });
    if (limited != 0 || iter >= deadline) deadline = deadlineOf();
    if (st.next >= job.n) {
      const int live = std::popcount(active);
      if (live == 0 || (U > 1 && live <= (U - 1) * W)) {
        Unroll<U>([&](auto uc) {
          constexpr int u = decltype(uc)::value;
          KIV_STORE(u);
        });
        return;
      }
    }
  }
#undef KIV_LOAD
#undef KIV_STORE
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
      case 1:
        RunVectors<Isa, Code, Julia, 1>(st, job);
        break;
      case 2:
        RunVectors<Isa, Code, Julia, 2>(st, job);
        break;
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
  escape_maps::DispatchMap(job.code, [&](auto map) {
    constexpr int kCode = decltype(map)::value;
    if (julia)
      RunPoints<Isa, UMax, kCode, true>(job);
    else
      RunPoints<Isa, UMax, kCode, false>(job);
  });
}

}  // namespace escape_lanes::simd
