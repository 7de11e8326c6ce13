/*
 * Builds the address in one pass: test the scheme, append path and query, escape spaces, then
 * reject what is left with unusable characters.
 */
#include "app/web_page_address.h"

std::optional<std::u16string> WebPageAddress(std::u16string_view site, int page,
                                             std::u16string_view version) {
  const bool web = site.starts_with(u"http://") || site.starts_with(u"https://");
  if (!web) return std::nullopt;
  std::u16string address(site);
  if (page == 1) address += u"/Updates/ud.asp";
  if (page == 3) address += u"/Help/help.asp";
  // Cut before the query is appended, so the result can exceed 511 characters.
  if (address.size() > 511) address.resize(511);
  address += u"?p=KM&v=";
  address += version;
  std::u16string out;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i > 0 && address[i] == u' ') {
      out += u"%20";
    } else {
      out.push_back(address[i]);
    }
  }
  // Quotes and control characters cannot be part of an address handed on as
  // a command-line parameter.
  for (char16_t c : out) {
    if (c == u'"' || c < 0x20) return std::nullopt;
  }
  return out;
}
