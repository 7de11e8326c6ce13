// The AVX2 lane set: 4 lanes, floats in 128-bit vectors and doubles in
// 256-bit ones. Included only by units compiled for the instruction set,
// after their target pragma; each such unit gets a set of its own (the
// unnamed namespace), so no instantiation is shared with code that may run on
// a CPU without it. The unit includes <immintrin.h> and every other standard
// header before its pragma, so none of their inline functions is compiled
// for the instruction set. Without the SIMD kernels the set is one lane.
#pragma once

#include "engine/escape_lanes.h"
#include "engine/lane_set.h"

namespace {
#if KIV_SIMD_KERNELS
struct Avx2Tag {};
typedef double Avx2Doubles __attribute__((vector_size(32)));
typedef float Avx2Floats __attribute__((vector_size(16)));

struct Lanes : lane_set::VectorLaneMoves<4, Avx2Doubles, Avx2Floats, Avx2Tag> {
  static F SqrtF(F f) { return _mm_sqrt_ps(f); }
  static D SqrtD(D d) { return _mm256_sqrt_pd(d); }
  static D TruncD(D d) { return _mm256_round_pd(d, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
};
#else
using Lanes = lane_set::ScalarLanes;
#endif
}  // namespace
