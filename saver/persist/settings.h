#pragma once
#include "persist/app_settings.h"
#include "colour/colour_settings.h"
#include "colour/palette.h"
#include "engine/deep_location.h"
#include "engine/fractal_location.h"
#include "engine/render_settings.h"
#include "engine/texture_settings.h"

// Everything the store and the location files hold, gathered from the
// subsystems that own it. The catalogue addresses its fields. The palette is
// the program's one palette: its wave parameters are settings like the rest.
struct Settings {
  FractalLocation location;
  // Set only by a location text deeper than double; location holds the
  // clamped view an ordinary reader draws.
  DeepLocation deep;
  RenderSettings render;
  TextureSettings texture;
  Palette palette;
  ColourSettings colour;
  AppSettings app;
};
