#pragma once
#include <string>

#include "persist/settings_store.h"

// The settings store of the Windows saver: the current user's registry hive
// below the product key (HKEY_CURRENT_USER\Software\Brindlewick\Kiv
// Mandelbrot); "@" paths read below HKEY_CLASSES_ROOT. Every call opens and
// closes its own keys. Tests give another product key so that they never
// touch a user's settings.
class RegistryStore : public SettingsStore {
 public:
  explicit RegistryStore(std::u16string productKey = std::u16string(kProductKey));

 protected:
  Lookup GetValue(const ReadPath& path, std::u16string_view name, std::size_t maxBytes,
                  StoredValue& out) override;
  bool PutValue(std::u16string_view subkey, std::u16string_view name, std::uint32_t type,
                std::span<const std::byte> bytes) override;

 private:
  std::u16string productKey_;
};
