#pragma once
#include <algorithm>
#include <cstdint>

#include "colour/background_shade.h"
#include "colour/blend_table.h"
#include "colour/packed_colour.h"
#include "engine/pixel_buffers.h"

// The colour of the cells of one plane row on the normal path, as the
// colourizer draws it: the one-pixel forms below, and NormalPixels and
// FinePixels, which colour a run of a row at the width of the active kernel
// mode with exactly the one-pixel operations.

// Flags fixed for a whole frame; each combination gets its own loop so the
// per-pixel work carries no tests of settings.
enum : unsigned {
  kSmooth = 1,     // "NewSmoothing": add the smoothing fraction
  kSplit = 2,      // "Texture" or "3DLight": split the shade into light and tone
  kLight = 4,      // "3DLight": scale by the light level
  kEnhance = 8,    // "Enhance": reverse the fraction inside each band
  kDissolve = 16,  // blend over the cached picture
};

// Every combination of the flags that change a pixel's value.
inline constexpr unsigned kValueFlagCombinations = kDissolve;

// Reads of one plane row and the frame constants, copied into locals so
// that stores into the picture cannot make the compiler reload them.
struct RowInput {
  const std::uint32_t* it;
  const float* sm;
  const float* sd;
  const std::uint8_t* cv;
  const std::uint32_t* table;  // bitmap layout (blue low)
  const std::uint8_t* blend;
  const std::int32_t* blendWide;  // the same 256 weights as ints, for gathers
  float loF;
  float posScale;
  float lastPos;
  int lastIndex;
  int alpha;
};

// Position in the palette of an escaped cell; also its light and tone.
template <unsigned kFlags>
inline float Position(const RowInput& in, int x, std::uint32_t count, int& lightLevel,
                      float& tone) {
  float v = static_cast<float>(count);
  if constexpr ((kFlags & kSmooth) != 0) {
    float f = in.sm[x];
    if constexpr ((kFlags & kSplit) != 0) {
      const float shade = in.sd[x];
      const int s = static_cast<int>(shade);
      lightLevel = s < 0 ? 0 : s;
      tone = shade - static_cast<float>(s);
    }
    if constexpr ((kFlags & kEnhance) != 0) f = 1.25f - f * 1.25f;
    v = v + f;
  }
  float pos = (v - in.loF) * in.posScale + 1.0f;
  if (pos > in.lastPos) pos = in.lastPos;
  if (!(pos >= 0.0f)) pos = 0.0f;
  return pos;
}

// One pixel on the normal path, in bitmap layout, over the old picture's
// pixel when dissolving; bg is the row's background.
template <unsigned kFlags>
[[gnu::always_inline]] inline std::uint32_t NormalPixel(const RowInput& in, int x, std::uint32_t bg,
                                                        const std::uint32_t* oldRow) {
  const std::uint32_t cell = in.it[x];
  const std::uint32_t state = cell >> 24;
  const std::uint32_t count = cell & kCountMask;
  std::uint32_t colour = bg;
  std::uint32_t cov = 255;
  if (UsesCoverage(state)) cov = in.blend[in.cv[x]];
  if (state != kStateNotComputed && count != 0) {
    int lightLevel = 10000;
    float tone = -1.0f;
    const float pos = Position<kFlags>(in, x, count, lightLevel, tone);
    const int index = std::min(static_cast<int>(pos), in.lastIndex);
    if (index != 0) {
      colour = in.table[index];
      if constexpr ((kFlags & kLight) != 0) {
        colour = ScalePacked(colour, static_cast<std::uint32_t>(lightLevel * 255 / 10000));
      }
      if constexpr ((kFlags & kSplit) != 0) {
        if (tone >= 0.0f && cov == 255) cov = static_cast<std::uint32_t>(tone * 255.0f);
      }
    }
  }
  std::uint32_t out = CoverColour(bg, colour, cov);
  if constexpr ((kFlags & kDissolve) != 0) {
    out = MixPacked(oldRow[x] & 0xFFFFFFu, out, static_cast<std::uint32_t>(in.alpha));
  }
  return out;
}

// (next x 256 x t + (65535 - t) x this x 256) >> 16 per channel.
inline std::uint32_t Lerp16(std::uint32_t thisC, std::uint32_t nextC, std::uint32_t t) {
  return (nextC * 256 * t + (65535 - t) * thisC * 256) >> 16;
}

// The 16-bit value of one pixel on the fine path, before dithering. Channels
// are named by the palette's layout; the table here is in bitmap layout, so
// "r" holds blue and "b" red. Each channel is handled alike.
template <unsigned kFlags>
[[gnu::always_inline]] inline Shade16 FinePixel(const RowInput& in, int x, const Shade16& bg) {
  const std::uint32_t cell = in.it[x];
  const std::uint32_t state = cell >> 24;
  const std::uint32_t count = cell & kCountMask;
  Shade16 colour = bg;
  std::uint32_t cov = 255;
  if (UsesCoverage(state)) cov = in.blend[in.cv[x]];
  std::uint32_t w = cov * 64;
  if (state != kStateNotComputed && count != 0) {
    int lightLevel = 10000;
    float tone = -1.0f;
    const float pos = Position<kFlags>(in, x, count, lightLevel, tone);
    const int index = std::min(static_cast<int>(pos), in.lastIndex);
    if (index != 0) {
      const std::uint32_t t =
          static_cast<std::uint32_t>((pos - static_cast<float>(index)) * 65535.0f);
      const std::uint32_t a = in.table[index];
      const std::uint32_t b = in.table[index + 1];
      colour.r = Lerp16(a & 255, b & 255, t);
      colour.g = Lerp16(a >> 8 & 255, b >> 8 & 255, t);
      colour.b = Lerp16(a >> 16 & 255, b >> 16 & 255, t);
      if constexpr ((kFlags & kLight) != 0) {
        const std::uint32_t light14 = static_cast<std::uint32_t>((lightLevel << 14) / 10000);
        colour.r = colour.r * light14 >> 14;
        colour.g = colour.g * light14 >> 14;
        colour.b = colour.b * light14 >> 14;
      }
      if constexpr ((kFlags & kSplit) != 0) {
        if (tone >= 0.0f && cov == 255) w = static_cast<std::uint32_t>(tone * 16320.0f);
      }
    }
  }
  if (w == 16320) return colour;
  if (cov == 0) return bg;
  const std::uint32_t v = 16383 - w;
  return {(bg.r * v + colour.r * w) >> 14, (bg.g * v + colour.g * w) >> 14,
          (bg.b * v + colour.b * w) >> 14};
}

