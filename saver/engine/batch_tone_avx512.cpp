// The batch tones at 8 lanes (AVX-512): floats in 256-bit vectors, doubles in
// 512-bit ones. Only this unit is compiled for the instruction set (by a
// target pragma); the dispatcher calls it only when the CPU has it.
#include <cstdint>
#include <type_traits>

#include "engine/batch_tone.h"
#include "engine/escape_lanes.h"

#if KIV_SIMD_KERNELS
#include <immintrin.h>
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

#include "engine/batch_tone_lanes.h"

namespace {
#if KIV_SIMD_KERNELS
struct Avx512Tag {};
typedef double D8 __attribute__((vector_size(64)));
typedef float F8 __attribute__((vector_size(32)));

struct Lanes : batch_tone::lanes::VectorLaneMoves<8, D8, F8, Avx512Tag> {
  static F SqrtF(F f) { return _mm256_sqrt_ps(f); }
  // The masked forms with every lane set: the plain ones start from an
  // undefined vector that g++ 12 warns about.
  static D SqrtD(D d) { return _mm512_mask_sqrt_pd(d, 0xff, d); }
  static D TruncD(D d) {
    return _mm512_mask_roundscale_pd(d, 0xff, d, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  }
};
#else
using Lanes = batch_tone::lanes::ScalarLanes;
#endif
}  // namespace

namespace batch_tone::wide {
float TonesAvx512(const ToneConstants& c, const ToneColumns& in, int m, const ToneOutputs& out) {
  return lanes::Tones<Lanes>(c, in, m, out);
}
void FinishAvx512(const ToneConstants& c, const ToneOutputs& tones, const float* toneCurve, int m,
                  float* frac, float* shades) {
  lanes::Finish<Lanes>(c, tones, toneCurve, m, frac, shades);
}
}  // namespace batch_tone::wide

#if KIV_SIMD_KERNELS
#pragma GCC pop_options
#endif
