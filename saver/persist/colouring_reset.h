#pragma once

// Applying a location text changes the palette and the colouring settings;
// whoever colours the image is told to colour it again from the start.
class ColouringReset {
 public:
  virtual ~ColouringReset() = default;
  virtual void ResetColouring() = 0;
};
