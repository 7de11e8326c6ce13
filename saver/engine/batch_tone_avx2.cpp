// The batch tones at 4 lanes (AVX2): floats in 128-bit vectors, doubles in
// 256-bit ones. Only this unit is compiled for the instruction set (by a
// target pragma); the dispatcher calls it only when the CPU has it.
#include <cstdint>
#include <type_traits>

#include "engine/batch_tone.h"
#include "engine/escape_lanes.h"

#if KIV_SIMD_KERNELS
#include <immintrin.h>
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "engine/batch_tone_lanes.h"
#include "engine/lane_set_avx2.h"

namespace batch_tone::wide {
float TonesAvx2(const ToneConstants& c, const ToneColumns& in, int m, const ToneOutputs& out) {
  return lanes::Tones<Lanes>(c, in, m, out);
}
void FinishAvx2(const ToneConstants& c, const ToneOutputs& tones, const float* toneCurve, int m,
                float* frac, float* shades) {
  lanes::Finish<Lanes>(c, tones, toneCurve, m, frac, shades);
}
}  // namespace batch_tone::wide

#if KIV_SIMD_KERNELS
#pragma GCC pop_options
#endif
