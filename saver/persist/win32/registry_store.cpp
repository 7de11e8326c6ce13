/*
 * Reads and writes single values in the Windows registry for the settings store. GetValue opens
 * the key read-only, asks for the size and then fetches the data; PutValue makes sure the product
 * key exists before it creates the subkey and sets the value. No key stays open between calls,
 * since each one is held by a local RegistryKey.
 */
#include "persist/win32/registry_store.h"

#include <windows.h>

#include <string>

#include "persist/win32/registry_key.h"

namespace {

std::wstring Wide(std::u16string_view text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

}  // namespace

RegistryStore::RegistryStore(std::u16string productKey) : productKey_(std::move(productKey)) {}

SettingsStore::Lookup RegistryStore::GetValue(const ReadPath& path, std::u16string_view name,
                                              std::size_t maxBytes, StoredValue& out) {
  HKEY root = path.classesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
  // A classes-root path is used as it stands; other paths are joined to the product key.
  const std::wstring keyPath =
      Wide(path.classesRoot ? path.relative : JoinKeyPath(productKey_, path.relative));
  RegistryKey key;
  if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) {
    return Lookup::NoKey;
  }
  const std::wstring valueName = Wide(name);
  // Ask for the size first, so a value that does not fit is refused without
  // the buffer ever holding a part of it.
  DWORD type = 0;
  DWORD size = 0;
  // NoValue also covers a value above maxBytes and a failed second query. out.type is set only on
  // Found, but out.bytes may already have been resized by then.
  Lookup result = Lookup::NoValue;
  if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) ==
          ERROR_SUCCESS &&
      size <= maxBytes) {
    out.bytes.resize(size);
    // The value can change between the two queries. A longer one fails the call because read
    // passes in the buffer's size, and a shorter one is trimmed by the resize below.
    DWORD read = size;
    if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(out.bytes.data()), &read) == ERROR_SUCCESS &&
        read <= size) {
      out.bytes.resize(read);
      out.type = type;
      result = Lookup::Found;
    }
  }
  return result;
}

bool RegistryStore::PutValue(std::u16string_view subkey, std::u16string_view name,
                             std::uint32_t type, std::span<const std::byte> bytes) {
  const std::wstring product = Wide(productKey_);
  RegistryKey productKey;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, KEY_WRITE, productKey.Receive()) !=
      ERROR_SUCCESS) {
    {
      // The inner scope closes this handle before the key is opened again with KEY_WRITE. The
      // result of the creation is not checked, because the second open fails if the key is still
      // absent.
      RegistryKey created;
      RegCreateKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, created.Receive(), nullptr);
    }
    if (RegOpenKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, KEY_WRITE, productKey.Receive()) !=
        ERROR_SUCCESS) {
      return false;
    }
  }
  RegistryKey key;
  const std::wstring sub = Wide(subkey);
  // Opens the subkey when it exists and creates it otherwise, so a first write needs no separate
  // path.
  if (RegCreateKeyExW(productKey.Get(), sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, key.Receive(),
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring valueName = Wide(name);
  return RegSetValueExW(key.Get(), valueName.c_str(), 0, type,
                        reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}
