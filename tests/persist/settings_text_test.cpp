/*
 * Checks the text form of a settings tree in both directions. One test fills a store, formats its
 * tree, looks for exact lines and parses the text back to an equal tree. The other parses a
 * damaged file and checks that bad lines are dropped one by one while good lines around them still
 * load.
 */
#include "persist/settings_text.h"

#include <gtest/gtest.h>

#include "persist/memory_settings_store.h"

namespace {

std::u16string Text(const SettingsTree& tree, std::u16string_view key, std::u16string_view name) {
  const SettingsTreeValue* v = FindValue(tree, key, name);
  if (v == nullptr || v->type != kRegSz) return u"<none>";
  std::u16string text;
  for (std::size_t i = 0; i + 3 < v->bytes.size() + 2 && i + 1 < v->bytes.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(static_cast<unsigned>(v->bytes[i]) |
                                             (static_cast<unsigned>(v->bytes[i + 1]) << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

}  // namespace

TEST(SettingsText, WritesReadableSectionsAndReadsThemBack) {
  MemorySettingsStore store;
  WriteRegDword(store, u"SS\\Options", u"AntialiasLevel", 16);
  WriteRegDouble(store, u"SS\\Options", u"BlackBlending", 0.4);
  WriteRegString(store, u"SS\\Options", u"AutoSaveDir", u"C:\\Pictures\\\"Kiv\" \u00e9");
  const unsigned char custom[4] = {0, 1, 0xAB, 0xFF};
  store.WriteRegValue(u"SS\\Color", u"Custom", custom, kKindBinary, 4);
  // The name contains an equals sign and spaces, so it has to be quoted in the text or the parser
  // could not tell where it ends. The number is the largest a 32-bit word holds.
  WriteRegDword(store, u"SS\\Queue\\7", u"odd = name", 4294967295u);
  // An empty key path and an empty name are both valid; they come out as the section "[]" and the
  // name "".
  WriteRegDword(store, u"", u"", 3);
  const std::string text = FormatSettingsText(store.tree);
  EXPECT_NE(text.find("[SS\\Options]\nAntialiasLevel=dword:16\n"), std::string::npos) << text;
  EXPECT_NE(text.find("BlackBlending=\"0.400000000000000022\"\n"), std::string::npos);
  EXPECT_NE(text.find("AutoSaveDir=\"C:\\\\Pictures\\\\\\\"Kiv\\\" \xC3\xA9\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[SS\\Color]\nCustom=hex:00,01,ab,ff\n"), std::string::npos);
  EXPECT_NE(text.find("\"odd = name\"=dword:4294967295\n"), std::string::npos);
  EXPECT_NE(text.find("[]\n\"\"=dword:3\n"), std::string::npos);
  const SettingsTree back = ParseSettingsText(text);
  EXPECT_EQ(back, store.tree);
  EXPECT_EQ(FormatSettingsText(back), text);
}

// Orphan stands before the first section and Lost follows an unclosed header, so neither may land
// in SS\Options. Big is one more than a 32-bit word can hold. Spaces around names and values, CRLF
// line ends and the leading byte order mark must not matter.
TEST(SettingsText, AMalformedFileLoadsWhatItCan) {
  const std::string text =
      "\xEF\xBB\xBF"
      "Orphan=dword:1\r\n"
      "[SS\\Options]\r\n"
      "  CPU = dword:50  \r\n"
      "Big=dword:4294967296\r\n"
      "Neg=dword:-1\r\n"
      "Unterminated=\"abc\r\n"
      "BadEscape=\"a\\qb\"\r\n"
      "Trailing=\"abc\" x\r\n"
      "BadHex=hex:0g\r\n"
      "NoEquals\r\n"
      "Kind=sz:1\r\n"
      "; comment\r\n"
      "Good=\"1.5\"\r\n"
      "[unclosed\r\n"
      "Lost=dword:3\r\n"
      "[SS\\Color]\r\n"
      "Custom=hex: 01 , 02 \r\n"
      "Other=hex(7):41,00,00,00\r\n"
      "Good=dword:2\r\n"
      "Good=dword:5\r\n"
      "Bytes=\"\xFF\xFE\"\r\n";
  const SettingsTree tree = ParseSettingsText(text);
  MemorySettingsStore store;
  store.tree = tree;
  EXPECT_EQ(ReadRegDword(store, u"SS\\Options", u"CPU", 0), 50u);
  EXPECT_EQ(ReadRegDouble(store, u"SS\\Options", u"Good", 0), 1.5);
  for (std::u16string_view name : {u"Big", u"Neg", u"Unterminated", u"BadEscape", u"Trailing",
                                   u"BadHex", u"NoEquals", u"Kind", u"Lost", u"Orphan"}) {
    EXPECT_EQ(FindValue(tree, u"SS\\Options", name), nullptr);
  }
  // The name appears twice in its section, with 2 and then 5; the later line wins.
  EXPECT_EQ(ReadRegDword(store, u"SS\\Color", u"Good", 0), 5u);
  unsigned char buffer[8];
  std::uint32_t size = sizeof buffer;
  EXPECT_EQ(store.ReadRegValue(u"SS\\Color", u"Custom", buffer, size), kReadBinary);
  EXPECT_EQ(size, 2u);
  // The previous read set size to 2, so the full capacity has to be restored before the buffer is
  // used again.
  size = sizeof buffer;
  EXPECT_EQ(store.ReadRegValue(u"SS\\Color", u"Other", buffer, size), kReadNone);
  EXPECT_EQ(size, 4u);  // read, but not of a kind the program uses
  EXPECT_TRUE(Text(tree, u"SS\\Color", u"Bytes") == u"\ufffd\ufffd");
  EXPECT_EQ(ParseSettingsText(FormatSettingsText(tree)), tree);
}
