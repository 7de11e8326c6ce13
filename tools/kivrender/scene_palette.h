#pragma once
#include "colour/colour_settings.h"
#include "colour/palette.h"
#include "persist/palette_link.h"
#include "persist/settings.h"

// The stored palette parameters into the palette (marked for rebuilding), and
// back.
void ApplyPaletteValues(const PaletteValues& values, std::uint32_t background, Palette& palette);
PaletteValues PaletteValuesOf(const Palette& palette);

// The colourizer's view of the stored colour settings.
ColourSettings ColourSettingsOf(const Settings& settings);

// What reading a location file does to the one palette of the tool.
class ScenePaletteLink final : public PaletteLink {
 public:
  explicit ScenePaletteLink(Palette& palette) : palette_(palette) {}
  void GenerateUnset(Settings& settings) override;
  void Rebuild(const Settings& settings) override;

 private:
  Palette& palette_;
};
