#pragma once
#include <limits>

#include "engine/texture_settings.h"

// Everything the surface shade needs that does not change from pixel to
// pixel: a copy of the texture settings, the degree of the map, and the two
// lights turned by the view's rotation. Built once per frame (or whenever the
// settings or the location change), never per pixel; the light rotation's
// trigonometry is only redone when Rotate + RotateLight has changed.
struct ShadeContext {
  // Until the first update: neither texture nor light, the plain shade.
  TextureSettings settings = [] {
    TextureSettings unlit;
    unlit.Texture = false;
    unlit.Light3D = false;
    return unlit;
  }();
  int code = 0;         // map code of the frame (0..7, or 100)
  float degree = 2.0f;  // degree of that map as a float

  // Rotation angle the cosine and sine below belong to. NaN until the first
  // update, so that update computes them.
  double lightAngle = std::numeric_limits<double>::quiet_NaN();
  float lightCos = 1.0f;
  float lightSin = 0.0f;

  // Main light (height 12) and second, fixed light (height 1) after rotation.
  float light1X = 0.0f;
  float light1Y = 0.0f;
  float light2X = 0.0f;
  float light2Y = 0.0f;
  // What a point's plane position counts for beside the lights: 1, or 0 in
  // a deep view, whose points all lie at its centre as far as a light far
  // off in the plane can tell (and whose offsets may be counted in a power
  // of two the lights are not).
  float positionScale = 1.0f;

  // True when the shade needs the two half-step neighbour evaluations: the
  // 3D light is on and the map is not the circle trap (whose normal comes
  // from the trap's hemisphere instead).
  bool needsNeighbours = false;
};

// Brings the context up to date for the given settings, the view's Rotate and
// the map code.
void UpdateShadeContext(ShadeContext& context, const TextureSettings& settings, double rotate,
                        int code);

ShadeContext MakeShadeContext(const TextureSettings& settings, double rotate, int code);
