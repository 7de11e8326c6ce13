#pragma once
#include <cstdint>

#include "base/log_slider.h"

// The colour settings the palette, the colourizer and palette animation read,
// with the catalogue's defaults. Loaded from the store by the persistence
// layer; changed only on the user-interface thread.
struct ColourSettings {
  double BlackBlending = 0.4;    // exponent of the coverage blend weights
  float BackShading = 0.25f;     // strength of the vertical background shade
  bool AutoStretch = false;      // the palette spans only the counts on screen
  int Enhance = 0;               // reverse the gradient inside every band
  std::uint32_t Background = 0;  // packed colour, red in the low byte
  double Gamma = 1.6;            // handed to the palette at load
  // "Variance" of generated palettes: slider position 50 between 25 and 500.
  double Random = LogSlider(50, 25.0, 500.0, false);
  bool Maximize = false;  // generate full-range palettes only
  // "Cycling Rate": slider position 50 between 0.1 and 10.
  double RotateSpeed = LogSlider(50, 0.1, 10.0, false);
};
