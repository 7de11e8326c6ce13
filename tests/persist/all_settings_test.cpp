#include "persist/all_settings.h"

#include <gtest/gtest.h>

#include <set>

#include "base/shared_random.h"
#include "persist/memory_settings_store.h"
#include "persist/settings_catalogue.h"

TEST(SettingsCatalogue, RowsAgreeWithTheirFields) {
  std::set<std::u16string> seen;
  Settings settings;
  for (const CatalogueEntry& e : SettingsCatalogue()) {
    const std::string name(e.name.begin(), e.name.end());
    EXPECT_TRUE(seen.insert(std::u16string(e.subkey) + u"\\" + std::u16string(e.name)).second)
        << name;
    EXPECT_NE(e.field.address(settings), nullptr) << name;
    switch (e.kind) {
      case ValueKind::Flag:
        EXPECT_EQ(e.field.type, FieldType::Bool) << name;
        break;
      case ValueKind::Dword:
        EXPECT_TRUE(e.field.type == FieldType::Int || e.field.type == FieldType::UInt) << name;
        break;
      case ValueKind::Real:
        EXPECT_EQ(e.field.type, e.single ? FieldType::Float : FieldType::Double) << name;
        break;
      case ValueKind::String:
        EXPECT_EQ(e.field.type, FieldType::Text) << name;
        EXPECT_GT(e.high, 0) << name;
        break;
      case ValueKind::Binary:
        EXPECT_EQ(e.field.type, FieldType::Block) << name;
        break;
    }
  }
  // The rows the load and save sequences name.
  for (std::u16string_view name : {u"UserMoved", u"Zoom", u"Rotate", u"NewZoom", u"NewFunction",
                                   u"NewAValue", u"NewBValue", u"NewRotate"}) {
    EXPECT_NE(FindCatalogueEntry(kLocationKey, name), nullptr);
  }
  EXPECT_NE(FindCatalogueEntry(kColorKey, u"MainOffset"), nullptr);
  EXPECT_NE(FindCatalogueEntry(kColorKey, u"Gamma"), nullptr);
  EXPECT_EQ(FindCatalogueEntry(kOptionsKey, u"Gamma"), nullptr);
  EXPECT_EQ(SettingsCatalogue().size(), 91u);  // 17 + 18 + 35 + 21 under the four keys
}

// The structs carry defaults so that code which never loads (tests, tools)
// starts where the program does; the catalogue carries them for loading. The
// two must not drift apart. Rows whose default depends on other values, and
// the hand-over rows that share a field with the view, have nothing to agree on.
TEST(SettingsCatalogue, StructDefaultsEqualTheCatalogueDefaults) {
  const Settings fresh;
  int compared = 0;
  for (const CatalogueEntry& e : SettingsCatalogue()) {
    if (e.kind == ValueKind::String || e.kind == ValueKind::Binary) continue;
    if (e.load == LoadRule::HandOver) continue;
    if (e.from != DefaultRule::Fixed && e.from != DefaultRule::Slider) continue;
    // A stored Zoom of -1 asks the loader for the default view; the struct
    // holds a zoom that draws as it is.
    if (e.subkey == kLocationKey && e.name == u"Zoom") continue;
    SCOPED_TRACE(std::string(e.name.begin(), e.name.end()));
    Settings reset;
    ResetCatalogueEntry(e, reset);
    EXPECT_EQ(CatalogueNumber(e, fresh), CatalogueNumber(e, reset));
    ++compared;
  }
  EXPECT_GT(compared, 40);
}

TEST(LoadAllSettings, TheShellStepsInBetweenTheViewAndThePalette) {
  MemorySettingsStore store;
  WriteRegDouble(store, kLocationKey, u"AValue", 0.5);
  WriteRegDouble(store, kColorKey, u"MainOffset", 3.0);
  WriteRegDouble(store, kColorKey, u"Gamma", 2.0);
  WriteRegDword(store, kColorKey, u"Background", 0xFFFFFF);
  bool called = false;
  SharedRandom random;
  SettingsLoadSteps steps;
  steps.random = &random;
  steps.afterLocation = [&](Settings& s) {
    called = true;
    EXPECT_EQ(s.location.xJulia, 0.5);        // the view is complete
    EXPECT_EQ(s.palette.MainOffset, 1967.0);  // the palette not yet loaded
    s.location.Zoom = 1.25;                   // the shell applies its zoom
  };
  Settings s;
  LoadAllSettings(store, s, RunKind::Other, &steps);
  EXPECT_TRUE(called);
  EXPECT_EQ(s.location.Zoom, 1.25);
  EXPECT_EQ(s.palette.MainOffset, 3.0);  // stored: no new palette drawn
  EXPECT_EQ(s.palette.Gamma, 2.0);
  EXPECT_EQ(s.palette.Background, 0xFFFFFFu);
  EXPECT_EQ(s.palette.table[0], 0xFFFFFFu);
}

// A run that starts at the next location with no Julia constant stored takes
// the next location's point, not the point the last run ended at.
TEST(LoadAllSettings, TheJuliaConstantDefaultsToThePointTheRunStartsAt) {
  MemorySettingsStore store;
  WriteRegDouble(store, kLocationKey, u"AValue", 0.5);
  WriteRegDouble(store, kLocationKey, u"BValue", 0.625);
  WriteRegDouble(store, kLocationKey, u"Zoom", 0.5);
  WriteRegDouble(store, kLocationKey, u"NewZoom", 0.001);
  WriteRegDouble(store, kLocationKey, u"NewAValue", 0.25);
  WriteRegDouble(store, kLocationKey, u"NewBValue", -0.5);
  SharedRandom random;
  SettingsLoadSteps steps;
  steps.random = &random;
  for (const RunKind kind : {RunKind::Other, RunKind::Configuration}) {
    const bool next = kind == RunKind::Other;
    SCOPED_TRACE(next);
    Settings s;
    EXPECT_EQ(LoadAllSettings(store, s, kind, &steps).startedAtNextLocation, next);
    EXPECT_EQ(s.location.xJulia, next ? 0.25 : 0.5);
    EXPECT_EQ(s.location.yJulia, next ? -0.5 : 0.625);
  }
}
