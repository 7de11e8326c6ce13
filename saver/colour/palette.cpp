/*
 * Builds a table of packed colours from three cosine waves, one per channel, and crossfades from
 * an earlier table to the current one. Changes to the wave parameters just set dirty; the next
 * DisplayTable or StartFade call then rebuilds through BuildTable, which warps the entry positions
 * by Gamma and hands ranges of entries to BuildEntries. There the wave levels pass through the
 * optional HLS conversion, then Compress, then PackLevels. A fade keeps its old colours in
 * fadeFrom and its mix in fadeOut, while table holds the target, so StartFade has to be called
 * before the parameters change.
 */
#include "colour/palette.h"

#include <algorithm>
#include <cmath>

#include "colour/hls_colour.h"
#include "colour/job_runner.h"
#include "engine/maths_arrays.h"
#include "maths/lane_maths.h"

namespace {

// One channel's wave with a preview shift and stretch applied.
struct ChannelWave {
  double frequency;  // Theta / stretch
  double phase;      // (Offset + shift) * Theta + Color
  double power;
  double contrast;
  double base;  // (Brightness - Contrast / 2) * 256, the low bound
  double high;  // Contrast * 255 + base
};

// The level is cos(theta * (x / stretch + offset + shift) + colour) mapped to 0..1, shaped and
// scaled. Stretch 2 therefore doubles the wavelength but leaves the shift at full size; it must
// not be 0. Contrast 1 with brightness 0.5 gives base 0 and high 255.
ChannelWave MakeWave(double theta, double colour, double offset, double power, double contrast,
                     double brightness, double shift, double stretch) {
  ChannelWave w;
  w.frequency = theta / stretch;
  w.phase = (offset + shift) * theta + colour;
  w.power = power;
  w.contrast = contrast;
  w.base = (brightness - contrast / 2) * 256;
  w.high = contrast * 255 + w.base;
  return w;
}

struct Waves {
  ChannelWave c[3];
  bool hls;
};

Waves MakeWaves(const Palette& p, double shift, double stretch) {
  Waves w;
  w.c[0] = MakeWave(p.ThetaR, p.ColorR, p.OffsetR, p.ColorPowR, p.ContrastR, p.BrightnessR, shift,
                    stretch);
  w.c[1] = MakeWave(p.ThetaG, p.ColorG, p.OffsetG, p.ColorPowG, p.ContrastG, p.BrightnessG, shift,
                    stretch);
  w.c[2] = MakeWave(p.ThetaB, p.ColorB, p.OffsetB, p.ColorPowB, p.ContrastB, p.BrightnessB, shift,
                    stretch);
  // With hls set, the three waves stand for hue, lightness and saturation instead of red, green
  // and blue.
  w.hls = p.DoHLS != 0;
  return w;
}

// The cosine is moved into 0..1 before the power, because a negative base with a fractional
// exponent would give NaN.
inline double Level(const ChannelWave& w, double x) {
  const double wave = (maths::Cos(w.frequency * x + w.phase) + 1) * 0.5;
  // pow(w, 1) is w exactly; most palettes keep an exponent of 1 somewhere.
  const double shaped = w.power == 1.0 ? wave : maths::Pow(wave, w.power);
  return shaped * 255 * w.contrast + w.base;
}

void Compress(const Waves& w, double (&level)[3]) {
  // Highlights: levels above the knee are squeezed under 255, and half of
  // any excess spills into the other channels so bright colours whiten.
  for (int c = 0; c < 3; ++c) {
    const double high = w.c[c].high;
    if (high > 256) {
      // The root curve meets the straight part at the knee and takes high to 255. With high 275
      // the knee is 245: level 275 becomes sqrt(30 / 30) * 10 + 245 = 255, and its excess of 20
      // adds 10 to both other channels. The excess is taken before the level is overwritten. Spill
      // can still push a channel past 255, which ToByte caps.
      const double knee = 255 - (high - 255) / 2;
      if (level[c] > knee) {
        const double excess = level[c] - 255;
        level[c] = std::sqrt((level[c] - knee) / (high - knee)) * (high - 255) / 2 + knee;
        if (excess > 0) {
          level[(c + 1) % 3] += excess / 2;
          level[(c + 2) % 3] += excess / 2;
        }
      }
    }
  }
  // Shadows: the mirror image, pulling negative levels above 0.
  for (int c = 0; c < 3; ++c) {
    const double low = w.c[c].base;
    if (low < 0) {
      // With low -20 and high at least 20 the knee is 10: level -20 rises to 0 and level 0 to
      // about 4.2. Half of the old negative level is added to the other two channels, darkening
      // them.
      const double knee = std::min(w.c[c].high / 2, -low / 2);
      if (level[c] < knee) {
        const double old = level[c];
        level[c] = knee - std::sqrt((knee - level[c]) / (knee - low)) * knee;
        if (old < 0) {
          level[(c + 1) % 3] += old / 2;
          level[(c + 2) % 3] += old / 2;
        }
      }
    }
  }
}

// The colour from its three wave levels (Level of each channel).
inline ChannelLevels ColourOfLevels(const Waves& w, double (&level)[3]) {
  if (w.hls) {
    // Level 128 becomes a hue of 180 degrees, while lightness and saturation are brought to 0..1.
    // The result is scaled back by 256, so a full channel comes out as 256 and relies on the later
    // cap at 255.
    const float h = static_cast<float>(level[0] * 360) / 256;
    const float l = static_cast<float>(level[1] / 256);
    const float s = static_cast<float>(level[2] / 256);
    const RgbUnit rgb = HlsToRgb(h, l, s);
    level[0] = rgb.r * 256.0f;
    level[1] = rgb.g * 256.0f;
    level[2] = rgb.b * 256.0f;
  }
  Compress(w, level);
  return {level[0], level[1], level[2]};
}

inline ChannelLevels Colour(const Waves& w, double x) {
  double level[3] = {Level(w.c[0], x), Level(w.c[1], x), Level(w.c[2], x)};
  return ColourOfLevels(w, level);
}

// Level over many positions at once, with the array maths (the same bits as
// Level): out[j] = Level(w, xs[j]).
void Levels(const ChannelWave& w, const double* xs, int n, double* scratch, double* out) {
  // The positions in xs stay untouched because BuildEntries passes the same ones for all three
  // channels. The steps follow Level in order, including the skipped power of 1; a change to one
  // belongs in the other too, or PaletteColour and the table drift apart.
  for (int j = 0; j < n; ++j) scratch[j] = w.frequency * xs[j] + w.phase;
  maths_arrays::Cos(scratch, scratch, n);
  for (int j = 0; j < n; ++j) scratch[j] = (scratch[j] + 1) * 0.5;
  if (w.power != 1.0) maths_arrays::Pow(scratch, w.power, scratch, n);
  for (int j = 0; j < n; ++j) out[j] = scratch[j] * 255 * w.contrast + w.base;
}

// Both tests come before the cast, since converting NaN or an out-of-range value to an integer is
// undefined. Fractions are dropped: 254.9 gives 254.
inline std::uint32_t ToByte(double v) {
  if (!(v > 0)) return 0;  // negative, or not a number
  if (v >= 255) return 255;
  return static_cast<std::uint32_t>(v);
}

inline std::uint32_t BlendEntry(std::uint32_t fresh, std::uint32_t old, float t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const float n = static_cast<float>((fresh >> shift) & 255);
    const float o = static_cast<float>((old >> shift) & 255);
    out |= static_cast<std::uint32_t>(n * t + o * (1.0f - t)) << shift;
  }
  return out;
}

}  // namespace

