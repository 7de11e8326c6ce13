#pragma once
#include <string_view>

class SettingsStore;

// Opens one of the maker's web pages (0 home, 1 updates, 3 help) in the
// browser: the site is the store's "WebSite" (the given one when missing).
// Returns false when that is not a web address, so nothing went to the shell.
bool OpenMakerWebPage(SettingsStore& store, std::u16string_view site, std::u16string_view version,
                      int page);
