#pragma once
#include <windows.h>

// An open registry key that closes itself, so every path out of a registry
// call releases what it opened.
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Where RegOpenKeyExW/RegCreateKeyExW put the key; a key held before is
  // closed first. A failed call leaves it null.
  HKEY* Receive() {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = nullptr;
    return &key_;
  }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};