// Red goes in the low byte: levels 255, 128, 0 pack to 0x0080FF.
std::uint32_t PackLevels(const ChannelLevels& levels) {
  return ToByte(levels.r) | ToByte(levels.g) << 8 | ToByte(levels.b) << 16;
}

Palette::Palette(int len) : length(len) {
  table.assign(static_cast<std::size_t>(length) + kPaletteSpare, 0);
}

// Takes x as an already warped position, so neither Gamma, the split, the background nor a running
// fade affects the result.
ChannelLevels Palette::PaletteColour(double x, double shift, double stretch) const {
  return Colour(MakeWaves(*this, shift, stretch), x);
}

// The warp is kept until Gamma or the table size changes. With Gamma 2 and length 4096, entry 1024
// maps to 4096 * sqrt(0.25) = 2048. Gamma must not be 0.
void Palette::EnsureWarp() {
  const std::size_t entries = static_cast<std::size_t>(length) + kPaletteSpare;
  if (warp_.size() == entries && warpGamma_ == Gamma) return;
  warp_.resize(entries);
  const double exponent = 1 / Gamma;
  // length * (i / length)^exponent, the powers over the whole table at once.
  for (std::size_t i = 0; i < entries; ++i) warp_[i] = static_cast<double>(i) / length;
  maths_arrays::Pow(warp_.data(), exponent, warp_.data(), static_cast<int>(entries));
  for (std::size_t i = 0; i < entries; ++i) warp_[i] = length * warp_[i];
  warpGamma_ = Gamma;
}

