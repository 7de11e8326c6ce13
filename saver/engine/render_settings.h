#pragma once

// The settings the renderer, the supersampler and limit adaptation read, with
// the catalogue's defaults. Loaded from the store by the persistence layer.
struct RenderSettings {
  int AntialiasLevel = 16;  // 2..32
  bool AntialiasOn = true;
  int IterationRange = 900;     // 100..4000
  int MaxIterations = 1000000;  // hard cap of the adapted limit
  int NewSmoothing = 1;         // light averaging of supersampled pixels
  int Smoothing = 0;            // band-distance refinement of finished frames
};
