// The packed, specialised rows against the formulas written out one channel
// at a time, over random planes and every combination of the settings.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/shared_random.h"
#include "colour/background_shade.h"
#include "colour/colourizer.h"
#include "colour_scene.h"

namespace {

// 41 pixels are not a multiple of 4, 8 or 16, so a row worked in such groups has a remainder to
// handle as well.
constexpr int kW = 41;
constexpr int kH = 23;

// Fills the planes with cells of every state. Both table lookups and ranges count on NextUnit
// staying below 1: the state index is then 0 to 4 and a non-zero count 1 to 300.
void RandomPlanes(ColourScene& s, SharedRandom& r) {
  const std::uint8_t states[] = {kStateExact, kStateChecked, kStateFinal, kStateCoarseEstimate,
                                 kStateNotComputed};
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const double u = r.NextUnit();
      const std::uint32_t count = u < 0.15 ? 0 : static_cast<std::uint32_t>(r.NextUnit() * 300) + 1;
      const std::uint8_t state = states[static_cast<int>(r.NextUnit() * 5)];
      // The whole part carries the light, 0 to 9999, and the fraction the tone. Capping the
      // fraction at 0.999 keeps the float sum from rounding up to the next whole number, which
      // would change both.
      const float shade = r.NextUnit() < 0.1
                              ? -1.0f
                              : static_cast<float>(static_cast<int>(r.NextUnit() * 10000)) +
                                    static_cast<float>(r.NextUnit() * 0.999);
      s.Set(x, y, count, state, static_cast<float>(r.NextUnit()), shade,
            static_cast<std::uint8_t>(r.NextUnit() < 0.3 ? 0 : r.NextUnit() * 256));
    }
  }
}

struct Channels {
  int c[3];
};
// Red is the low byte: 0x0A1E32 splits into 50, 30, 10. Signed ints keep the later products and
// sums free of unsigned conversions.
Channels Split(std::uint32_t v) {
  return {
      {static_cast<int>(v & 255), static_cast<int>(v >> 8 & 255), static_cast<int>(v >> 16 & 255)}};
}

