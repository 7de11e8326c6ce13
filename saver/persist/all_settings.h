#pragma once
#include <functional>

#include "persist/next_location.h"
#include "persist/run_kind.h"
#include "persist/settings.h"
#include "persist/settings_store.h"

struct SettingsLoadSteps {
  // Runs between the view and the palette: the shell applies the zoom
  // divisor or picks the default view, and reseeds the random generator.
  std::function<void(Settings&)> afterLocation;
  // Draws a new palette when none was ever stored (TheSharedRandom() when null).
  SharedRandom* random = nullptr;
};

struct SettingsLoadResult {
  bool startedAtNextLocation = false;
};

// Loads the whole catalogue in its order. In runs other than configuration
// runs the next-location rule decides whether the run starts at the location
// handed over by the previous run, and writes UserMoved = 0 unless the
// previous run ended with the user having moved the view.
//
// A number that is not a number, or lies outside the usable range its
// catalogue row states (Function, NewFunction and Resolution 0..7,
// AntialiasLevel 2..32, ...), counts as missing and loads as its default, so
// a damaged store cannot break the program; a stored Zoom or NewZoom that is
// NaN counts as missing (-1). The view's Julia mode always
// starts off, and this run's UserMoved flag starts false. The palette loads
// its own parameters (generating a palette when none was stored), then takes
// the loaded Gamma and Background.
SettingsLoadResult LoadAllSettings(SettingsStore& store, Settings& settings, RunKind kind,
                                   const SettingsLoadSteps* steps);

// Writes NewAValue, NewBValue, NewRotate = 0, NewZoom and NewFunction for a
// location the source hands over (of the current function, or of any
// function when RandomFunction is on). False when it had none.
bool HandOverNextLocation(SettingsStore& store, const Settings& settings,
                          NextLocationSource& source);

// Saves at exit, as one batch: the hand-over (when a source is given and this
// is not a configuration run), then the values saved at every exit, then
// unless this was a preview run those saved with N, and the C values only
// when the settings dialog ran. Zoom is divided by zoomDivisor, except that
// -1 is written as it is. Gamma is the palette's current gamma. Failed writes
// are ignored.
void StoreAllSettings(SettingsStore& store, const Settings& settings, RunKind kind, bool dialogRan,
                      double zoomDivisor, NextLocationSource* source);
