#pragma once
#include "colour/colour_settings.h"
#include "colour/palette.h"
#include "engine/fractal_location.h"
#include "engine/render_settings.h"
#include "engine/texture_settings.h"

// Everything that decides the picture: the view, the palette and the
// settings that the renderer and the colourizer read, starting from the
// catalogue's defaults.
struct Scene {
  FractalLocation location;
  RenderSettings render;
  TextureSettings texture;
  ColourSettings colour;
  Palette palette;
};

// The view the saver opens with on a fresh start, for a picture of this size:
// a plane height (or width, whichever side is shorter) of 3 centred on
// (-0.6, 0).
FractalLocation FreshStartView(int width, int height, double referenceHeight);
