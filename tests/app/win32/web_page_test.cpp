#include "app/win32/web_page.h"

#include <gtest/gtest.h>

#include "persist/memory_settings_store.h"
#include "persist/settings_catalogue.h"
#include "persist/settings_store.h"

namespace {

// Only web addresses reach the shell: a stored site that names a program is
// refused, whether it comes from the store or is the default.
TEST(OpenMakerWebPage, RefusesSitesThatAreNotWebAddresses) {
  MemorySettingsStore store;
  EXPECT_FALSE(OpenMakerWebPage(store, u"C:\\Windows\\System32\\calc.exe", u"2.1", 0));
  WriteRegString(store, kOptionsKey, u"WebSite", u"calc.exe");
  EXPECT_FALSE(OpenMakerWebPage(store, u"https://example.org", u"2.1", 0));
}

}  // namespace
