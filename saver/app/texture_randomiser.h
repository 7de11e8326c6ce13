#pragma once
#include "base/shared_random.h"
#include "engine/texture_settings.h"

// What the texture draw depends on besides the texture settings themselves.
struct TextureDrawInputs {
  int Function = 0;          // map code of the location being shown
  int IterationRange = 900;  // the render settings' iteration range
};

// Draws a new lighting and, unless lightingOnly (or texturing is off), a new
// texture shape with its parameters, at start-up, at every new location and
// on the 't' and 'l' keys. The draws come from random (unit draws) and from
// ShortRandom (coin flips and small picks) in a fixed order, so a seeded
// stream always gives the same pictures. Clears enhance (the colourizer's
// band enhancement), which would fight the texture.
void RandomiseTexture(bool lightingOnly, const TextureDrawInputs& inputs, SharedRandom& random,
                      TextureSettings& texture, int& enhance);
