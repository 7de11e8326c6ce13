#pragma once

// Settings of the colourizer, with the catalogue's defaults.
struct ColourValues {
  double BlackBlending = 0.4;
  int Background = 0;         // packed 0x00BBGGRR, also the palette's entry 0
  float BackShading = 0.25f;  // single precision
  bool AutoStretch = false;
  int Enhance = 0;            // "Enhance Banding"

  bool operator==(const ColourValues&) const = default;
};
