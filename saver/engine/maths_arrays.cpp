/*
 * Sends each array call to the loop for the active kernel mode: the AVX-512 or AVX2 unit, or the
 * one-lane loop over plain double. The mode is read once per call, so a whole array goes through
 * one loop.
 */
#include "engine/maths_arrays.h"

#include "engine/kernel_mode.h"
#include "maths/lane_maths.h"
#include "engine/maths_arrays_lanes.h"

namespace maths_arrays {

namespace {
using Scalar = lane_maths::Maths<double>;
}  // namespace

// With n = 10 the 4-lane loop takes 4, 4 and 2 elements; the last vector is padded with 1.0 and
// only its 2 real results are stored. Each block is loaded before it is stored, so out may be x
// itself.
void Log(const double* x, double* out, int n) {
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      return wide::LogAvx512(x, out, n);
    case KernelMode::Avx2:
      return wide::LogAvx2(x, out, n);
    default:
      return lanes::Log<Scalar, double>(x, out, n);
  }
}

void Cos(const double* x, double* out, int n) {
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      return wide::CosAvx512(x, out, n);
    case KernelMode::Avx2:
      return wide::CosAvx2(x, out, n);
    default:
      return lanes::Cos<Scalar, double>(x, out, n);
  }
}

// One exponent serves the whole array, spread over the lanes once before the loop.
void Pow(const double* x, double y, double* out, int n) {
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      return wide::PowAvx512(x, y, out, n);
    case KernelMode::Avx2:
      return wide::PowAvx2(x, y, out, n);
    default:
      return lanes::Pow<Scalar, double>(x, y, out, n);
  }
}

void LogOfFloats(const float* x, float* out, int n) {
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      return wide::LogOfFloatsAvx512(x, out, n);
    case KernelMode::Avx2:
      return wide::LogOfFloatsAvx2(x, out, n);
    default:
      return lanes::LogOfFloats<Scalar, double>(x, out, n);
  }
}

// Takes y before x, both here and in the loops.
void Atan2(const double* y, const double* x, double* out, int n) {
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      return wide::Atan2Avx512(y, x, out, n);
    case KernelMode::Avx2:
      return wide::Atan2Avx2(y, x, out, n);
    default:
      return lanes::Atan2<Scalar, double>(y, x, out, n);
  }
}

// Unlike Pow, each element has its own exponent, loaded alongside its base.
void PowOfFloats(const float* x, const float* y, float* out, int n) {
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      return wide::PowOfFloatsAvx512(x, y, out, n);
    case KernelMode::Avx2:
      return wide::PowOfFloatsAvx2(x, y, out, n);
    default:
      return lanes::PowOfFloats<Scalar, double>(x, y, out, n);
  }
}

}  // namespace maths_arrays
