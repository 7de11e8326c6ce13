// NormalPixels, FinePixels and DitherPixels with the AVX-512 row lane set: 16 lanes, ints and
// floats in 512-bit vectors. Only this unit is compiled for the instruction set (by a target
// pragma); the dispatcher calls it only when the CPU has it.
#include <array>
#include <cstdint>
#include <utility>

#include "colour/row_pixels.h"
#include "engine/escape_lanes.h"

#if KIV_SIMD_KERNELS
#include <immintrin.h>
#pragma GCC push_options
#pragma GCC target("avx512f")

#include "colour/row_pixels_lanes.h"

namespace {
struct Avx512Row {
  static constexpr int W = 16;
  typedef std::uint32_t U __attribute__((vector_size(4 * W)));
  typedef std::int32_t I __attribute__((vector_size(4 * W)));
  typedef float F __attribute__((vector_size(4 * W)));
  typedef double D __attribute__((vector_size(8 * W)));
  typedef std::uint16_t H __attribute__((vector_size(2 * W)));
  typedef std::uint8_t B __attribute__((vector_size(W)));
  // The masked form with every lane set: the plain one starts from an
  // undefined vector that g++ 12 warns about.
  static U Gather(const std::uint32_t* table, I index) {
    return (U)_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, (__m512i)index, table, 4);
  }
};
}  // namespace

namespace row_pixels::wide {
int FinePixelsAvx512(unsigned flags, const RowInput& in, const Shade16& bg, int x0, int n,
                     const FineRun& out) {
  return row_lanes::FineWholeVectors<Avx512Row>(flags, in, bg, x0, n, out);
}
int NormalPixelsAvx512(unsigned flags, const RowInput& in, std::uint32_t bg, int x0, int n,
                       std::uint32_t* dst, const std::uint32_t* oldRow) {
  return row_lanes::NormalWholeVectors<Avx512Row>(flags, in, bg, x0, n, dst, oldRow);
}
int DitherPixelsAvx512(const ChannelRun<std::uint32_t>& values, int n, Carry& carry,
                       std::uint32_t* dst, const std::uint32_t* oldRow, int alpha, int x0) {
  return row_lanes::DitherWholeVectors<Avx512Row>(values, n, carry, dst, oldRow, alpha, x0);
}
int DitherPixelsAvx512(const ChannelRun<std::uint16_t>& values, int n, Carry& carry,
                       std::uint32_t* dst, const std::uint32_t* oldRow, int alpha, int x0) {
  return row_lanes::DitherWholeVectors<Avx512Row>(values, n, carry, dst, oldRow, alpha, x0);
}
}  // namespace row_pixels::wide

#pragma GCC pop_options
#else
namespace row_pixels::wide {
int FinePixelsAvx512(unsigned, const RowInput&, const Shade16&, int, int, const FineRun&) {
  return 0;
}
int NormalPixelsAvx512(unsigned, const RowInput&, std::uint32_t, int, int, std::uint32_t*,
                       const std::uint32_t*) {
  return 0;
}
int DitherPixelsAvx512(const ChannelRun<std::uint32_t>&, int, Carry&, std::uint32_t*,
                       const std::uint32_t*, int, int) {
  return 0;
}
int DitherPixelsAvx512(const ChannelRun<std::uint16_t>&, int, Carry&, std::uint32_t*,
                       const std::uint32_t*, int, int) {
  return 0;
}
}  // namespace row_pixels::wide
#endif
