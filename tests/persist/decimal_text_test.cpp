/*
 * Checks the conversions between numbers and UTF-16 settings text against what the C library
 * gives, using tables of cases that carry their text along for the failure message.
 */
#include "persist/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "persist/utf_text.h"

TEST(DecimalToDouble, FollowsStrtod) {
  struct Case {
    std::u16string_view text;
    double value;
  };
  for (const Case& c :
       {Case{u"0.4", 0.4}, Case{u"  -1.15", -1.15}, Case{u"\t+2e3xyz", 2000.0}, Case{u"abc", 0.0},
        Case{u"", 0.0}, Case{u"0x10", 16.0}, Case{u"1e999", HUGE_VAL}, Case{u"-inf", -HUGE_VAL},
        Case{u"1.5\u00e92", 1.5}, Case{u"1,5", 1.0}}) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    EXPECT_EQ(DecimalToDouble(c.text), c.value);
  }
  // NaN compares unequal even to itself, so the EXPECT_EQ of the table above could not pass for
  // it.
  EXPECT_TRUE(std::isnan(DecimalToDouble(u"nan")));
}

TEST(DecimalToInt, FollowsAtoiAndSaturates) {
  struct Case {
    std::u16string_view text;
    int value;
  };
  // The literal 2147483648 does not fit an int, so the smallest int is spelled -2147483647 - 1.
  for (const Case& c :
       {Case{u"128", 128}, Case{u" -7x", -7}, Case{u"+3", 3}, Case{u"x3", 0}, Case{u"1.9", 1},
        Case{u"99999999999999999999", 2147483647}, Case{u"-99999999999999999999", -2147483647 - 1},
        Case{u"-2147483648", -2147483647 - 1}, Case{u"0x10", 0}}) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    EXPECT_EQ(DecimalToInt(c.text), c.value);
  }
}

TEST(PrintfText, FormatsAsPrintf) {
  // Compared as UTF-8 so that a failure prints both texts.
  EXPECT_EQ(Utf16ToUtf8(PrintfText("%20.18g", -2.0)), "                  -2");
  EXPECT_EQ(Utf16ToUtf8(PrintfText("%.18g", 1e-13)), "1.00000000000000003e-13");
  EXPECT_EQ(Utf16ToUtf8(PrintfText("%10.8g", 0.4)), "       0.4");
}
