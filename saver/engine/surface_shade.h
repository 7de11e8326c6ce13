#pragma once
#include "engine/fractal_location.h"
#include "engine/shade_context.h"
#include "engine/shade_statistics.h"
#include "engine/texture_shape.h"

// The escaped point being shaded, as the escape kernel left it.
struct ShadePoint {
  double x = 0.0;  // the point
  double y = 0.0;
  int count = 0;      // escape count, below maxIt
  double frac = 0.0;  // smoothing fraction of that escape
  double zx = 0.0;    // the final z
  double zy = 0.0;
  int maxIt = 256;  // iteration limit in force (the resolved value, never 0)
};

// Escape result (same limit, map and form, with smoothing) at one of the two
// half-step neighbours the relief's normal is estimated from.
struct ShadeNeighbour {
  double x = 0.0;  // where it was evaluated
  double y = 0.0;
  int count = 0;
  double frac = 0.0;
};

struct ShadeNeighbours {
  ShadeNeighbour column;  // at the point + colStep / 2
  ShadeNeighbour row;     // at the point + rowStep / 2
};

// Where the two neighbours lie. Batched and single-point paths both take
// their positions from here, so they evaluate exactly the same points.
inline Complex2 HalfStepNeighbour(double x, double y, Complex2 step) {
  return {x + step.re / 2.0, y + step.im / 2.0};
}

// The single-precision pi the angle coordinate is divided by.
inline constexpr float kShadePi = 3.14159265358979f;

// count + frac in single precision: the relief's height is -ln of it.
inline float ShadeMu(int count, double frac) {
  return static_cast<float>(count) + static_cast<float>(frac);
}
// How deep the point lies toward the limit: mu / maxIt.
inline float ShadeDepth(float mu, int maxIt) { return mu / static_cast<float>(maxIt); }
// The angular coordinate in (-1, 1] from atan2 of the final z.
inline float ShadeAngle(double atan2OfZ) { return static_cast<float>(atan2OfZ) / kShadePi; }

// The logarithms, the power and the angle the shade of one point is made
// from. ShadeLogsOf computes them for one point; the batched path computes
// them for many points at once through maths_arrays (BatchShadeLogs), with
// the same bits.
struct ShadeLogs {
  float angle = 0.0f;          // ShadeAngle(atan2(zy, zx))
  float height = 0.0f;         // -ln(mu)
  float depthLog = 0.0f;       // ln(depth + 10)
  float contrastCurve = 0.0f;  // (1 - depth)^ContrastPow
  float rowHeight = 0.0f;      // -ln(mu) of the neighbours, when context.needsNeighbours
  float columnHeight = 0.0f;
};

ShadeLogs ShadeLogsOf(const ShadeContext& context, const ShadePoint& point,
                      const ShadeNeighbours& neighbours);

// A shade up to its tone curve T^e. The batched path (batch_tone.h) takes the
// same steps over many points at once.
struct ShadeTone {
  float T = 0.0f;         // the texture's height (or the light, for the light-tone shape)
  float e = 1.0f;         // the contrast exponent from the depth
  float contrast = 0.0f;  // the contrast factor from the depth
  float light = 0.0f;     // the light level before its clamp
  float shadow = 0.0f;
  float solid = 0.0f;  // the texture's solid mask
};

ShadeTone ShadeToneOf(const ShadeContext& context, ShadeStatistics& statistics,
                      const ShadePoint& point, const ShadeNeighbours& neighbours,
                      const ShadeLogs& logs);

// Whether the surface is flat: no texture, no light, and not the light-tone
// shape. The shade then leaves frac alone, and its tone is FlatShadeTone with
// the point's contrast factor; T is 0, so the tone curve 0^e is 0 whenever e
// is finite (count + frac finite).
inline bool ShadeIsFlat(const TextureSettings& s) {
  return !s.Texture && !s.Light3D && s.Shape != kShapeLightTone;
}
inline ShadeTone FlatShadeTone(const TextureSettings& s) {
  ShadeTone tone;
  tone.T = 0.0f;
  tone.light = 1.0f;
  tone.shadow = s.Shadow;
  tone.solid = 1.0f;
  return tone;
}
// The contrast factor from contrastCurve = (1 - depth)^ContrastPow.
inline float ShadeContrast(const TextureSettings& s, float contrastCurve) {
  return contrastCurve * (s.ContrastHi - s.ContrastLo) + s.ContrastLo;
}

// The packed shade from its tone and toneCurve = maths::Pow(tone.T, tone.e);
// may change frac as Shade does.
float FinishShade(const ShadeContext& context, const ShadeTone& tone, float toneCurve, float& frac);

// The packed surface shade of an escaped point: integer part = the light
// level trunc(S * 10000) with S in [0, 1], fractional part = the tone in
// [0, 0.999]. The neighbours are read only when context.needsNeighbours.
// frac is the smoothing fraction the renderer will store; the straw length or
// the solid mask of the texture may change it.
float Shade(const ShadeContext& context, ShadeStatistics& statistics, const ShadePoint& point,
            const ShadeNeighbours& neighbours, float& frac);

// The shade of a point with neither texture nor light (Texture 0, 3DLight
// off): full light, tone 0.999.
inline constexpr float kUnlitShade = 10000.999f;
