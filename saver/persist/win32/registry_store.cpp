#include "persist/win32/registry_store.h"

#include <windows.h>

#include <string>

namespace {

std::wstring Wide(std::u16string_view text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

}  // namespace

RegistryStore::RegistryStore(std::u16string productKey) : productKey_(std::move(productKey)) {}

SettingsStore::Lookup RegistryStore::GetValue(const ReadPath& path, std::u16string_view name,
                                              std::size_t maxBytes, StoredValue& out) {
  HKEY root = path.classesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
  const std::wstring keyPath =
      Wide(path.classesRoot ? path.relative : JoinKeyPath(productKey_, path.relative));
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return Lookup::NoKey;
  }
  const std::wstring valueName = Wide(name);
  // Ask for the size first, so a value that does not fit is refused without
  // the buffer ever holding a part of it.
  DWORD type = 0;
  DWORD size = 0;
  Lookup result = Lookup::NoValue;
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) ==
          ERROR_SUCCESS &&
      size <= maxBytes) {
    out.bytes.resize(size);
    DWORD read = size;
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(out.bytes.data()), &read) == ERROR_SUCCESS &&
        read <= size) {
      out.bytes.resize(read);
      out.type = type;
      result = Lookup::Found;
    }
  }
  RegCloseKey(key);
  return result;
}

bool RegistryStore::PutValue(std::u16string_view subkey, std::u16string_view name,
                             std::uint32_t type, std::span<const std::byte> bytes) {
  const std::wstring product = Wide(productKey_);
  HKEY productKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, KEY_WRITE, &productKey) !=
      ERROR_SUCCESS) {
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &created,
                        nullptr) == ERROR_SUCCESS) {
      RegCloseKey(created);
    }
    if (RegOpenKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, KEY_WRITE, &productKey) !=
        ERROR_SUCCESS) {
      return false;
    }
  }
  HKEY key = nullptr;
  const std::wstring sub = Wide(subkey);
  if (RegCreateKeyExW(productKey, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    RegCloseKey(productKey);
    return false;
  }
  const std::wstring valueName = Wide(name);
  const bool ok = RegSetValueExW(key, valueName.c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  RegCloseKey(productKey);
  return ok;
}