void Palette::BuildEntries(int first, int end, double shift, double stretch) {
  const Waves waves = MakeWaves(*this, shift, stretch);
  // Length 65536 gives a band of 16. Below 4096 it is 0, and then no entry falls on the seam, so
  // the division by band is not reached.
  const int band = length / 4096;
  const int split = SplitAt;
  // A chunk of entries at a time: every position the chunk needs (one per
  // entry, two on the seam), then each channel's levels over all of them.
  constexpr int kChunk = 256;
  double xs[2 * kChunk];
  double scratch[2 * kChunk];
  double levels[3][2 * kChunk];
  for (int start = first; start < end; start += kChunk) {
    const int stop = std::min(end, start + kChunk);
    int n = 0;
    for (int i = start; i < stop; ++i) {
      const double x = warp_[static_cast<std::size_t>(i)];
      if (i >= split) {
        xs[n++] = x;
      } else if (i > split - band) {
        // The plain position goes first and the skipped one second; the loop that reads the levels
        // back takes them in that order.
        xs[n++] = x;
        xs[n++] = x + SplitSkip;
      } else {
        xs[n++] = x + SplitSkip;
      }
    }
    for (int c = 0; c < 3; ++c) Levels(waves.c[c], xs, n, scratch, levels[c]);
    int j = 0;
    auto next = [&] {
      double level[3] = {levels[0][j], levels[1][j], levels[2][j]};
      ++j;
      return ColourOfLevels(waves, level);
    };
    for (int i = start; i < stop; ++i) {
      ChannelLevels out;
      // This test must sort entries exactly as the loop that filled xs did, otherwise j slips and
      // all later entries of the chunk get their neighbours' colours.
      if (i >= split || i <= split - band) {
        out = next();
      } else {
        // The seam: a soft 16-entry blend into the split-off colours.
        const ChannelLevels a = next();
        const ChannelLevels b = next();
        // With a band of 16, the entry just below the split takes 1/16 of the skipped colour and
        // the one 15 below takes 15/16. Mixing unrounded levels means the fraction is dropped just
        // once, in PackLevels.
        const double w = static_cast<double>(split - i) / band;
        out = {(1 - w) * a.r + w * b.r, (1 - w) * a.g + w * b.g, (1 - w) * a.b + w * b.b};
      }
      table[static_cast<std::size_t>(i)] = PackLevels(out);
    }
  }
}

namespace {

struct BuildBatch {
  Palette* palette;
  double shift;
  double stretch;
  int jobs;
  int entries;
};

}  // namespace

void Palette::BuildJob(void* context, int job) {
  const BuildBatch& b = *static_cast<const BuildBatch*>(context);
  // Shares meet without gap or overlap: 10 entries over 3 jobs give 0..2, 3..5 and 6..9. The
  // product is formed in long long so that it cannot overflow an int.
  const int first = static_cast<int>(static_cast<long long>(b.entries) * job / b.jobs);
  const int end = static_cast<int>(static_cast<long long>(b.entries) * (job + 1) / b.jobs);
  b.palette->BuildEntries(first, end, b.shift, b.stretch);
}

void Palette::BuildTable(double shift, double stretch) {
  // The jobs read warp_ at the same time, so it has to be complete before any of them starts.
  EnsureWarp();
  const int entries = length + kPaletteSpare;
  const int jobs = buildRunner ? buildRunner->ThreadCount() : 1;
  if (jobs > 1) {
    // The batch can live on the stack because RunJobs returns only when every job has returned.
    BuildBatch batch{this, shift, stretch, jobs, entries};
    buildRunner->RunJobs(&Palette::BuildJob, &batch, jobs);
  } else {
    BuildEntries(0, entries, shift, stretch);
  }
  // Entry 0 is the background, so it is set after the jobs, which write a wave colour there.
  // Clearing dirty applies to a shifted or stretched table too: DisplayTable keeps serving it
  // until a setter marks the palette dirty.
  table[0] = Background;
  dirty = false;
}

void Palette::FillFadeOut() {
  const float t = static_cast<float>(fadeStep) / static_cast<float>(fadeSteps);
  fadeOut.resize(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) fadeOut[i] = BlendEntry(table[i], fadeFrom[i], t);
}

// Puts the current mix into table, replacing the fade's target colours, and leaves fadeStep for
// the caller to set.
void Palette::BakeFade() {
  if (fadeStep == 0) return;
  FillFadeOut();
  table = fadeOut;
}

// Each call moves a running fade on by one step unless it is held, so call it once per picture.
// After StartFade with 4 steps, the calls return the mixes 2/4 and 3/4, then the plain table. The
// pointer may be to table or to fadeOut, whose contents a later call can rewrite.
const std::uint32_t* Palette::DisplayTable() {
  if (dirty) BuildTable(0.0, 1.0);
  if (fadeStep == 0) return table.data();
  if (!fadeHold) {
    ++fadeStep;
    if (fadeStep >= fadeSteps) {
      fadeStep = 0;
      return table.data();
    }
  }
  FillFadeOut();
  return fadeOut.data();
}

