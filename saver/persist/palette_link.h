#pragma once

struct Settings;

// What persistence asks of the one palette.
class PaletteLink {
 public:
  virtual ~PaletteLink() = default;
  // MainOffset still holds the unset marker after loading: draw a new
  // palette into settings.palette (variance 100, maximised channels).
  virtual void GenerateUnset(Settings& settings) = 0;
  // The palette parameters changed: put Background into entry 0, rebuild the
  // table (shift 0, stretch 1) and have the image coloured again.
  virtual void Rebuild(const Settings& settings) = 0;
};
