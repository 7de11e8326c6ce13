#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The product key's subtree held in memory: keys by path relative to the
// product key ("SS\Options"; "" is the product key itself), each with its
// values. Key paths and value names compare without regard to ASCII case, as
// the registry compares them; the spelling first written is kept.
struct SettingsTreeValue {
  std::u16string name;
  std::uint32_t type = 0;
  std::vector<std::byte> bytes;
  bool operator==(const SettingsTreeValue&) const = default;
};

struct SettingsTreeKey {
  std::u16string path;
  std::map<std::u16string, SettingsTreeValue> values;  // by folded name
  bool operator==(const SettingsTreeKey&) const = default;
};

struct SettingsTree {
  std::map<std::u16string, SettingsTreeKey> keys;  // by folded path
  bool operator==(const SettingsTree&) const = default;
};

std::u16string FoldCase(std::u16string_view text);

// True when the key or any key below it holds something; the product key
// exists as soon as anything is stored.
bool KeyExists(const SettingsTree& tree, std::u16string_view path);
const SettingsTreeValue* FindValue(const SettingsTree& tree, std::u16string_view path,
                                   std::u16string_view name);
void SetValue(SettingsTree& tree, std::u16string_view path, std::u16string_view name,
              std::uint32_t type, std::span<const std::byte> bytes);
