// The array maths at 32 bytes a vector (Avx2). Only this unit is compiled for
// the instruction set (by a target pragma); the dispatcher calls it only when
// the CPU has it.
#include <cstdint>
#include <type_traits>

#include "engine/escape_lanes.h"
#include "engine/maths_arrays.h"

#if KIV_SIMD_KERNELS
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "maths/lane_maths.h"
#include "engine/maths_arrays_lanes.h"

namespace {
#if KIV_SIMD_KERNELS
struct Avx2Tag {};
using D = double __attribute__((vector_size(32)));
using M = lane_maths::Maths<D, Avx2Tag>;
#else
using D = double;
using M = lane_maths::Maths<double>;
#endif
}  // namespace

namespace maths_arrays::wide {
void LogAvx2(const double* x, double* out, int n) { lanes::Log<M, D>(x, out, n); }
void LogOfFloatsAvx2(const float* x, float* out, int n) { lanes::LogOfFloats<M, D>(x, out, n); }
void CosAvx2(const double* x, double* out, int n) { lanes::Cos<M, D>(x, out, n); }
void PowAvx2(const double* x, double y, double* out, int n) { lanes::Pow<M, D>(x, y, out, n); }
void Atan2Avx2(const double* y, const double* x, double* out, int n) {
  lanes::Atan2<M, D>(y, x, out, n);
}
void PowOfFloatsAvx2(const float* x, const float* y, float* out, int n) {
  lanes::PowOfFloats<M, D>(x, y, out, n);
}
}  // namespace maths_arrays::wide

#if KIV_SIMD_KERNELS
#pragma GCC pop_options
#endif
