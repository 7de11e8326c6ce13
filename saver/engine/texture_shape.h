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

// The texture selected by context.settings.Shape, laid over the escape bands:
// a = atan2 of the final z over pi, in (-1, 1] (the angular coordinate),
// f = the smoothing fraction (the coordinate across a band),
// (zx, zy) = the final z. Shapes without a texture (0, 7, 14-21, and any
// unknown number) give T = 0 and solid = 0.
TextureSample TextureShape(const ShadeContext& context, float a, float f, double zx, double zy);
