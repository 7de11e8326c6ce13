/*
 * Moves the palette's rows between store and settings in catalogue order, which loading depends
 * on: the default of ColorPowAll is the mean of three exponents loaded before it.
 */
#include "persist/palette_settings.h"

#include "persist/settings_catalogue.h"

bool IsPaletteRow(const CatalogueEntry& entry) {
  return entry.load == LoadRule::ByPalette || entry.load == LoadRule::PaletteStoredOnly;
}

void StorePaletteSettings(SettingsStore& store, const Settings& settings) {
  for (const CatalogueEntry& entry : SettingsCatalogue()) {
    if (IsPaletteRow(entry)) StoreCatalogueEntry(store, entry, settings);
  }
}

void LoadPaletteSettings(SettingsStore& store, Settings& settings, SharedRandom& random) {
  for (const CatalogueEntry& entry : SettingsCatalogue()) {
    if (entry.load == LoadRule::ByPalette) LoadCatalogueEntry(store, entry, settings);
  }
  Palette& palette = settings.palette;
  // MainOffset defaults to its current value, so the marker outlives a load that found none.
  if (palette.MainOffset == kUnsetPaletteMarker) palette.GeneratePalette(random, 100.0, true);
  palette.dirty = true;
}