// Expected picture, palette layout, plane rows top down.
std::vector<std::uint32_t> Reference(const ColourScene& s, const std::uint32_t* table, bool fine) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kW) * kH);
  const int L = s.palette.length;
  // With AutoStretch the bounds are those the display holds, so ColourFrame must have measured
  // them before Reference is called. Without it limit 350 gives lo 1, hi 349 and a range of 349.
  int lo = s.display.rangeLow - 1;
  int hi = s.display.rangeHigh;
  if (!s.colour.AutoStretch) {
    lo = 1;
    hi = s.display.limit - 1;
  }
  const int range = hi - lo + 1;
  const bool split = s.texture.Texture || s.texture.Light3D;
  // The dithering remainder passes from pixel to pixel and on into the next row without a reset,
  // so the loops must visit pixels in memory order.
  int carry[3] = {0, 0, 0};
  for (int y = 0; y < kH; ++y) {  // memory rows, bottom up
    const int row = kH - 1 - y;
    const Channels bg = Split(BackgroundShade(table[0], y, kH, s.colour.BackShading));
    const Shade16 b16 = BackgroundShade16(table[0], y, kH, s.colour.BackShading);
    const int bg16[3] = {static_cast<int>(b16.r), static_cast<int>(b16.g), static_cast<int>(b16.b)};
    for (int x = 0; x < kW; ++x) {
      const std::size_t i = s.planes.Index(x, row);
      const std::uint32_t cell = s.planes.iteration[i];
      const int state = static_cast<int>(cell >> 24);
      const int count = static_cast<int>(cell & 0xFFFFFF);
      int light8 = 255, light14 = 16384, cov = 255, index = 0;
      float tone = -1.0f, pos = 0.0f;
      const bool background = state == 0xFF || count == 0;
      if (!background) {
        float v = static_cast<float>(count);
        if (s.render.NewSmoothing) {
          float f = s.planes.smoothing[i];
          if (split) {
            // Shade 5000.25 gives light8 127, light14 8192 and tone 0.25. A shade of -1 is clamped
            // to light 0 and its tone comes out as 0, which later selects the background.
            const float shade = s.planes.shading[i];
            const int S = std::max(0, static_cast<int>(shade));
            light8 = S * 255 / 10000;
            light14 = (S << 14) / 10000;
            tone = shade - static_cast<float>(static_cast<int>(shade));
          }
          if (s.colour.Enhance) f = 1.25f - f * 1.25f;
          v = v + f;
        }
        // v = lo lands on 1 and v = hi + 1 on L - 1. The reciprocal is multiplied, not divided by,
        // since different float rounding could move a pixel to a neighbouring entry. Anything
        // under 1 truncates to index 0, the background.
        pos = (v - static_cast<float>(lo)) *
                  (1.0f / (static_cast<float>(range) / static_cast<float>(L - 2))) +
              1.0f;
        pos = std::min(pos, static_cast<float>(L - 1));
        pos = std::max(pos, 0.0f);
        index = std::min(static_cast<int>(pos), L - 1);
      }
      // Only states with one of these bits set use their coverage; 0xFF has both bits and must be
      // excluded by name.
      if (state != 0xFF && (state & 0x0C) != 0)
        cov = s.display.blendTable.weight[s.planes.coverage[i]];
      int px[3];
      if (!fine) {
        int c[3];
        if (index == 0) {
          std::copy(bg.c, bg.c + 3, c);
        } else {
          const Channels t = Split(table[index]);
          for (int k = 0; k < 3; ++k) c[k] = s.texture.Light3D ? t.c[k] * light8 >> 8 : t.c[k];
          // Tone replaces only full coverage, so a partly covered cell keeps its own weight.
          if (tone >= 0 && cov == 255) cov = static_cast<int>(tone * 255);
        }
        for (int k = 0; k < 3; ++k) {
          // The ends need their own cases because the weights sum to 255 but the shift divides by
          // 256: white over white at 127 would give 65025 >> 8 = 254.
          px[k] = cov == 255 ? c[k]
                  : cov == 0 ? bg.c[k]
                             : (bg.c[k] * (255 - cov) + c[k] * cov) >> 8;
        }
      } else {
        int w = cov * 64;
        std::uint32_t c[3];
        if (index == 0) {
          for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint32_t>(bg16[k]);
        } else {
          // index can be L - 1, so the table must hold at least one entry past L, even though t is
          // 0 there.
          const std::uint32_t t =
              static_cast<std::uint32_t>((pos - static_cast<float>(index)) * 65535.0f);
          const Channels a = Split(table[index]);
          const Channels b = Split(table[index + 1]);
          for (int k = 0; k < 3; ++k) {
            // Needs unsigned 32-bit arithmetic: the weights sum to 65535, so the largest total is
            // 65280 x 65535, just below 2^32.
            c[k] = (static_cast<std::uint32_t>(b.c[k]) * 256 * t +
                    (65535 - t) * static_cast<std::uint32_t>(a.c[k]) * 256) >>
                   16;
            if (s.texture.Light3D) c[k] = c[k] * static_cast<std::uint32_t>(light14) >> 14;
          }
          if (tone >= 0 && cov == 255) w = static_cast<int>(tone * 16320);
        }
        for (int k = 0; k < 3; ++k) {
          int v;
          // 16320 is 255 x 64, full weight. Tone 0 makes w 0 while cov stays 255, so it takes the
          // blend: a background of 8192 becomes 8191, not 8192.
          if (w == 16320) {
            v = static_cast<int>(c[k]);
          } else if (cov == 0) {
            v = bg16[k];
          } else {
            v = static_cast<int>(
                (static_cast<std::uint32_t>(bg16[k]) * static_cast<std::uint32_t>(16383 - w) +
                 c[k] * static_cast<std::uint32_t>(w)) >>
                14);
          }
          // The remainder is kept before clamping. 65535 plus a carry of 255 is 65790, whose upper
          // part is 256, hence the limit of 255.
          v += carry[k];
          carry[k] = v & 255;
          px[k] = std::min(255, v >> 8);
        }
      }
      out[static_cast<std::size_t>(row) * kW + x] =
          static_cast<std::uint32_t>(px[0] | px[1] << 8 | px[2] << 16);
    }
  }
  return out;
}

TEST(ColourPaths, MatchTheFormulasChannelByChannel) {
  // One generator feeds all combinations, planes and palettes alike, so a combination run alone
  // would see different data.
  SharedRandom r;
  r.Seed(404);
  for (int combo = 0; combo < 64; ++combo) {
    ColourScene s(kW, kH);
    RandomPlanes(s, r);
    s.render.NewSmoothing = combo & 1;
    s.texture.Texture = (combo & 2) != 0;
    s.texture.Light3D = (combo & 4) != 0;
    s.colour.Enhance = (combo & 8) != 0;
    s.colour.AutoStretch = (combo & 16) != 0;
    const bool fine = (combo & 32) != 0;
    s.display.fineColouring = fine ? 1 : 0;
    s.colour.BackShading = 0.3f;
    s.display.limit = 350;
    BuildBlendTable(s.display.blendTable, 0.4);
    s.palette.GeneratePalette(r, 111.8, false);
    s.palette.SetBackground(combo % 3 == 0 ? 0x00FF30u : 0x202020u);
    ColourRequest measure;
    measure.recompute = true;
    ColourFrame(s.display, s.display.frameImage, measure);
    // Must follow ColourFrame, which stores the measured range that Reference reads.
    const std::vector<std::uint32_t> expect = Reference(s, s.palette.table.data(), fine);
    for (int row = 0; row < kH; ++row) {
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(s.Pixel(x, row), expect[static_cast<std::size_t>(row) * kW + x])
            << "combo " << combo << " at " << x << "," << row;
      }
    }
  }
}

}  // namespace
