/*
 * Answers reads from a key tree and writes into it, telling a key that does not exist from a key
 * without a usable value. A path under the classes root counts as no key.
 */
#include "persist/memory_settings_store.h"

bool LookUpInTree(const SettingsTree& tree, const ReadPath& path, std::u16string_view name,
                  std::size_t maxBytes, std::uint32_t& type, std::vector<std::byte>& bytes,
                  bool& keyFound) {
  keyFound = !path.classesRoot && KeyExists(tree, path.relative);
  if (!keyFound) return false;
  const SettingsTreeValue* value = FindValue(tree, path.relative, name);
  // A value above maxBytes is treated as absent and leaves type and bytes untouched; keyFound is
  // already true, so GetValue answers NoValue.
  if (value == nullptr || value->bytes.size() > maxBytes) return false;
  type = value->type;
  bytes = value->bytes;
  return true;
}

SettingsStore::Lookup MemorySettingsStore::GetValue(const ReadPath& path, std::u16string_view name,
                                                    std::size_t maxBytes, StoredValue& out) {
  bool keyFound = false;
  if (LookUpInTree(tree, path, name, maxBytes, out.type, out.bytes, keyFound)) {
    return Lookup::Found;
  }
  return keyFound ? Lookup::NoValue : Lookup::NoKey;
}

bool MemorySettingsStore::PutValue(std::u16string_view subkey, std::u16string_view name,
                                   std::uint32_t type, std::span<const std::byte> bytes) {
  SetValue(tree, subkey, name, type, bytes);
  return true;
}
