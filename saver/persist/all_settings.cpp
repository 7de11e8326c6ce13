/*
 * Moves settings between the store and a Settings object by walking the catalogue, whose rows say
 * when each value is loaded and saved. Loading depends on row order: the location rows must come
 * first, and the row that decides on the hand-over must precede the rows that use its verdict. The
 * palette is loaded and stored as one unit, at its MainOffset row. Saving can first leave a
 * location for the next run; that run's load checks it again against the same catalogue ranges.
 */
#include "persist/all_settings.h"

#include <cmath>

#include "base/shared_random.h"
#include "persist/settings_catalogue.h"
#include "persist/palette_settings.h"

namespace {

// A stored zoom outside the view's range counts as missing (-1), as it does
// in a location file: the run starts from the whole set.
double ReadZoom(SettingsStore& store, std::u16string_view name) {
  const double zoom = ReadRegDouble(store, kLocationKey, name, -1.0);
  // The name must be a row of the location key, because the lookup's result is dereferenced at
  // once.
  return UsableValue(*FindCatalogueEntry(kLocationKey, name), zoom).value_or(-1.0);
}

// The next location's function, as its catalogue row allows it (0 otherwise).
int ReadNextFunction(SettingsStore& store) {
  const std::uint32_t code = ReadRegDword(store, kLocationKey, u"NewFunction", 0);
  const CatalogueEntry* entry = FindCatalogueEntry(kLocationKey, u"NewFunction");
  // The cast restores the sign before the range check: a stored 0xFFFFFFFF becomes -1, falls
  // outside 0..7 and gives 0.
  return UsableValue(*entry, static_cast<std::int32_t>(code)) ? static_cast<int>(code) : 0;
}

}  // namespace

SettingsLoadResult LoadAllSettings(SettingsStore& store, Settings& settings, RunKind kind,
                                   const SettingsLoadSteps* steps) {
  SettingsLoadResult result;
  double nextZoom = -1.0;
  int nextFunction = 0;
  bool locationDone = false;

  for (const CatalogueEntry& entry : SettingsCatalogue()) {
    // Tested before the load rule, so the first row outside the location key ends the view even if
    // that row itself is skipped.
    if (!locationDone && entry.subkey != kLocationKey) {
      // The view is complete: the Julia constant goes with it, and the shell
      // takes over before the palette loads.
      locationDone = true;
      if (steps != nullptr && steps->afterLocation) steps->afterLocation(settings);
    }
    switch (entry.load) {
      case LoadRule::OnDemand:
        continue;
      case LoadRule::ByPalette:
        // One call loads the whole palette; its other ByPalette rows are passed over.
        if (entry.name == u"MainOffset") {
          SharedRandom& random =
              steps != nullptr && steps->random != nullptr ? *steps->random : TheSharedRandom();
          LoadPaletteSettings(store, settings, random);
        }
        continue;
      case LoadRule::PaletteStoredOnly:
        continue;
      case LoadRule::StartValue:
        ResetCatalogueEntry(entry, settings);
        continue;
      case LoadRule::HandOver:
        if (entry.name == u"UserMoved") {
          settings.app.UserMoved = false;
          if (kind == RunKind::Configuration) continue;
          // A nonzero flag stays in the store, and the handed-over location is ignored.
          if (ReadRegDword(store, kLocationKey, u"UserMoved", 0) != 0) continue;
          nextZoom = ReadZoom(store, u"NewZoom");
          if (nextZoom != -1.0) {
            nextFunction = ReadNextFunction(store);
            // With RandomFunction off, a handed-over function 5 is refused while the current one
            // is 2. Both settings are taken as they stand when this row is reached.
            result.startedAtNextLocation =
                settings.app.RandomFunction || nextFunction == settings.location.Function;
          }
          // Also reached when no usable location was found, so the flag is cleared either way.
          WriteRegDword(store, kLocationKey, u"UserMoved", 0);
        } else if (result.startedAtNextLocation &&
                   (entry.name == u"NewAValue" || entry.name == u"NewBValue" ||
                    entry.name == u"NewRotate")) {
          LoadCatalogueEntry(store, entry, settings);
        }
        continue;
      case LoadRule::Read:
        break;
    }
    if (entry.subkey == kLocationKey && entry.name == u"Zoom") {
      settings.location.Zoom = ReadZoom(store, u"Zoom");
    } else {
      LoadCatalogueEntry(store, entry, settings);
    }
    if (entry.subkey == kLocationKey && entry.name == u"Rotate") {
      // The view is read; a run that starts at the next location replaces it.
      settings.location.Julia = false;
      if (result.startedAtNextLocation) {
        // Zoom and function wait in locals until this row, so that the view's own rows read before
        // it cannot overwrite them.
        settings.location.Zoom = nextZoom;
        settings.location.Function = nextFunction;
      }
    }
  }
  settings.palette.SetGamma(settings.colour.Gamma);
  settings.palette.SetBackground(settings.colour.Background);
  return result;
}

