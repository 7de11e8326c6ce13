#pragma once
#include "colour/colour_settings.h"
#include "colour/palette.h"
#include "engine/fractal_location.h"
#include "persist/settings.h"

// Everything that decides the picture: the settings the renderer, the
// colourizer and the location file read (the catalogue's defaults, then a
// location file's sections over them), the palette among them.
struct Scene {
  Settings settings;
};

// The view the saver opens with on a fresh start, for a picture of this size:
// a plane height (or width, whichever side is shorter) of 3 centred on
// (-0.6, 0), the zoom kept within the bounds every location respects.
FractalLocation FreshStartView(int width, int height, double referenceHeight);
