#pragma once
#include <cstdint>

struct ColourSettings;
struct Palette;
class SharedRandom;

// A new palette as the new-palette command and the timed changes make it:
// optionally fades from the current colours, draws new waves from the
// variance setting, a gamma, a background (written to the settings
// "Background" and "BackShading") and sometimes a split. `functionCode` is
// the current fractal function. Returns when the next timed change is due,
// in milliseconds of the elapsed-time line.
std::uint32_t NewPalette(Palette& palette, SharedRandom& random, ColourSettings& settings,
                         int functionCode, std::uint32_t nowMs, bool fade, int steps);