bool HandOverNextLocation(SettingsStore& store, const Settings& settings,
                          NextLocationSource& source) {
  NextLocation next;
  const int wanted = settings.app.RandomFunction ? -1 : settings.location.Function;
  if (!source.TakeNextLocation(wanted, next)) return false;
  // Only a view the next run accepts is handed over.
  const auto usable = [](std::u16string_view name, double value) {
    return UsableValue(*FindCatalogueEntry(kLocationKey, name), value).has_value();
  };
  // All four values are checked before the first write, so a refused location never leaves a
  // mixture of old and new values.
  if (!usable(u"NewZoom", next.Zoom) || !usable(u"NewAValue", next.AValue) ||
      !usable(u"NewBValue", next.BValue) || !usable(u"NewFunction", next.Function)) {
    return false;
  }
  WriteRegDouble(store, kLocationKey, u"NewAValue", next.AValue);
  WriteRegDouble(store, kLocationKey, u"NewBValue", next.BValue);
  WriteRegDouble(store, kLocationKey, u"NewRotate", 0.0);
  WriteRegDouble(store, kLocationKey, u"NewZoom", next.Zoom);
  WriteRegDword(store, kLocationKey, u"NewFunction", static_cast<std::uint32_t>(next.Function));
  return true;
}

void StoreAllSettings(SettingsStore& store, const Settings& settings, RunKind kind, bool dialogRan,
                      double zoomDivisor, NextLocationSource* source) {
  SettingsBatch batch(store);
  if (source != nullptr && kind != RunKind::Configuration) {
    HandOverNextLocation(store, settings, *source);
  }
  for (const CatalogueEntry& entry : SettingsCatalogue()) {
    bool write = false;
    switch (entry.save) {
      case SaveRule::EveryExit:
        write = true;
        break;
      case SaveRule::NotAfterPreview:
        write = kind != RunKind::Preview;
        break;
      case SaveRule::AfterDialog:
        write = kind != RunKind::Preview && dialogRan;
        break;
      // HandOverNextLocation has already written the next location; storing such rows here could
      // overwrite it.
      case SaveRule::HandOver:
      case SaveRule::Never:
        break;
    }
    if (!write) continue;
    if (IsPaletteRow(entry)) {
      // The save rule of the MainOffset row therefore decides for the whole palette.
      if (entry.name == u"MainOffset") StorePaletteSettings(store, settings);
      continue;
    }
    if (entry.subkey == kColorKey && entry.name == u"Gamma") {
      WriteRegDouble(store, kColorKey, u"Gamma", settings.palette.Gamma);
      continue;
    }
    if (entry.subkey == kLocationKey && entry.name == u"Zoom") {
      // The view's zoom scaled to the saver's frame; kept within the range
      // the next load accepts, and never a NaN.
      const double zoom = settings.location.Zoom;
      const double stored = zoom / zoomDivisor;
      // With a divisor of 2, a zoom of 3 gives 1.5 before clamping, while -1 bypasses the
      // division, which would turn the "missing" mark into -0.5.
      WriteRegDouble(store, kLocationKey, u"Zoom",
                     zoom == -1.0 || std::isnan(stored) ? -1.0 : ClampZoom(stored));
      continue;
    }
    StoreCatalogueEntry(store, entry, settings);
  }
}
