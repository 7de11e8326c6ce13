/*
 * Copies the settings and derives the frame's light positions from them, keeping the cosine and
 * sine between updates while the angle stays the same.
 */
#include "engine/shade_context.h"

#include <cmath>

#include "engine/fractal_location.h"
#include "maths/lane_maths.h"

void UpdateShadeContext(ShadeContext& context, const TextureSettings& settings, double rotate,
                        int code) {
  context.settings = settings;
  context.code = code;
  context.degree = static_cast<float>(FunctionDegree(code));
  context.needsNeighbours = settings.Light3D && code != kCircleTrapFunction;

  const double angle = rotate + settings.RotateLight;
  if (!(angle == context.lightAngle)) {
    context.lightAngle = angle;
    context.lightCos = static_cast<float>(maths::Cos(angle));
    context.lightSin = static_cast<float>(maths::Sin(angle));
  }
  // Runs even when the angle is unchanged, since LightX or LightY may have moved.
  const float c = context.lightCos;
  const float s = context.lightSin;
  const float lx = static_cast<float>(settings.LightX);
  const float ly = static_cast<float>(settings.LightY);
  // A quarter turn (c = 0, s = 1) takes a light at (2, 0) to (0, 2).
  context.light1X = lx * c - ly * s;
  context.light1Y = lx * s + ly * c;
  // The same rotation applied to the fixed point (-0.5, 0).
  context.light2X = -0.5f * c;
  context.light2Y = -0.5f * s;
}

ShadeContext MakeShadeContext(const TextureSettings& settings, double rotate, int code) {
  ShadeContext context;
  UpdateShadeContext(context, settings, rotate, code);
  return context;
}
