#pragma once
#include "persist/settings.h"
#include "persist/settings_catalogue.h"
#include "persist/settings_store.h"

class SharedRandom;

// The palette's wave parameters are catalogue rows like every other setting;
// they load and store as one group because a palette is only whole with all
// of them. The catalogue's palette rows give the names, the load order (the
// exponents before the levels, then the common exponent with the mean of
// the three as its default) and the usable ranges.

// Writes the palette's parameters, the split included.
void StorePaletteSettings(SettingsStore& store, const Settings& settings);

// Reads them back, each defaulting to its current value. The split is not
// read: every run starts unsplit. A palette never stored before is generated
// afresh (variance 100, full range), drawing from `random`.
void LoadPaletteSettings(SettingsStore& store, Settings& settings, SharedRandom& random);

// True for the rows these two walk.
bool IsPaletteRow(const CatalogueEntry& entry);
