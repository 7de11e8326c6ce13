#pragma once

// The palette's wave parameters as they are stored, with the values of a
// newly constructed palette. MainOffset 1967 marks a palette that was never
// generated or stored.
inline constexpr double kUnsetPaletteMarker = 1967.0;

struct PaletteValues {
  double MainOffset = kUnsetPaletteMarker;
  double OffsetR = 0.0, OffsetG = 0.0, OffsetB = 0.0;
  double ColorR = 2.2525219326238815, ColorG = 3.9269908169872414, ColorB = 0.5642300405847269;
  double ThetaR = -0.00014747102708054274, ThetaG = -0.00016033050064196607,
         ThetaB = 0.00011030832825624597;
  double ContrastR = 1.0, ContrastG = 1.0, ContrastB = 1.0;
  double BrightnessR = 0.5, BrightnessG = 0.5, BrightnessB = 0.5;
  double ColorPowR = 1.0, ColorPowG = 1.0, ColorPowB = 1.0;
  double ColorPowAll = 1.0;
  int DoHLS = 0;
  int SplitAt = 0;
  double SplitSkip = 0.0;
  double Gamma = 1.66;  // the palette's index warp; the Gamma setting replaces it at load

  bool operator==(const PaletteValues&) const = default;
};
