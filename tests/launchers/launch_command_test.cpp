#include "settings/launch_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(FormatConfigureCommand, ProducesTheQuotedNameAndSwitch) {
  char buffer[kCommandLineSize];
  EXPECT_EQ(FormatConfigureCommand(buffer, sizeof(buffer), kSaverFileName), kFormatOk);
  EXPECT_STREQ(buffer, "\"KivMandelbrot64.scr\" /c");
}

TEST(FormatConfigureCommand, BoundsLikeStringCchPrintf) {
  struct Case {
    std::size_t size;
    std::int32_t result;
    const char* text;  // nullptr: buffer untouched
  };
  const Case cases[] = {
      {0, kFormatInvalidArg, nullptr},
      {std::size_t{2147483648u}, kFormatInvalidArg, nullptr},
      {1, kFormatInsufficientBuffer, ""},
      {6, kFormatInsufficientBuffer, "\"KivM"},
      {24, kFormatInsufficientBuffer, "\"KivMandelbrot64.scr\" /"},
      {25, kFormatOk, "\"KivMandelbrot64.scr\" /c"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::memset(buffer, 'x', sizeof(buffer));
    buffer[63] = '\0';
    const std::size_t size = c.size;
    // Oversized requests are refused before the buffer is touched, so the
    // small stack buffer is safe to pass with the huge size.
    EXPECT_EQ(FormatConfigureCommand(buffer, size, kSaverFileName), c.result) << c.size;
    if (c.text != nullptr) {
      EXPECT_STREQ(buffer, c.text) << c.size;
    } else {
      EXPECT_EQ(buffer[0], 'x');
    }
  }
}
