#pragma once
#include "engine/fractal_location.h"
#include "engine/shade_context.h"
#include "engine/shade_statistics.h"

// The surface shades of a batch's escaped points at the width of the active
// kernel mode: the relief's normal, the two lights, the dots texture and the
// finishing of the shade, each point through exactly the operations that
// ShadeToneOf and FinishShade take for it, so the bits are the same in every
// mode. The batch takes the logarithms (BatchShadeLogs) and the tone curves
// (maths_arrays::PowOfFloats) itself.

// One entry per escaped point, k = 0 .. m - 1.
struct ToneColumns {
  const double* x = nullptr;  // the point
  const double* y = nullptr;
  Complex2 colStep{0.0, 0.0};  // the neighbours lie half these steps away
  Complex2 rowStep{0.0, 0.0};
  // The point's ShadeLogs, column by column.
  const float* angle = nullptr;
  const float* height = nullptr;
  const float* columnHeight = nullptr;  // with the relief's light only
  const float* rowHeight = nullptr;
  const float* depthLog = nullptr;
  const float* contrastCurve = nullptr;
  const float* dotAngle = nullptr;  // the dots' powers (TextureInLanes with kShapeDots)
  const float* dotBand = nullptr;
  // The texture worked out point by point, when !TextureInLanes.
  const float* textureT = nullptr;
  const float* textureSolid = nullptr;
};

// A shade up to its tone curve (ShadeTone), column by column.
struct ToneOutputs {
  float* T = nullptr;
  float* e = nullptr;
  float* contrast = nullptr;
  float* light = nullptr;
  float* solid = nullptr;
};

// Whether BatchTones takes these settings: everything but the circle trap's
// light, whose normal comes from the trap instead of the neighbours.
bool TonesInLanes(const ShadeContext& context);
// Whether BatchTones works out the texture itself (none, or the dots placed
// by the angle); otherwise the caller fills textureT and textureSolid.
bool TextureInLanes(const ShadeContext& context);

// The tones of m escaped points (ShadeToneOf). Raises the frame's maximum
// raw light once, by the brightest point of the batch, which is what raising
// it point by point leaves behind.
void BatchTones(const ShadeContext& context, ShadeStatistics& statistics, const ToneColumns& in,
                int m, const ToneOutputs& out);

// The shades of m points from their tones and tone curves (FinishShade);
// frac is the smoothing fraction in single precision, changed as FinishShade
// changes it.
void BatchFinishShades(const ShadeContext& context, const ToneOutputs& tones,
                       const float* toneCurve, int m, float* frac, float* shades);

// Where the tone's texture comes from.
enum ToneTexture : int {
  kToneTextureOff = 0,    // texture off: T 0, solid 1
  kToneTextureBlank = 1,  // a shape that draws nothing: T 0, solid 0
  kToneTextureDots = 2,   // the dots placed by the angle, in the lanes
  kToneTextureGiven = 3,  // worked out point by point: textureT and textureSolid
};

// Every lane function takes its settings through these numbers, worked out
// once per batch.
struct ToneConstants {
  bool light3D = false;
  bool twoLights = false;
  bool lightTone = false;  // the light-tone shape: the light is the tone
  ToneTexture texture = kToneTextureOff;
  bool halfShift = false;
  bool look3D = false;
  double colHalfRe = 0.0, colHalfIm = 0.0, rowHalfRe = 0.0, rowHalfIm = 0.0;
  float light1X = 0.0f, light1Y = 0.0f, light2X = 0.0f, light2Y = 0.0f;
  float positionScale = 1.0f;  // ShadeContext's
  float lightScale = 1.0f;  // the normaliser times 1.4
  float contrastLo = 0.0f, contrastSpan = 0.0f;
  float dotOffset = 0.0f, dotRadius = 0.0f, dotFlat = 0.0f, bumpOut = 0.0f;
  // Finishing.
  bool textureOrLight = false;
  bool solids = false;
  float strawLength = 0.0f;
  float shadow = 0.0f;
};

namespace batch_tone::wide {
// Each returns the brightest raw light of the batch (0 when none is lit).
float TonesAvx2(const ToneConstants& c, const ToneColumns& in, int m, const ToneOutputs& out);
float TonesAvx512(const ToneConstants& c, const ToneColumns& in, int m, const ToneOutputs& out);
void FinishAvx2(const ToneConstants& c, const ToneOutputs& tones, const float* toneCurve, int m,
                float* frac, float* shades);
void FinishAvx512(const ToneConstants& c, const ToneOutputs& tones, const float* toneCurve, int m,
                  float* frac, float* shades);
}  // namespace batch_tone::wide
