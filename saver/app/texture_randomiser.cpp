/*
 * Draws random lighting and texture settings into the caller's TextureSettings. Lighting comes
 * first, then shape, contrast and straw length, steered by fields the draw leaves alone, such as
 * Light3D and ContrastMax. Two random streams are consumed in code order, so adding, dropping or
 * moving a draw changes what a given seed produces.
 */
#include "app/texture_randomiser.h"

#include <cmath>

#include "base/short_random.h"

namespace {

bool ShortOdd() { return (ShortRandom::Next() & 1) != 0; }
bool ShortThird() { return ShortRandom::Next() % 3 == 0; }

void RandomiseLighting(SharedRandom& random, TextureSettings& t) {
  if (!t.Light3D) {
    t.Shadow = 0.5f;
    return;
  }
  t.NumLights = ShortThird() ? 1 : 2;
  t.Shadow = static_cast<float>(random.NextUnit() * 0.85 + 0.1);
  t.LightX = random.NextUnit() * 9.0 - 4.5;
  t.LightY = random.NextUnit() * 9.0 - 4.5;
  // About two in three draws give a Shadow from 0.4 to 1.0, leaning to 0.4; the rest give 0.1 to
  // 0.6, leaning to 0.6.
  if (random.NextUnit() < 0.66) {
    t.Shadow = static_cast<float>(std::pow(random.NextUnit(), 1.5) * 0.6 + 0.4);
  } else {
    t.Shadow = static_cast<float>(0.6 - std::pow(random.NextUnit(), 3.0) * 0.5);
  }
  t.RotateLight = random.NextUnit() * 6.28;
}

int DrawShape(const TextureDrawInputs& inputs, const TextureSettings& t) {
  // A refused shape is drawn again, which uses up another short draw. The loop ends because the
  // other shapes are accepted at once.
  for (;;) {
    const int shape = ShortRandom::Next() % 13 + 1;
    // The light-as-tone shape fights a strong texture contrast, and the
    // branching straws only suit the z^2 map.
    if (shape == 7 && t.Light3D && t.ContrastMax > 0.25f) continue;
    if (shape == 9 && inputs.Function != 0) continue;
    return shape;
  }
}

void DrawContrast(SharedRandom& random, TextureSettings& t) {
  const double strength = t.ContrastMax;
  double lo = 0.0;
  double hi = 0.0;
  if (strength == 0.0) {
    // No texture contrast at all: both ends stay 0 whatever is drawn.
  } else if (strength <= 0.5) {
    lo = strength * 0.2;
    hi = strength * 1.2 + 0.1;
  } else {
    // Both branches meet at strength 0.5 with the range 0.1 to 0.7; at 1.0 it is 0.7 to 1.0. The
    // two ends are drawn independently, so ContrastHi can be below ContrastLo.
    const double m = strength - 0.5;
    lo = m * 1.2 + 0.1;
    hi = m * 0.6 + 0.7;
  }
  t.ContrastHi = static_cast<float>(std::pow(random.NextUnit(), 0.9) * (hi - lo) + lo);
  t.ContrastLo = static_cast<float>(std::pow(random.NextUnit(), 0.9) * (hi - lo) + lo);
}

float DrawStrawLength(SharedRandom& random, const TextureDrawInputs& inputs,
                      const TextureSettings& t) {
  if (ShortThird()) return 0.0f;
  if (ShortOdd()) {
    if (ShortOdd()) {
      const double u = random.NextUnit();
      // Squaring favours short straws; with range 900 and ContrastMax 0.5 the length stays within
      // 225.
      return static_cast<float>(u * u * inputs.IterationRange * 0.5 * t.ContrastMax);
    }
    return static_cast<float>(random.NextUnit() * 25.0);
  }
  return static_cast<float>(random.NextUnit() * 10.0);
}

}  // namespace

void RandomiseTexture(bool lightingOnly, const TextureDrawInputs& inputs, SharedRandom& random,
                      TextureSettings& t, int& enhance) {
  // Cleared before the early return, so a lighting-only call resets it too.
  enhance = 0;
  RandomiseLighting(random, t);
  if (lightingOnly || !t.Texture) return;

  t.Shape = DrawShape(inputs, t);
  t.Order = static_cast<float>(std::pow(random.NextUnit(), 1.25));
  DrawContrast(random, t);
  t.StrawLength = DrawStrawLength(random, inputs, t);
  t.Look3D = random.NextUnit() * 20.0 <= 11.0;

  t.HalfShift = ShortThird();
  // Cleared after the draw, so HalfShift costs one short draw whatever the shape; Solids below
  // draws only for shapes 2 to 4.
  if (t.Shape == 9 || t.Shape == 10 || t.Shape == 12) t.HalfShift = false;
  t.Solids = false;
  if (t.Shape == 2 || t.Shape == 3 || t.Shape == 4) t.Solids = ShortRandom::Next() % 10 < 3;

  t.SkinnyHi = static_cast<float>(random.NextUnit() * 6.0 - 0.5);
  t.SkinnyLo = static_cast<float>(random.NextUnit() * 6.0 - 0.5);
  t.ContrastPow = static_cast<float>(random.NextUnit() * 3.0 + 0.5);

  t.ShapeSize = static_cast<float>(ShortOdd() ? random.NextUnit() * 0.95 + 0.05
                                              : 1.0 - random.NextUnit() * 0.15);
  t.FlatSize = static_cast<float>(ShortThird() ? 1.0 - random.NextUnit() * 0.33
                                               : random.NextUnit() * 0.95 + 0.05);
  t.BumpOut = static_cast<float>(ShortOdd() ? random.NextUnit() * 0.95 + 0.05
                                            : random.NextUnit() * 0.22 + 0.75);
}
