// The AVX-512 lane set: 8 lanes, floats in 256-bit vectors and doubles in
// 512-bit ones. Included only by units compiled for the instruction set,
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
struct Avx512Tag {};
typedef double Avx512Doubles __attribute__((vector_size(64)));
typedef float Avx512Floats __attribute__((vector_size(32)));

struct Lanes : lane_set::VectorLaneMoves<8, Avx512Doubles, Avx512Floats, Avx512Tag> {
  static F SqrtF(F f) { return _mm256_sqrt_ps(f); }
  // The masked forms with every lane set: the plain ones start from an
  // undefined vector that g++ 12 warns about.
  static D SqrtD(D d) { return _mm512_mask_sqrt_pd(d, 0xff, d); }
  static D TruncD(D d) {
    return _mm512_mask_roundscale_pd(d, 0xff, d, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  }
};
#else
using Lanes = lane_set::ScalarLanes;
#endif
}  // namespace
