/*
 * Copies the stored colour settings, replacing Gamma with the palette's.
 */
#include "scene_palette.h"

ColourSettings ColourSettingsOf(const Settings& s) {
  ColourSettings c = s.colour;
  c.Gamma = s.palette.Gamma;
  return c;
}
