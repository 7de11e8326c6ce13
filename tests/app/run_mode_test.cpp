/*
 * Checks how command-line arguments select a run mode, how a window handle is read from text, and
 * how the mode maps to a run kind. The handle tests pin down the number parsing that the embedded
 * rows of the command table also show.
 */
#include "app/run_mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The unnamed namespace keeps this Case apart from same-named types in other sources linked into
// the same program.
struct Case {
  std::vector<std::wstring> args;
  RunMode mode;
  std::intptr_t parent;
  bool exitNow;
};

}  // namespace

TEST(ParseRunCommand, FollowsTheHostTable) {
  // The switch letter ignores case and may lack its prefix. A missing or empty handle after p
  // falls back to Saver, whereas a handle that parses to 0, including "abc", asks for an immediate
  // exit.
  const Case cases[] = {
      {{}, RunMode::Configure, 0, false},
      {{L"/c"}, RunMode::Configure, 0, false},
      {{L"/c", L"1234"}, RunMode::Configure, 0, false},
      {{L"/C:1234"}, RunMode::Configure, 0, false},
      {{L"/a"}, RunMode::Configure, 0, false},
      {{L"/s"}, RunMode::Saver, 0, false},
      {{L"/S"}, RunMode::Saver, 0, false},
      {{L"-s"}, RunMode::Saver, 0, false},
      {{L"-S"}, RunMode::Saver, 0, false},
      {{L"/sx"}, RunMode::Configure, 0, false},
      {{L"/p"}, RunMode::Saver, 0, false},
      {{L"p"}, RunMode::Saver, 0, false},
      {{L"/p", L""}, RunMode::Saver, 0, false},
      {{L"/P", L"1234"}, RunMode::Embedded, 1234, false},
      {{L"-p", L"77"}, RunMode::Embedded, 77, false},
      {{L"P", L"  42"}, RunMode::Embedded, 42, false},
      {{L"/p:1234"}, RunMode::Embedded, 1234, false},
      {{L"/p", L"0"}, RunMode::Embedded, 0, true},
      {{L"/p", L"abc"}, RunMode::Embedded, 0, true},
      {{L"/p:0"}, RunMode::Embedded, 0, true},
      {{L"/p", L"-5"}, RunMode::Embedded, -5, false},
      {{L"/p", L"4294967295"}, RunMode::Embedded, 2147483647, false},
  };
  for (const Case& c : cases) {
    const RunCommand r = ParseRunCommand(c.args);
    std::wstring joined;
    for (const auto& a : c.args) joined += a + L" ";
    // Copying wide characters into a narrow string keeps the text intact here because the
    // arguments are plain ASCII.
    SCOPED_TRACE(std::string(joined.begin(), joined.end()));
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.parent, c.parent);
    EXPECT_EQ(r.exitNow, c.exitNow);
    if (r.exitNow) {
      EXPECT_EQ(r.exitCode, 0);
    }
  }
}

TEST(ParseWindowHandle, SignExtendsThe32BitResult) {
  // Values beyond 32 bits stop at the nearest limit, and parsing ends at the first non-digit.
  EXPECT_EQ(ParseWindowHandle(L"-1"), -1);
  EXPECT_EQ(ParseWindowHandle(L"-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseWindowHandle(L"-99999999999"), INT32_MIN);
  EXPECT_EQ(ParseWindowHandle(L"12abc"), 12);
}

TEST(RunKindFor, FollowsTheRunMode) {
  EXPECT_EQ(RunKindFor(RunMode::Configure), RunKind::Configuration);
  EXPECT_EQ(RunKindFor(RunMode::Embedded), RunKind::Preview);
  EXPECT_EQ(RunKindFor(RunMode::Saver), RunKind::Other);
}
