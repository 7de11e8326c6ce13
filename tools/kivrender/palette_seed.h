#pragma once
#include <cstdint>

#include "scene.h"

// A seed for the palette of the default view when none was given, taken
// from the clock so that every run may show different colours.
std::int32_t FreshPaletteSeed();

// Seeds the shared random stream and generates the scene's palette from it,
// as the saver does for a new palette.
void ApplyGeneratedPalette(Scene& scene, std::int32_t seed);
