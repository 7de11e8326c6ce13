/*
 * Puts a range check between the palette and the settings store: a read fetches the stored value
 * and then tests it against the catalogue row for the same subkey and name, while writes go
 * straight to the store unchecked.
 */
#pragma once
#include "colour/palette_store.h"
#include "persist/settings_catalogue.h"
#include "persist/settings_store.h"

// Lets the palette load and store its own parameters through the settings
// store. A value outside its catalogue row's usable range reads as missing.
class SettingsPaletteStore final : public PaletteStore {
 public:
  explicit SettingsPaletteStore(SettingsStore& store) : store_(store) {}
  double ReadDouble(std::u16string_view subkey, std::u16string_view name,
                    double fallback) override {
    const double value = ReadRegDouble(store_, subkey, name, fallback);
    const CatalogueEntry* entry = FindCatalogueEntry(subkey, name);
    // A name without a catalogue row has no range to test, so its value passes as read.
    return entry == nullptr ? value : UsableValue(*entry, value).value_or(fallback);
  }
  std::uint32_t ReadDword(std::u16string_view subkey, std::u16string_view name,
                          std::uint32_t fallback) override {
    const std::uint32_t value = ReadRegDword(store_, subkey, name, fallback);
    const CatalogueEntry* entry = FindCatalogueEntry(subkey, name);
    if (entry == nullptr) return value;
    // The range is tested on the signed reading, so 0xFFFFFFFF counts as -1, yet the caller gets
    // the unsigned value back.
    return UsableValue(*entry, static_cast<std::int32_t>(value)) ? value : fallback;
  }
  bool WriteDouble(std::u16string_view subkey, std::u16string_view name, double value) override {
    return WriteRegDouble(store_, subkey, name, value);
  }
  bool WriteDword(std::u16string_view subkey, std::u16string_view name,
                  std::uint32_t value) override {
    return WriteRegDword(store_, subkey, name, value);
  }

 private:
  // Held by reference, so the store must outlive this object.
  SettingsStore& store_;
};
