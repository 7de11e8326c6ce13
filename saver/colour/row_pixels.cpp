/*
 * Colours, or dithers, a run of pixels in one row as fast as the active kernel mode allows. Each
 * entry point first offers the run to the AVX-512 or AVX2 form, which handles whole vectors from
 * the left and returns how many pixels it did. A one-pixel loop then finishes from there, or does
 * the whole run when that count is 0. Both stages apply the same per-pixel operations, so the
 * split leaves no seam.
 */
#include "colour/row_pixels.h"

#include <array>
#include <utility>

#include "engine/kernel_mode.h"

namespace {

template <unsigned kFlags>
void FinePixelsOneByOne(const RowInput& in, const Shade16& bg, int x0, int n, const FineRun& out) {
  for (int k = 0; k < n; ++k) {
    const Shade16 px = FinePixel<kFlags>(in, x0 + k, bg);
    out.r[k] = px.r;
    out.g[k] = px.g;
    out.b[k] = px.b;
  }
}

using FineOneByOneFn = void (*)(const RowInput&, const Shade16&, int, int, const FineRun&);
template <unsigned... kFlags>
constexpr std::array<FineOneByOneFn, sizeof...(kFlags)> FineOneByOneLoops(
    std::integer_sequence<unsigned, kFlags...>) {
  return {&FinePixelsOneByOne<kFlags>...};
}
// Indexed directly by the flag bits, so flags must be below 16: kSmooth | kLight is 1 + 4, entry
// 5. The order of the sequence makes entry i the loop for flags i.
constexpr auto kFineOneByOne =
    FineOneByOneLoops(std::make_integer_sequence<unsigned, kValueFlagCombinations>{});

template <unsigned kFlags>
void NormalPixelsOneByOne(const RowInput& in, std::uint32_t bg, int x0, int n, std::uint32_t* dst,
                          const std::uint32_t* oldRow) {
  for (int x = x0; x < x0 + n; ++x) {
    dst[x] = (dst[x] & 0xFF000000u) | NormalPixel<kFlags>(in, x, bg, oldRow);
  }
}

using NormalOneByOneFn = void (*)(const RowInput&, std::uint32_t, int, int, std::uint32_t*,
                                  const std::uint32_t*);
template <unsigned... kFlags>
constexpr std::array<NormalOneByOneFn, sizeof...(kFlags)> NormalOneByOneLoops(
    std::integer_sequence<unsigned, kFlags...>) {
  return {&NormalPixelsOneByOne<kFlags>...};
}
// Twice as many entries, because kDissolve (16) is a valid bit here. Only entries 16 to 31 read
// oldRow.
constexpr auto kNormalOneByOne =
    NormalOneByOneLoops(std::make_integer_sequence<unsigned, 2 * kDissolve>{});

template <class T>
void DitherAny(const ChannelRun<T>& values, int n, Carry& carry, std::uint32_t* dst,
               const std::uint32_t* oldRow, int alpha, int x0) {
  // Stays 0 in other modes, leaving every pixel to the loop below.
  int done = 0;
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      done = row_pixels::wide::DitherPixelsAvx512(values, n, carry, dst, oldRow, alpha, x0);
      break;
    case KernelMode::Avx2:
      done = row_pixels::wide::DitherPixelsAvx2(values, n, carry, dst, oldRow, alpha, x0);
      break;
    default:
      break;
  }
  // Copied only after the vector call, which has already advanced carry past its own pixels.
  Carry c = carry;  // in a local: stores into the picture could alias it
  for (int k = done; k < n; ++k) {
    // Must run left to right, as each pixel needs the error before it: value 1000 with carry 100
    // gives 1100, storing 4 and carrying 76.
    DitherPixel(values.r[k], values.g[k], values.b[k], c, dst, oldRow, alpha, x0 + k);
  }
  carry = c;
}

}  // namespace

void DitherPixels(const ChannelRun<std::uint32_t>& values, int n, Carry& carry, std::uint32_t* dst,
                  const std::uint32_t* oldRow, int alpha, int x0) {
  DitherAny(values, n, carry, dst, oldRow, alpha, x0);
}

void DitherPixels(const ChannelRun<std::uint16_t>& values, int n, Carry& carry, std::uint32_t* dst,
                  const std::uint32_t* oldRow, int alpha, int x0) {
  DitherAny(values, n, carry, dst, oldRow, alpha, x0);
}

void NormalPixels(unsigned flags, const RowInput& in, std::uint32_t bg, int x0, int n,
                  std::uint32_t* dst, const std::uint32_t* oldRow) {
  int done = 0;
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      done = row_pixels::wide::NormalPixelsAvx512(flags, in, bg, x0, n, dst, oldRow);
      break;
    case KernelMode::Avx2:
      done = row_pixels::wide::NormalPixelsAvx2(flags, in, bg, x0, n, dst, oldRow);
      break;
    default:
      break;
  }
  // With n = 37 and 16 lanes, done is 32 and this colours the last 5. dst and oldRow are not
  // advanced, since they are indexed by x itself.
  kNormalOneByOne[flags](in, bg, x0 + done, n - done, dst, oldRow);
}

// Unlike dst in NormalPixels, out is indexed from the start of the run, so its three pointers move
// on by done together with x0.
void FinePixels(unsigned flags, const RowInput& in, const Shade16& bg, int x0, int n,
                const FineRun& out) {
  int done = 0;
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      done = row_pixels::wide::FinePixelsAvx512(flags, in, bg, x0, n, out);
      break;
    case KernelMode::Avx2:
      done = row_pixels::wide::FinePixelsAvx2(flags, in, bg, x0, n, out);
      break;
    default:
      break;
  }
  // The rest, fewer than a vector, one by one.
  kFineOneByOne[flags](in, bg, x0 + done, n - done, {out.r + done, out.g + done, out.b + done});
}
