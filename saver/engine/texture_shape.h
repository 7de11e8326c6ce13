#pragma once
#include "engine/shade_context.h"

// Value of a procedural texture at one escaped point. T in [0, 1] is the
// texture's height (0 = plateau, 1 = full relief); solid is the shape's solid
// mask that the Solids setting multiplies the smoothing fraction by.
struct TextureSample {
  float T = 0.0f;
  float solid = 0.0f;
};

inline constexpr int kTextureShapeCount = 23;  // shapes 0..22

// The values of the Shape setting that choose a texture (or, for 7, the light
// as the tone). 14 to 21 are kept free and draw no texture.
enum TextureShapeCode : int {
  kShapeNone = 0,
  kShapeAngularWaves = 1,
  kShapeSineDots = 2,  // dots placed by the sine coordinate
  kShapeDots = 3,      // dots placed by the angle
  kShapeStraws = 4,
  kShapeRings = 5,
  kShapePetals = 6,
  kShapeLightTone = 7,  // no texture: the light itself is the tone
  kShapeSquares = 8,
  kShapeStrawBranches = 9,
  kShapeWaves = 10,
  kShapeSineBand = 11,
  kShapeCircleBranches = 12,
  kShapeGrain = 13,
  kShapePlainDots = 22,
};

// The texture selected by context.settings.Shape, laid over the escape bands:
// a = atan2 of the final z over pi, in (-1, 1] (the angular coordinate),
// f = the smoothing fraction (the coordinate across a band),
// (zx, zy) = the final z. Shapes without a texture (0, 7, 14-21, and any
// unknown number) give T = 0 and solid = 0.
TextureSample TextureShape(const ShadeContext& context, float a, float f, double zx, double zy);

// The two powers the dots placed by the angle (kShapeDots) take of their
// coordinates: |a|^0.9 and f^0.85 (maths::Pow). A batch takes them over many
// points at once (BatchShadeLogs) with the same bits.
struct DotPowers {
  float angle = 0.0f;
  float band = 0.0f;
};
DotPowers DotPowersOf(float a, float f);
