#pragma once
#include "colour/colour_settings.h"
#include "persist/settings.h"

// The colourizer's view of the stored colour settings: the colour settings
// with the palette's current gamma.
ColourSettings ColourSettingsOf(const Settings& settings);
