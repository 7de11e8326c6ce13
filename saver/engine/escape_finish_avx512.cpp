// FinishEscapes with the AVX-512 lane set. Only this unit is compiled for the
// instruction set (by a target pragma); the dispatcher calls it only when the
// CPU has it.
#include <cstdint>
#include <type_traits>

#include "engine/escape_evaluator.h"
#include "engine/escape_finish.h"
#include "engine/escape_lanes.h"
#include "engine/escape_maps.h"

#if KIV_SIMD_KERNELS
#include <immintrin.h>
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

#include "engine/escape_finish_lanes.h"
#include "engine/lane_set_avx512.h"

namespace escape_finish::wide {
void FinishAvx512(const EscapeFinishJob& job) { lanes::FinishAnyMap<Lanes>(job); }
}  // namespace escape_finish::wide

#if KIV_SIMD_KERNELS
#pragma GCC pop_options
#endif
