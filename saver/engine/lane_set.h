// Lane sets: the float, double and int vectors of W lanes that the batch
// loops written once over a lane set L (batch_tone_lanes.h,
// escape_finish_lanes.h) take, with their moves. ScalarLanes is one lane of
// plain types; each instruction set's unit derives its set from
// VectorLaneMoves (lane_set_avx2.h, lane_set_avx512.h) after its target
// pragma.
//
// A lane set provides F, D and I (float, double and int lanes; I is also F's
// mask), DoubleMask, the deterministic maths M over D, and: LoadF / LoadD /
// LoadI (count lanes from memory, the rest a filler), StoreF / StoreD (count
// lanes), Widen (F to D), Narrow (D to F, rounding once), NarrowMask and
// WidenMask (between D's and F's masks), SplatF, SplatD, SqrtF, SqrtD and
// TruncD (correctly rounded, as the scalar forms).
#pragma once

#include "maths/lane_maths.h"

namespace lane_set {

// The moves of a lane set of W > 1 lanes; a unit adds its square roots and
// truncation. Tag keeps each instruction set's instantiations apart.
template <int Width, class DoubleLanes, class FloatLanes, class Tag>
struct VectorLaneMoves {
  static constexpr int W = Width;
  using D = DoubleLanes;
  using F = FloatLanes;
  using M = lane_maths::Maths<D, Tag>;
  typedef int I __attribute__((vector_size(sizeof(F))));  // also F's mask
  typedef long long DoubleMask __attribute__((vector_size(sizeof(D))));

  // count lanes from p (the rest filler) into a vector V of T, and back.
  template <class V, class T>
  static V Load(const T* p, int count, T filler) {
    V v;
    if (count == W) {
      __builtin_memcpy(&v, p, sizeof v);
      return v;
    }
    T lanes[W];
    for (int k = 0; k < W; ++k) lanes[k] = k < count ? p[k] : filler;
    __builtin_memcpy(&v, lanes, sizeof v);
    return v;
  }
  template <class T, class V>
  static void Store(T* p, int count, V v) {
    if (count == W) {
      __builtin_memcpy(p, &v, sizeof v);
      return;
    }
    T lanes[W];
    __builtin_memcpy(lanes, &v, sizeof v);
    for (int k = 0; k < count; ++k) p[k] = lanes[k];
  }
  static F LoadF(const float* p, int count, float filler) { return Load<F>(p, count, filler); }
  static D LoadD(const double* p, int count, double filler) { return Load<D>(p, count, filler); }
  static I LoadI(const int* p, int count, int filler) { return Load<I>(p, count, filler); }
  static void StoreF(float* p, int count, F f) { Store(p, count, f); }
  static void StoreD(double* p, int count, D d) { Store(p, count, d); }
  static D Widen(F f) { return __builtin_convertvector(f, D); }
  static F Narrow(D d) { return __builtin_convertvector(d, F); }
  // Templates, so the argument's type is a deduced one: g++ 12 does not take
  // a dependent vector typedef as the argument of __builtin_convertvector.
  template <class Mask>
  static I NarrowMask(Mask m) {
    return __builtin_convertvector(m, I);
  }
  template <class Mask>
  static DoubleMask WidenMask(Mask m) {
    return __builtin_convertvector(m, DoubleMask);
  }
  static F SplatF(float c) { return c - F{}; }  // c - (+0) is c, -0 included
  static D SplatD(double c) { return c - D{}; }
};

// One lane: the plain types, as the one-point code computes.
struct ScalarLanes {
  static constexpr int W = 1;
  using D = double;
  using F = float;
  using I = int;
  using DoubleMask = bool;
  using M = lane_maths::Maths<double>;
  static F LoadF(const float* p, int count, float filler) { return count > 0 ? *p : filler; }
  static D LoadD(const double* p, int count, double filler) { return count > 0 ? *p : filler; }
  static I LoadI(const int* p, int count, int filler) { return count > 0 ? *p : filler; }
  static void StoreF(float* p, int count, F f) {
    if (count > 0) *p = f;
  }
  static void StoreD(double* p, int count, D d) {
    if (count > 0) *p = d;
  }
  static D Widen(F f) { return f; }
  static F Narrow(D d) { return static_cast<float>(d); }
  static bool NarrowMask(bool m) { return m; }
  static bool WidenMask(bool m) { return m; }
  static F SplatF(float c) { return c; }
  static D SplatD(double c) { return c; }
  static F SqrtF(F f) { return __builtin_sqrtf(f); }
  static D SqrtD(D d) { return __builtin_sqrt(d); }
  static D TruncD(D d) { return __builtin_trunc(d); }
};

}  // namespace lane_set
