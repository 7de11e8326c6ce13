#pragma once
#include "colour/palette_store.h"
#include "persist/settings_store.h"

// Lets the palette load and store its own parameters through the settings store.
class SettingsPaletteStore final : public PaletteStore {
 public:
  explicit SettingsPaletteStore(SettingsStore& store) : store_(store) {}
  double ReadDouble(std::u16string_view subkey, std::u16string_view name,
                    double fallback) override {
    return ReadRegDouble(store_, subkey, name, fallback);
  }
  std::uint32_t ReadDword(std::u16string_view subkey, std::u16string_view name,
                          std::uint32_t fallback) override {
    return ReadRegDword(store_, subkey, name, fallback);
  }
  bool WriteDouble(std::u16string_view subkey, std::u16string_view name, double value) override {
    return WriteRegDouble(store_, subkey, name, value);
  }
  bool WriteDword(std::u16string_view subkey, std::u16string_view name,
                  std::uint32_t value) override {
    return WriteRegDword(store_, subkey, name, value);
  }

 private:
  SettingsStore& store_;
};
