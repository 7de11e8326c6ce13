/*
 * Turns the shade settings into one set of plain numbers per batch and runs the tone and finishing
 * loops at the lane width of the active kernel mode. BatchTones writes the tone columns, the
 * caller works out the tone curve, and BatchFinishShades reads both to give the shades, so the
 * calls must come in that order. Both take their numbers from ConstantsOf, which keeps the two
 * halves on the same settings.
 */
#include "engine/batch_tone.h"

#include "engine/kernel_mode.h"
#include "engine/surface_shade.h"
#include "engine/texture_shape.h"
#include "engine/batch_tone_lanes.h"

namespace {

// The shapes TextureShape draws nothing for: T 0 and solid 0.
bool TextureBlank(int shape) {
  switch (shape) {
    case kShapeAngularWaves:
    case kShapeSineDots:
    case kShapeDots:
    case kShapeStraws:
    case kShapeRings:
    case kShapePetals:
    case kShapeSquares:
    case kShapeStrawBranches:
    case kShapeWaves:
    case kShapeSineBand:
    case kShapeCircleBranches:
    case kShapeGrain:
    case kShapePlainDots:
      return false;
    default:
      return true;
  }
}

// The finishing pass hands in null for both pointers: the light scale then stays 1 and the half
// steps 0, and Finish reads neither.
ToneConstants ConstantsOf(const ShadeContext& context, const ShadeStatistics* statistics,
                          const ToneColumns* in) {
  const TextureSettings& s = context.settings;
  ToneConstants c;
  c.light3D = s.Light3D;
  c.twoLights = s.NumLights > 1;
  c.lightTone = s.Shape == kShapeLightTone;
  if (!s.Texture) {
    c.texture = kToneTextureOff;
  } else if (s.Shape == kShapeDots) {
    c.texture = kToneTextureDots;
  } else if (TextureBlank(s.Shape)) {
    c.texture = kToneTextureBlank;
  } else {
    c.texture = kToneTextureGiven;
  }
  c.halfShift = s.HalfShift;
  c.look3D = s.Look3D;
  if (in != nullptr) {
    c.colHalfRe = in->colStep.re / 2.0;
    c.colHalfIm = in->colStep.im / 2.0;
    c.rowHalfRe = in->rowStep.re / 2.0;
    c.rowHalfIm = in->rowStep.im / 2.0;
  }
  c.light1X = context.light1X;
  c.light1Y = context.light1Y;
  c.light2X = context.light2X;
  c.light2Y = context.light2Y;
  c.positionScale = context.positionScale;
  if (statistics != nullptr) {
    c.lightScale = static_cast<float>(statistics->LightNormaliser()) * 1.4f;
  }
  c.contrastLo = s.ContrastLo;
  c.contrastSpan = s.ContrastHi - s.ContrastLo;
  // The relief shifts the dot's two bumps by this offset along both axes, so the radius gives it
  // up: size 0.5 gives offset 0.01 and radius 0.24, still reaching 0.25.
  c.dotOffset = s.Look3D ? s.ShapeSize * 0.02f : 0.0f;
  c.dotRadius = s.ShapeSize / 2.0f - c.dotOffset;
  c.dotFlat = s.FlatSize * c.dotRadius;
  c.bumpOut = s.BumpOut;
  c.textureOrLight = s.Texture || s.Light3D;
  c.solids = s.Solids;
  c.strawLength = s.StrawLength;
  // Tones moves the light into T and leaves light 0 for this shape; without shadow S stays 1, so
  // that 0 darkens nothing.
  c.shadow = c.lightTone ? 0.0f : s.Shadow;
  return c;
}

}  // namespace

bool TonesInLanes(const ShadeContext& context) {
  return !context.settings.Light3D || context.needsNeighbours;
}

bool TextureInLanes(const ShadeContext& context) {
  const TextureSettings& s = context.settings;
  // Must be true exactly where ConstantsOf does not choose kToneTextureGiven, or Tones would read
  // texture columns the caller never filled.
  return !s.Texture || s.Shape == kShapeDots || TextureBlank(s.Shape);
}

void BatchTones(const ShadeContext& context, ShadeStatistics& statistics, const ToneColumns& in,
                int m, const ToneOutputs& out) {
  if (m <= 0) return;
  const ToneConstants c = ConstantsOf(context, &statistics, &in);
  float brightest = 0.0f;
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      brightest = batch_tone::wide::TonesAvx512(c, in, m, out);
      break;
    case KernelMode::Avx2:
      brightest = batch_tone::wide::TonesAvx2(c, in, m, out);
      break;
    default:
      brightest = batch_tone::lanes::Tones<lane_set::ScalarLanes>(c, in, m, out);
      break;
  }
  // The light scale was read before this raise, so a batch's own brightest point does not change
  // its scale.
  if (c.light3D) statistics.RaiseMaxRawLight(brightest);
}

void BatchFinishShades(const ShadeContext& context, const ToneOutputs& tones,
                       const float* toneCurve, int m, float* frac, float* shades) {
  if (m <= 0) return;
  const ToneConstants c = ConstantsOf(context, nullptr, nullptr);
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      return batch_tone::wide::FinishAvx512(c, tones, toneCurve, m, frac, shades);
    case KernelMode::Avx2:
      return batch_tone::wide::FinishAvx2(c, tones, toneCurve, m, frac, shades);
    default:
      return batch_tone::lanes::Finish<lane_set::ScalarLanes>(c, tones, toneCurve, m, frac, shades);
  }
}
