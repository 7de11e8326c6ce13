/*
 * Turns the stored site, page number and version into one checked address, then has the shell open
 * it by one of two routes.
 */
#include "app/win32/web_page.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "app/web_page_address.h"
#include "persist/settings_catalogue.h"
#include "persist/settings_store.h"

bool OpenMakerWebPage(SettingsStore& store, std::u16string_view site, std::u16string_view version,
                      int page) {
  const std::u16string stored = ReadRegString(store, kOptionsKey, u"WebSite", 200, site);
  const std::optional<std::u16string> address = WebPageAddress(stored, page, version);
  if (!address) return false;
  // Unit-by-unit copying is enough because wchar_t is also 16 bits on Windows.
  const std::wstring wide(address->begin(), address->end());
  const std::u16string browser =
      ReadRegString(store, u"@htmlfile\\shell\\open\\ddeexec\\Application", u"", 31, u"");
  if (browser == u"IExplore") {
    // The quotes keep the address a single command-line argument.
    const std::wstring quoted = L"\"" + wide + L"\"";
    ShellExecuteW(nullptr, L"open", L"iexplore.exe", quoted.c_str(), nullptr, SW_SHOWNORMAL);
  } else {
    ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  // Means the address was handed over, not that a browser opened.
  return true;
}
