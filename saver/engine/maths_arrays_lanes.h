// The array loops of maths_arrays, written once over a lane type. Included by
// maths_arrays.cpp (one lane: plain double) and by the AVX2 and AVX-512 units
// after their target pragma and after every standard header they use, with a
// tag type of their own so no instantiation is shared between instruction
// sets. A short tail is padded to a full vector, so every element goes
// through the same instructions whatever its position.
#pragma once

namespace maths_arrays::lanes {

template <class D>
constexpr int LaneCount() {
  return static_cast<int>(sizeof(D) / sizeof(double));
}

template <class D>
D LoadDoubles(const double* p, int count, double filler) {
  D d;
  if (count == LaneCount<D>()) {
    __builtin_memcpy(&d, p, sizeof d);
    return d;
  }
  double lanes[LaneCount<D>()];
  for (int k = 0; k < LaneCount<D>(); ++k) lanes[k] = k < count ? p[k] : filler;
  __builtin_memcpy(&d, lanes, sizeof d);
  return d;
}

template <class D>
void StoreDoubles(double* p, int count, D d) {
  if (count == LaneCount<D>()) {
    __builtin_memcpy(p, &d, sizeof d);
    return;
  }
  double lanes[LaneCount<D>()];
  __builtin_memcpy(lanes, &d, sizeof d);
  for (int k = 0; k < count; ++k) p[k] = lanes[k];
}

// The float vector of D's lane count (plain float for one lane).
template <class D>
struct FloatLanes {
  typedef float F __attribute__((vector_size(sizeof(D) / 2)));
};
template <>
struct FloatLanes<double> {
  using F = float;
};

// Floats widen exactly; the result narrows with one rounding to nearest, as
// static_cast<float> does. A whole vector converts in one instruction, so no
// lane goes through memory on its own.
template <class D>
D LoadFloats(const float* p, int count, float filler) {
  if constexpr (LaneCount<D>() == 1) {
    return static_cast<double>(count == 1 ? p[0] : filler);
  } else {
    using F = typename FloatLanes<D>::F;
    F f;
    if (count == LaneCount<D>()) {
      __builtin_memcpy(&f, p, sizeof f);
    } else {
      float lanes[LaneCount<D>()];
      for (int k = 0; k < LaneCount<D>(); ++k) lanes[k] = k < count ? p[k] : filler;
      __builtin_memcpy(&f, lanes, sizeof f);
    }
    return __builtin_convertvector(f, D);
  }
}

template <class D>
void StoreFloats(float* p, int count, D d) {
  if constexpr (LaneCount<D>() == 1) {
    if (count == 1) p[0] = static_cast<float>(d);
  } else {
    using F = typename FloatLanes<D>::F;
    const F f = __builtin_convertvector(d, F);
    if (count == LaneCount<D>()) {
      __builtin_memcpy(p, &f, sizeof f);
      return;
    }
    float lanes[LaneCount<D>()];
    __builtin_memcpy(lanes, &f, sizeof f);
    for (int k = 0; k < count; ++k) p[k] = lanes[k];
  }
}

template <class M, class D>
void Log(const double* x, double* out, int n) {
  constexpr int W = LaneCount<D>();
  for (int i = 0; i < n; i += W) {
    const int count = n - i < W ? n - i : W;
    StoreDoubles<D>(out + i, count, M::Log(LoadDoubles<D>(x + i, count, 1.0)));
  }
}

template <class M, class D>
void Cos(const double* x, double* out, int n) {
  constexpr int W = LaneCount<D>();
  for (int i = 0; i < n; i += W) {
    const int count = n - i < W ? n - i : W;
    StoreDoubles<D>(out + i, count, M::Cos(LoadDoubles<D>(x + i, count, 0.0)));
  }
}

template <class M, class D>
void Pow(const double* x, double y, double* out, int n) {
  constexpr int W = LaneCount<D>();
  const D exponent = M::Splat(y);
  for (int i = 0; i < n; i += W) {
    const int count = n - i < W ? n - i : W;
    StoreDoubles<D>(out + i, count, M::Pow(LoadDoubles<D>(x + i, count, 1.0), exponent));
  }
}

template <class M, class D>
void LogOfFloats(const float* x, float* out, int n) {
  constexpr int W = LaneCount<D>();
  for (int i = 0; i < n; i += W) {
    const int count = n - i < W ? n - i : W;
    StoreFloats<D>(out + i, count, M::Log(LoadFloats<D>(x + i, count, 1.0f)));
  }
}

template <class M, class D>
void Atan2(const double* y, const double* x, double* out, int n) {
  constexpr int W = LaneCount<D>();
  for (int i = 0; i < n; i += W) {
    const int count = n - i < W ? n - i : W;
    StoreDoubles<D>(out + i, count,
                    M::Atan2(LoadDoubles<D>(y + i, count, 0.0), LoadDoubles<D>(x + i, count, 1.0)));
  }
}

template <class M, class D>
void PowOfFloats(const float* x, const float* y, float* out, int n) {
  constexpr int W = LaneCount<D>();
  for (int i = 0; i < n; i += W) {
    const int count = n - i < W ? n - i : W;
    StoreFloats<D>(out + i, count,
                   M::Pow(LoadFloats<D>(x + i, count, 1.0f), LoadFloats<D>(y + i, count, 1.0f)));
  }
}

}  // namespace maths_arrays::lanes
