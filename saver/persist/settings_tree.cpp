/*
 * Looks up and stores values in a two-level map, from folded key path to folded value name. The
 * maps must be entered only through FoldCase, or an entry would not be found again. Only A to Z
 * are folded; other letters must match exactly.
 */
#include "persist/settings_tree.h"

std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return folded;
}

bool KeyExists(const SettingsTree& tree, std::u16string_view path) {
  if (path.empty()) return !tree.keys.empty();
  const std::u16string folded = FoldCase(path);
  auto it = tree.keys.lower_bound(folded);
  if (it == tree.keys.end()) return false;
  if (it->first == folded) return true;
  return it->first.size() > folded.size() && it->first.compare(0, folded.size(), folded) == 0 &&
         it->first[folded.size()] == u'\\';
}

const SettingsTreeValue* FindValue(const SettingsTree& tree, std::u16string_view path,
                                   std::u16string_view name) {
  auto key = tree.keys.find(FoldCase(path));
  if (key == tree.keys.end()) return nullptr;
  auto value = key->second.values.find(FoldCase(name));
  // The pointer leads into the tree itself, so a later SetValue for the same name changes what it
  // shows.
  return value == key->second.values.end() ? nullptr : &value->second;
}

void SetValue(SettingsTree& tree, std::u16string_view path, std::u16string_view name,
              std::uint32_t type, std::span<const std::byte> bytes) {
  SettingsTreeKey& key = tree.keys[FoldCase(path)];
  if (key.path.empty()) key.path = std::u16string(path);
  SettingsTreeValue& value = key.values[FoldCase(name)];
  if (value.name.empty()) value.name = std::u16string(name);
  value.type = type;
  // The new bytes must not come from this same vector, which assign does not allow.
  value.bytes.assign(bytes.begin(), bytes.end());
}
