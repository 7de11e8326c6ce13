// NormalPixel, FinePixel and DitherPixel over whole vectors of a row,
// written once over a row lane set V.
// Included only by the units compiled for an instruction set, after their
// target pragma, inside nothing: everything here is in an unnamed namespace,
// so each unit has its own copy.
//
// V provides W (lanes), the W-lane vectors U (uint32), I (int32, also the
// mask of U and F), F (float), D (double), H (uint16) and B (uint8), and
// Gather(table, index): W table entries, each at an index in range.
//
// Every lane takes the one-pixel form's operations on the same types: the float
// steps in float, without contraction, the integer steps modulo 2^32 as the
// one-pixel form's uint32 arithmetic; each of its branches becomes a
// select between both of its sides, and both are computed from in-range
// reads (an unused lane gathers entry 0). The one division, of the light
// level by 10000, is taken in double: exact for every int, as the quotient
// of two ints below 2^31 in magnitude is never within 2^-53 of a whole number
// it does not equal, so truncating it gives the integer quotient.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "colour/row_pixels.h"

namespace {
namespace row_lanes {

template <class Vec, class T>
inline Vec LoadVec(const T* p) {
  Vec v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

template <class T, class Vec>
inline void StoreVec(T* p, Vec v) {
  __builtin_memcpy(p, &v, sizeof v);
}

template <class U>
inline U Lerp16Lanes(U thisC, U nextC, U t) {
  return (nextC * 256u * t + (65535u - t) * thisC * 256u) >> 16;
}

// What both paths read of W cells.
template <class V>
struct CellLanes {
  typename V::U cov;         // the blend weight of the coverage, 255 where unused
  typename V::I lit;         // computed, escaped, and at a palette index above 0
  typename V::I index;       // the palette index
  typename V::F pos;         // the palette position
  typename V::I lightLevel;  // 10000 unless split
  typename V::F tone;        // -1 unless split
};

// Cells x .. x + W - 1 as Position and the start of the one-pixel forms
// read them.
template <class V, unsigned kFlags>
[[gnu::always_inline]] inline CellLanes<V> ReadCells(const RowInput& in, int x) {
  using U = typename V::U;
  using I = typename V::I;
  using F = typename V::F;
  using B = typename V::B;
  CellLanes<V> c;
  const U cell = LoadVec<U>(in.it + x);
  const U state = cell >> 24;
  const U count = cell & kCountMask;
  const I computed = state != std::uint32_t{kStateNotComputed};
  const I usesCoverage = computed & ((state & (0x04u | 0x08u)) != 0u);
  const I coverageAt = __builtin_convertvector(LoadVec<B>(in.cv + x), I);
  c.cov = usesCoverage ? V::Gather(reinterpret_cast<const std::uint32_t*>(in.blendWide), coverageAt)
                       : U{} + 255u;
  c.lightLevel = I{} + 10000;
  c.tone = F{} - 1.0f;
  F v = __builtin_convertvector((I)count, F);  // counts are below 2^24
  if constexpr ((kFlags & kSmooth) != 0) {
    F f = LoadVec<F>(in.sm + x);
    if constexpr ((kFlags & kSplit) != 0) {
      const F shade = LoadVec<F>(in.sd + x);
      const I s = __builtin_convertvector(shade, I);
      c.lightLevel = s < 0 ? I{} : s;
      c.tone = shade - __builtin_convertvector(s, F);
    }
    if constexpr ((kFlags & kEnhance) != 0) f = 1.25f - f * 1.25f;
    v = v + f;
  }
  F pos = (v - in.loF) * in.posScale + 1.0f;
  pos = pos > in.lastPos ? F{} + in.lastPos : pos;
  c.pos = pos >= 0.0f ? pos : F{};
  const I index = __builtin_convertvector(c.pos, I);
  c.index = in.lastIndex < index ? I{} + in.lastIndex : index;
  c.lit = computed & (count != 0u) & (c.index != 0);
  return c;
}

// The integer quotient a / 10000 of ints, as C++ divides them (see above).
template <class V>
[[gnu::always_inline]] inline typename V::U DivideBy10000(typename V::I a) {
  using D = typename V::D;
  using I = typename V::I;
  return (typename V::U) __builtin_convertvector(__builtin_convertvector(a, D) / 10000.0, I);
}

template <class V, unsigned kFlags>
void FineVectors(const RowInput& in, const Shade16& bg, int x0, int n, const FineRun& out) {
  using U = typename V::U;
  using I = typename V::I;
  using F = typename V::F;
  constexpr int W = V::W;
  const U bgR = U{} + bg.r;
  const U bgG = U{} + bg.g;
  const U bgB = U{} + bg.b;
  for (int k = 0; k + W <= n; k += W) {
    const CellLanes<V> c = ReadCells<V, kFlags>(in, x0 + k);
    U w = c.cov * 64u;
    const I at = c.lit ? c.index : I{};
    const U a = V::Gather(in.table, at);
    const U b = V::Gather(in.table, at + 1);
    const U t =
        (U) __builtin_convertvector((c.pos - __builtin_convertvector(c.index, F)) * 65535.0f, I);
    U cr = Lerp16Lanes<U>(a & 255u, b & 255u, t);
    U cg = Lerp16Lanes<U>(a >> 8 & 255u, b >> 8 & 255u, t);
    U cb = Lerp16Lanes<U>(a >> 16 & 255u, b >> 16 & 255u, t);
    if constexpr ((kFlags & kLight) != 0) {
      const U light14 = DivideBy10000<V>(c.lightLevel << 14);
      cr = cr * light14 >> 14;
      cg = cg * light14 >> 14;
      cb = cb * light14 >> 14;
    }
    if constexpr ((kFlags & kSplit) != 0) {
      const U toneWeight = (U) __builtin_convertvector(c.tone * 16320.0f, I);
      w = (c.lit & (c.tone >= 0.0f) & (c.cov == 255u)) ? toneWeight : w;
    }
    cr = c.lit ? cr : bgR;
    cg = c.lit ? cg : bgG;
    cb = c.lit ? cb : bgB;

    const U keep = 16383u - w;
    const I whole = w == 16320u;
    const I none = c.cov == 0u;
    StoreVec(out.r + k, whole ? cr : none ? bgR : (bgR * keep + cr * w) >> 14);
    StoreVec(out.g + k, whole ? cg : none ? bgG : (bgG * keep + cg * w) >> 14);
    StoreVec(out.b + k, whole ? cb : none ? bgB : (bgB * keep + cb * w) >> 14);
  }
}

// ScalePacked and MixPacked, lane by lane.
template <class U>
[[gnu::always_inline]] inline U ScalePackedLanes(U c, U k) {
  return ((c & kRedBlueMask) * k >> 8 & kRedBlueMask) | ((c & kGreenMask) * k >> 8 & kGreenMask);
}
template <class U>
[[gnu::always_inline]] inline U MixPackedLanes(U a, U b, U w) {
  const U v = 255u - w;
  return (((a & kRedBlueMask) * v + (b & kRedBlueMask) * w) >> 8 & kRedBlueMask) |
         (((a & kGreenMask) * v + (b & kGreenMask) * w) >> 8 & kGreenMask);
}

template <class V, unsigned kFlags>
void NormalVectors(const RowInput& in, std::uint32_t bg, int x0, int n, std::uint32_t* dst,
                   const std::uint32_t* oldRow) {
  using U = typename V::U;
  using I = typename V::I;
  constexpr int W = V::W;
  const U bgV = U{} + bg;
  for (int x = x0; x + W <= x0 + n; x += W) {
    const CellLanes<V> c = ReadCells<V, kFlags>(in, x);
    U cov = c.cov;
    U colour = V::Gather(in.table, c.lit ? c.index : I{});
    if constexpr ((kFlags & kLight) != 0) {
      colour = ScalePackedLanes(colour, DivideBy10000<V>(c.lightLevel * 255));
    }
    if constexpr ((kFlags & kSplit) != 0) {
      const U toneCover = (U) __builtin_convertvector(c.tone * 255.0f, I);
      cov = (c.lit & (c.tone >= 0.0f) & (cov == 255u)) ? toneCover : cov;
    }
    colour = c.lit ? colour : bgV;
    U out = cov == 255u ? colour : cov == 0u ? bgV : MixPackedLanes(bgV, colour, cov);
    if constexpr ((kFlags & kDissolve) != 0) {
      out = MixPackedLanes(LoadVec<U>(oldRow + x) & 0xFFFFFFu, out, U{} + std::uint32_t(in.alpha));
    }
    StoreVec(dst + x, (LoadVec<U>(dst + x) & 0xFF000000u) | out);
  }
}

using FineVectorsFn = void (*)(const RowInput&, const Shade16&, int, int, const FineRun&);
template <class V, unsigned... kFlags>
constexpr std::array<FineVectorsFn, sizeof...(kFlags)> FineVectorLoops(
    std::integer_sequence<unsigned, kFlags...>) {
  return {&FineVectors<V, kFlags>...};
}

// Lanes moved K places up, zeros coming in at the bottom.
template <class V, int K>
[[gnu::always_inline]] inline typename V::U ShiftUp(typename V::U s) {
  typename V::I order;  // a constant once inlined
  for (int i = 0; i < V::W; ++i) order[i] = i >= K ? i - K : V::W;
  return __builtin_shuffle(s, typename V::U{}, order);
}

// Lane i: v[0] + ... + v[i], modulo 2^32.
template <class V>
[[gnu::always_inline]] inline typename V::U RunningSum(typename V::U v) {
  v += ShiftUp<V, 1>(v);
  v += ShiftUp<V, 2>(v);
  v += ShiftUp<V, 4>(v);
  if constexpr (V::W > 8) v += ShiftUp<V, 8>(v);
  return v;
}

// Dither over one channel of W pixels in order: the error into a pixel is
// the low byte of the carry in plus the values before it.
template <class V>
[[gnu::always_inline]] inline typename V::U DitherLanes(typename V::U v, std::uint32_t& carry) {
  using U = typename V::U;
  const U sum = RunningSum<V>(v);
  const U value = v + ((sum - v + carry) & 255u);
  carry = (carry + sum[V::W - 1]) & 255u;
  const U high = value >> 8;
  return high < 255u ? high : U{} + 255u;
}

template <class V, class T>
[[gnu::always_inline]] inline typename V::U LoadChannel(const T* p) {
  if constexpr (sizeof(T) == 2) {
    return __builtin_convertvector(LoadVec<typename V::H>(p), typename V::U);
  } else {
    return LoadVec<typename V::U>(p);
  }
}

template <class V, class T, bool kMix>
void DitherVectors(const ChannelRun<T>& values, int n, Carry& carry, std::uint32_t* dst,
                   const std::uint32_t* oldRow, int alpha, int x0) {
  using U = typename V::U;
  Carry c = carry;
  for (int k = 0; k + V::W <= n; k += V::W) {
    const U lo = DitherLanes<V>(LoadChannel<V>(values.r + k), c.r);
    const U mid = DitherLanes<V>(LoadChannel<V>(values.g + k), c.g);
    const U hi = DitherLanes<V>(LoadChannel<V>(values.b + k), c.b);
    U out = hi << 16 | mid << 8 | lo;
    if constexpr (kMix) {
      out = MixPackedLanes(LoadVec<U>(oldRow + x0 + k) & 0xFFFFFFu, out,
                           U{} + static_cast<std::uint32_t>(alpha));
    }
    StoreVec(dst + x0 + k, (LoadVec<U>(dst + x0 + k) & 0xFF000000u) | out);
  }
  carry = c;
}

// The whole vectors of the run; returns how many pixels they held.
template <class V, class T>
int DitherWholeVectors(const ChannelRun<T>& values, int n, Carry& carry, std::uint32_t* dst,
                       const std::uint32_t* oldRow, int alpha, int x0) {
  if (n < V::W) return 0;
  if (oldRow != nullptr) {
    DitherVectors<V, T, true>(values, n, carry, dst, oldRow, alpha, x0);
  } else {
    DitherVectors<V, T, false>(values, n, carry, dst, oldRow, alpha, x0);
  }
  return n - n % V::W;
}

using NormalVectorsFn = void (*)(const RowInput&, std::uint32_t, int, int, std::uint32_t*,
                                 const std::uint32_t*);
template <class V, unsigned... kFlags>
constexpr std::array<NormalVectorsFn, sizeof...(kFlags)> NormalVectorLoops(
    std::integer_sequence<unsigned, kFlags...>) {
  return {&NormalVectors<V, kFlags>...};
}

template <class V>
int NormalWholeVectors(unsigned flags, const RowInput& in, std::uint32_t bg, int x0, int n,
                       std::uint32_t* dst, const std::uint32_t* oldRow) {
  static constexpr auto kLoops =
      NormalVectorLoops<V>(std::make_integer_sequence<unsigned, 2 * kDissolve>{});
  if (n < V::W) return 0;
  kLoops[flags](in, bg, x0, n, dst, oldRow);
  return n - n % V::W;
}

// The whole vectors of the run; returns how many pixels they held.
template <class V>
int FineWholeVectors(unsigned flags, const RowInput& in, const Shade16& bg, int x0, int n,
                     const FineRun& out) {
  static constexpr auto kLoops =
      FineVectorLoops<V>(std::make_integer_sequence<unsigned, kValueFlagCombinations>{});
  if (n < V::W) return 0;
  kLoops[flags](in, bg, x0, n, out);
  return n - n % V::W;
}

}  // namespace row_lanes
}  // namespace
