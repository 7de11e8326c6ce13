/*
 * Checks, through one table of cases, how a site, a page number and a version become a full
 * address, and which sites yield none.
 */
#include "app/web_page_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WebPageAddress, PagesQueryAndRefusals) {
  struct Case {
    const char* name;
    std::u16string site;
    int page;
    std::u16string version;
    // Empty when the site is refused, so no address comes back at all.
    std::optional<std::u16string> expect;
  };
  // In the long case the cut falls before the query is added: 8 + 503 = 511 characters of site
  // remain, the page's path is lost, and the parameters survive whole.
  const Case cases[] = {
      {"home", u"https://example.org", 0, u"2.1", u"https://example.org?p=KM&v=2.1"},
      {"updates", u"https://example.org", 1, u"2.1",
       u"https://example.org/Updates/ud.asp?p=KM&v=2.1"},
      {"help with a spaced version", u"http://example.org", 3, u"2.1 beta",
       u"http://example.org/Help/help.asp?p=KM&v=2.1%20beta"},
      {"a program instead of a site", u"C:\\Windows\\System32\\calc.exe", 0, u"2.1", std::nullopt},
      {"a long site keeps its query", u"https://" + std::u16string(600, u'a'), 1, u"2.1",
       u"https://" + std::u16string(503, u'a') + u"?p=KM&v=2.1"},
      {"a quote that would split the parameters", u"https://example.org\" -x", 0, u"2.1",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WebPageAddress(c.site, c.page, c.version), c.expect);
  }
}

}  // namespace