// The dithering error carried from pixel to pixel, per channel.
struct Carry {
  std::uint32_t r = 0, g = 0, b = 0;
};

inline std::uint32_t Dither(std::uint32_t value, std::uint32_t& carry) {
  value += carry;
  carry = value & 255;
  // A channel at the top of the scale plus a carried error would wrap to 0.
  return std::min<std::uint32_t>(value >> 8, 255);
}

// Dithers one pixel's fine value down to 8 bits a channel and stores it in
// dst[x], keeping the top byte there; over the old picture's pixel by alpha
// when oldRow is given.
[[gnu::always_inline]] inline void DitherPixel(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                               Carry& carry, std::uint32_t* dst,
                                               const std::uint32_t* oldRow, int alpha, int x) {
  const std::uint32_t lo = Dither(r, carry.r);
  const std::uint32_t mid = Dither(g, carry.g);
  const std::uint32_t hi = Dither(b, carry.b);
  std::uint32_t out = hi << 16 | mid << 8 | lo;
  if (oldRow != nullptr) {
    out = MixPacked(oldRow[x] & 0xFFFFFFu, out, static_cast<std::uint32_t>(alpha));
  }
  dst[x] = (dst[x] & 0xFF000000u) | out;
}

// Where FinePixels puts a run's values: channel arrays of the run's length.
struct FineRun {
  std::uint32_t* r;
  std::uint32_t* g;
  std::uint32_t* b;
};

// FinePixel<flags> of pixels x0 .. x0 + n - 1 into out[0 .. n - 1], flags
// below kDissolve. The light levels are the shading plane's own (below
// 131072), as the one-pixel form takes them without overflow.
void FinePixels(unsigned flags, const RowInput& in, const Shade16& bg, int x0, int n,
                const FineRun& out);

// NormalPixel<flags> of pixels x0 .. x0 + n - 1 into dst[x0 ..], each
// keeping the top byte already there; oldRow is the old picture's row when
// flags has kDissolve. The light levels are as for FinePixels.
void NormalPixels(unsigned flags, const RowInput& in, std::uint32_t bg, int x0, int n,
                  std::uint32_t* dst, const std::uint32_t* oldRow);

// A run's fine values for dithering: channel arrays, as FinePixels writes
// them or as they are kept in 16 bits.
template <class T>
struct ChannelRun {
  const T* r;
  const T* g;
  const T* b;
};

// DitherPixel of values[0 .. n - 1] into dst[x0 ..] (oldRow[x0 ..] when
// given), in order, the error running on in carry. The error into a pixel is
// the low byte of the carry in plus all values before it, so the lanes take
// it from a running sum.
void DitherPixels(const ChannelRun<std::uint32_t>& values, int n, Carry& carry, std::uint32_t* dst,
                  const std::uint32_t* oldRow, int alpha, int x0);
void DitherPixels(const ChannelRun<std::uint16_t>& values, int n, Carry& carry, std::uint32_t* dst,
                  const std::uint32_t* oldRow, int alpha, int x0);

namespace row_pixels::wide {
// The same for the first n - n % width pixels; they return how many they did.
int FinePixelsAvx2(unsigned flags, const RowInput& in, const Shade16& bg, int x0, int n,
                   const FineRun& out);
int FinePixelsAvx512(unsigned flags, const RowInput& in, const Shade16& bg, int x0, int n,
                     const FineRun& out);
int NormalPixelsAvx2(unsigned flags, const RowInput& in, std::uint32_t bg, int x0, int n,
                     std::uint32_t* dst, const std::uint32_t* oldRow);
int NormalPixelsAvx512(unsigned flags, const RowInput& in, std::uint32_t bg, int x0, int n,
                       std::uint32_t* dst, const std::uint32_t* oldRow);
int DitherPixelsAvx2(const ChannelRun<std::uint32_t>& values, int n, Carry& carry,
                     std::uint32_t* dst, const std::uint32_t* oldRow, int alpha, int x0);
int DitherPixelsAvx2(const ChannelRun<std::uint16_t>& values, int n, Carry& carry,
                     std::uint32_t* dst, const std::uint32_t* oldRow, int alpha, int x0);
int DitherPixelsAvx512(const ChannelRun<std::uint32_t>& values, int n, Carry& carry,
                       std::uint32_t* dst, const std::uint32_t* oldRow, int alpha, int x0);
int DitherPixelsAvx512(const ChannelRun<std::uint16_t>& values, int n, Carry& carry,
                       std::uint32_t* dst, const std::uint32_t* oldRow, int alpha, int x0);
}  // namespace row_pixels::wide