void Palette::StartFade(bool start, int steps) {
  // The fade starts from the colours the parameters give now.
  if (dirty) BuildTable(0.0, 1.0);
  if (!start) {
    // Ending a fade completes it: the table already holds the new colours.
    fadeStep = 0;
    return;
  }
  // If a fade is still running, its present mix becomes the start of the next one, so the colours
  // do not jump.
  BakeFade();
  if (fadeHold || steps < 1) {
    fadeStep = 0;
    return;
  }
  fadeFrom = table;
  fadeSteps = static_cast<std::uint32_t>(steps);
  fadeStep = 1;
  fadeHold = false;
}

// A hold takes effect only during a fade; DisplayTable then repeats the same mix until it is
// released.
void Palette::HoldFade(bool hold) {
  if (!hold) {
    fadeHold = false;
  } else if (fadeStep != 0) {
    fadeHold = true;
  }
}

// Entry 0 is written directly, so no rebuild is needed; Background carries the colour through
// later rebuilds.
void Palette::SetBackground(std::uint32_t colour) {
  table[0] = colour;
  Background = colour;
}

void Palette::SetGamma(double g) {
  if (g == Gamma) return;
  Gamma = g;
  dirty = true;
}

void Palette::SetHues(double v) {
  ColorPowR = ColorPowG = ColorPowB = ColorPowAll = v;
  dirty = true;
}

void Palette::SetSplit(double fraction, double skip) {
  // Adding 0.5 rounds to the nearest entry. A negative skip leaves the present SplitSkip as it is.
  SplitAt = static_cast<std::int32_t>(length * fraction + 0.5);
  if (skip >= 0) SplitSkip = length * skip;
  dirty = true;
}

// Returns the split as a warped position in 0..1, not the fraction given to SetSplit: with Gamma
// 2, a split at a quarter of the entries gives 0.5.
double Palette::SplitPosition() const {
  const double f = static_cast<double>(SplitAt) / length;
  if (f <= 0 || SplitAt < 1) return 0.0;
  return std::min(1.0, maths::Pow(f, 1 / Gamma));
}

// A lone all moves the three channels together. Once any channel is given, all moves MainOffset
// alone; without all, MainOffset follows the mean, and only if the three are present: 3, 6 and 0
// move it by 3.
void Palette::ShiftPalette(std::optional<double> all, std::optional<double> r,
                           std::optional<double> g, std::optional<double> b) {
  if (!r && !g && !b && all) {
    r = g = b = all;
  }
  if (r) OffsetR += *r;
  if (g) OffsetG += *g;
  if (b) OffsetB += *b;
  if (all) {
    MainOffset += *all;
  } else if (r && g && b) {
    MainOffset += (*r + *g + *b) / 3;
  }
  dirty = true;
}

// Theta times offset stays the same, so the colour at position 0 is kept and the waves widen from
// there by k, which must not be 0.
void Palette::StretchPalette(double k) {
  ThetaR /= k;
  ThetaG /= k;
  ThetaB /= k;
  OffsetR *= k;
  OffsetG *= k;
  OffsetB *= k;
  MainOffset *= k;
  dirty = true;
}

// Each unit of n is one percent: n = 10 multiplies by about 1.105. The exponents are clamped
// separately, so their ratios can change at the limits and a negative n may not undo the step.
void Palette::ScaleHues(double n) {
  const double f = maths::Pow(1.01, n);
  auto scale = [f](double& v) { v = std::clamp(v * f, 0.05, 50.0); };
  scale(ColorPowAll);
  scale(ColorPowR);
  scale(ColorPowG);
  scale(ColorPowB);
  dirty = true;
}

void Palette::SaveLevels() {
  savedContrast[0] = ContrastR;
  savedContrast[1] = ContrastG;
  savedContrast[2] = ContrastB;
  savedBrightness[0] = BrightnessR;
  savedBrightness[1] = BrightnessG;
  savedBrightness[2] = BrightnessB;
}

void Palette::AdjustBrightness(double d) {
  BrightnessR = std::clamp(savedBrightness[0] + d, -0.4, 1.4);
  BrightnessG = std::clamp(savedBrightness[1] + d, -0.4, 1.4);
  BrightnessB = std::clamp(savedBrightness[2] + d, -0.4, 1.4);
  dirty = true;
}

// Also starts from the saved values. The floor of 0.05 keeps a wave about 13 levels high, where 0
// would flatten the channel to one level.
void Palette::AdjustContrast(double d) {
  ContrastR = std::clamp(savedContrast[0] + d, 0.05, 1.0);
  ContrastG = std::clamp(savedContrast[1] + d, 0.05, 1.0);
  ContrastB = std::clamp(savedContrast[2] + d, 0.05, 1.0);
  dirty = true;
}
