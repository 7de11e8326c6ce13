#pragma once
#include "persist/settings_store.h"
#include "persist/settings_tree.h"

// A store that lives only as long as the object: the test double for every
// caller of the store, and the model the file backend loads and saves. Keys
// below the classes root ("@" paths) never exist here.
class MemorySettingsStore : public SettingsStore {
 public:
  SettingsTree tree;

 protected:
  Lookup GetValue(const ReadPath& path, std::u16string_view name, std::size_t maxBytes,
                  StoredValue& out) override;
  bool PutValue(std::u16string_view subkey, std::u16string_view name, std::uint32_t type,
                std::span<const std::byte> bytes) override;
};

// The read semantics shared by the memory and file stores.
bool LookUpInTree(const SettingsTree& tree, const ReadPath& path, std::u16string_view name,
                  std::size_t maxBytes, std::uint32_t& type, std::vector<std::byte>& bytes,
                  bool& keyFound);
