/*
 * Runs the shared store cases against the real Windows registry and checks details that only the
 * registry has. Values are written through the store and read back with the Windows API, or the
 * other way round, so both sides must agree on types and sizes. The tests delete their own key
 * before use, while the end-to-end test writes under the product key and runs only on request.
 */
#include "persist/win32/registry_store.h"

#include <windows.h>

#include <cstdlib>

#include "persist/all_settings.h"
#include "support/settings_store_cases.h"

namespace {

// The tests keep to a key of their own, so a user's settings are never touched.
constexpr std::u16string_view kTestProductKey = u"Software\\Brindlewick\\Kiv Mandelbrot Tests";

std::unique_ptr<SettingsStore> MakeRegistryStore() {
  // Deleting the tree first gives each new store an empty start, even after a run that was cut
  // short. The result is ignored because the key may not exist yet. Passing data() works because
  // the view covers a whole literal, which ends in a zero.
  RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(kTestProductKey.data()));
  return std::make_unique<RegistryStore>(std::u16string(kTestProductKey));
}

const StoreBackend kRegistry{"Registry", MakeRegistryStore};

}  // namespace

KIV_INSTANTIATE_STORE_CASES(Registry, kRegistry);

TEST(RegistryStore, ValuesHaveTheRegistryTypes) {
  RegistryStore store(std::u16string{kTestProductKey});
  RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(kTestProductKey.data()));
  ASSERT_TRUE(WriteRegDouble(store, u"SS\\Options", u"BlackBlending", 0.4));
  ASSERT_TRUE(WriteRegDword(store, u"SS\\Options", u"CPU", 97));
  const std::wstring key = std::wstring(reinterpret_cast<const wchar_t*>(kTestProductKey.data()),
                                        kTestProductKey.size()) +
                           L"\\SS\\Options";
  DWORD type = 0;
  wchar_t text[64] = {};
  DWORD size = sizeof text;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"BlackBlending", RRF_RT_ANY, &type, text,
                         &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::wstring(text), L"0.400000000000000022");
  // RegGetValueW reports bytes including the terminator: 20 characters plus one, at two bytes
  // each, make 42.
  EXPECT_EQ(size, 21u * 2);
  DWORD value = 0;
  // The call above overwrote size with 42, so it must be set to the new buffer's size before the
  // next query.
  size = sizeof value;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"CPU", RRF_RT_ANY, &type, &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 97u);
  RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(kTestProductKey.data()));
}

TEST(RegistryStore, AtPathsReadTheClassesRoot) {
  HKEY key = nullptr;
  // Windows puts a new key made here under the machine-wide classes, so the test needs the right
  // to write there.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"KivTestClass", 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD seven = 7;
  RegSetValueExW(key, L"Seven", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4);
  RegCloseKey(key);
  RegistryStore store(std::u16string{kTestProductKey});
  EXPECT_EQ(ReadRegDword(store, u"@KivTestClass", u"Seven", 0), 7u);
  unsigned char buffer[4];
  std::uint32_t size = sizeof buffer;
  EXPECT_EQ(store.ReadRegValue(u"@KivNoSuchClass", u"Seven", buffer, size), kReadNone);
  // A class that does not exist leaves size as it was passed in.
  EXPECT_EQ(size, 4u);
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"KivTestClass");
}

// Run by scripts/registry-e2e in a fresh wine prefix: writes the settings of a
// first full-screen run under the real product key, for `wine reg query` to
// read back. Skipped unless KIV_REGISTRY_E2E is set.
TEST(RegistryEndToEnd, StoresAFirstRunUnderTheProductKey) {
  if (std::getenv("KIV_REGISTRY_E2E") == nullptr) GTEST_SKIP() << "set KIV_REGISTRY_E2E=1";
  RegistryStore store;
  Settings settings;
  LoadAllSettings(store, settings, RunKind::Other, nullptr);
  settings.location.Zoom = 2.3;
  StoreAllSettings(store, settings, RunKind::Other, false, 1.0, nullptr);
  // The default 0.4 must survive the trip through text exactly. Nothing is deleted afterwards,
  // because the values are queried from outside once the test has ended.
  EXPECT_EQ(ReadRegDouble(store, u"SS\\Options", u"BlackBlending", 0), 0.4);
}
