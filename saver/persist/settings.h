#pragma once
#include "app/app_settings.h"
#include "engine/fractal_location.h"
#include "engine/render_settings.h"
#include "engine/texture_settings.h"
#include "persist/colour_values.h"
#include "persist/palette_values.h"

// Everything the store and the location files hold, gathered from the
// subsystems that own it. The catalogue addresses its fields.
struct Settings {
  FractalLocation location;
  RenderSettings render;
  TextureSettings texture;
  PaletteValues palette;
  ColourValues colour;
  AppSettings app;
};
