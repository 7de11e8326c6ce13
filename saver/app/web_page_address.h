#pragma once
#include <optional>
#include <string>
#include <string_view>

// The maker's web pages: 0 home, 1 updates, 3 help.
// The address is the configured site followed by the page's path, cut to
// 511 characters so that the query always survives, then the query naming
// the product and version, spaces after the first character written as %20.
// Only http and https sites are opened: the site comes from the settings
// store, and anything else handed to the shell could start a program
// instead of a browser.
std::optional<std::u16string> WebPageAddress(std::u16string_view site, int page,
                                             std::u16string_view version);
