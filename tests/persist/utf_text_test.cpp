/*
 * Checks conversion between UTF-8 and UTF-16, where malformed input never fails but turns into
 * U+FFFD.
 */
#include "persist/utf_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Code units as hex, so a failure shows exactly what came out.
std::string Units(std::u16string_view text) {
  std::string out;
  char buffer[8];
  for (char16_t c : text) {
    // The longest piece is a space, four digits and the terminator, six bytes in a buffer of
    // eight.
    std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", unsigned(c));
    out += buffer;
  }
  return out;
}

TEST(Utf8ToUtf16, DecodesAndReplacesEachBadByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  // A rejected sequence gives one U+FFFD per byte, not one in total: ED A0 80 would decode to the
  // surrogate D800 and yields three. Some literals are split because a following "a" or "b" would
  // be read as part of the hex escape. The embedded zero needs an explicit length, or the string
  // would end there.
  const Case cases[] = {
      {"ascii", "Kiv", u"Kiv"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8C\x80",
       u"\u00e9\u20ac\U0001F300"},
      {"overlong slash", "\xC0\xAF", u"\ufffd\ufffd"},
      {"encoded surrogate", "\xED\xA0\x80", u"\ufffd\ufffd\ufffd"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
      {"cut short, then ascii",
       "\xE2\x82"
       "a",
       u"\ufffd\ufffda"},
      {"lone continuation",
       "a\x80"
       "b",
       u"a\ufffdb"},
      {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Units(Utf8ToUtf16(c.bytes)), Units(c.text));
  }
}

TEST(Utf16ToUtf8, EncodesPairsAndReplacesUnpairedSurrogates) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"pair", u"\U0001F300", "\xF0\x9F\x8C\x80"},
      {"high alone", std::u16string{char16_t(0xD800), u'a'},
       "\xEF\xBF\xBD"
       "a"},
      {"low alone", std::u16string{u'a', char16_t(0xDC00)}, "a\xEF\xBF\xBD"},
      {"high at the end", std::u16string{char16_t(0xD83C)}, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16ToUtf8(c.text), c.bytes);
  }
  // Every well-formed text comes back unchanged.
  const std::u16string all = u"a\u00e9\u0800\uffff\U00010000\U0010FFFF";
  EXPECT_EQ(Units(Utf8ToUtf16(Utf16ToUtf8(all))), Units(all));
}

}  // namespace
