/*
 * Feeds argument lists to ParseSaverOptions and checks the options or the error that come back.
 * The environment variable's value is passed in as a plain string, so the tests neither read nor
 * change the process's own environment. Parsing only collects what was asked for; ApplyOverrides
 * then writes the settings among it into a Settings object.
 */
#include "saver_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persist/settings.h"

namespace {

// Taking a vector lets a case be written as a braced list. A null env stands for an unset
// variable.
ParsedSaverOptions Parse(std::vector<std::string_view> args, const char* env = nullptr) {
  return ParseSaverOptions(args, env);
}

}  // namespace

TEST(SaverOptions, ModeAndWindowFromArgumentsAndEnvironment) {
  struct Case {
    std::vector<std::string_view> args;
    const char* env;
    ShowMode mode;
    unsigned long id;
  };
  // 0x400007 is 4194311, so the decimal and the hexadecimal argument name the same window. Modes
  // without a given window expect id 0, and a variable of 0 counts as none.
  const Case cases[] = {
      {{}, nullptr, ShowMode::kWindow, 0},
      {{"--window"}, nullptr, ShowMode::kWindow, 0},
      {{"--fullscreen"}, nullptr, ShowMode::kFullScreen, 0},
      {{"--root"}, nullptr, ShowMode::kRoot, 0},
      {{"-root"}, nullptr, ShowMode::kRoot, 0},  // as XScreenSaver passes it
      {{"--window-id", "4194311"}, nullptr, ShowMode::kWindowId, 4194311},
      {{"-window-id", "0x400007"}, nullptr, ShowMode::kWindowId, 0x400007},
      // The variable names XScreenSaver's window; it beats --root and the default.
      {{"-root"}, "0x1200003", ShowMode::kWindowId, 0x1200003},
      {{}, "77", ShowMode::kWindowId, 77},
      // --window-id wins over the variable.
      {{"--window-id", "0x10"}, "0x20", ShowMode::kWindowId, 0x10},
      {{"--root", "--window-id", "0x10"}, nullptr, ShowMode::kWindowId, 0x10},
      // An explicit window or full-screen run keeps its own window.
      {{"--window"}, "0x20", ShowMode::kWindow, 0},
      {{"--fullscreen"}, "0x20", ShowMode::kFullScreen, 0},
      // A malformed or empty variable is ignored.
      {{"-root"}, "garbage", ShowMode::kRoot, 0},
      {{}, "", ShowMode::kWindow, 0},
      {{}, "0", ShowMode::kWindow, 0},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view a : c.args) line += std::string(a) + " ";
    // A null pointer must not reach std::string, so an unset variable is spelled out, which also
    // tells it from an empty one.
    SCOPED_TRACE(line + "env=" + (c.env ? c.env : "(unset)"));
    const ParsedSaverOptions p = Parse(c.args, c.env);
    // A bad variable must not become an error, unlike a bad --window-id argument.
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.mode, c.mode);
    EXPECT_EQ(p.options.windowId, c.id);
  }
}

TEST(SaverOptions, HelpAndVersionAreFlagsBesideTheMode) {
  struct Case {
    std::vector<std::string_view> args;
    bool help;
    bool version;
  };
  const Case cases[] = {
      {{"--version"}, false, true},
      {{"-version"}, false, true},
      {{"--root", "--version"}, false, true},
      {{"--help"}, true, false},
      {{"-h"}, true, false},
      {{"--window"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args.front()));
    const ParsedSaverOptions p = Parse(c.args);
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.help, c.help);
    EXPECT_EQ(p.options.version, c.version);
  }
  // The flag takes no value, so --version=1 is refused instead of being read as --version.
  EXPECT_NE(Parse({"--version=1"}).error, "");
}

TEST(SaverOptions, MalformedArgumentsAreErrors) {
  // Each line has one thing wrong, so the error can come from nothing else. Some limits show
  // against the override test: --cpu takes 50 but neither 4 nor 101, and --resolution takes 4 but
  // not 8.
  const std::vector<std::vector<std::string_view>> cases = {
      {"--window-id"},
      {"--window-id", "0"},
      {"--window-id", "12x"},
      {"--window-id", "0x"},
      {"--kiv"},
      {"--bench", "0"},
      {"--bench", "many"},
      {"--cpu", "4"},
      {"--cpu", "101"},
      {"--resolution", "8"},
      {"--zooms", "1"},
      {"--fractal", "-1"},
      {"--slide-seconds", ""},
      {"--julia", "2"},
      {"--colour"},
      {"stray"},
      {"-"},
  };
  for (const auto& args : cases) {
    std::string line;
    for (std::string_view a : args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    EXPECT_NE(Parse(args).error, "");
  }
}

TEST(SaverOptions, SettingsOverrideTheLoadedOnes) {
  const ParsedSaverOptions p =
      Parse({"--slide-seconds", "20", "--zooms", "6", "--cpu", "50", "--resolution", "4",
             "--fractal", "3", "--julia", "0", "--kiv", "a b.kiv", "--bench", "40"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.kivFile, "a b.kiv");
  EXPECT_EQ(p.options.benchFrames, 40);
  Settings s;
  ApplyOverrides(p.options, s);
  // The option counts seconds and the setting milliseconds, so 20 becomes 20000.
  EXPECT_EQ(s.app.SlideTime, 20000);
  EXPECT_EQ(s.app.SlideZooms, 6);
  EXPECT_EQ(s.app.CPU, 50);
  EXPECT_EQ(s.app.Resolution, 4);
  EXPECT_EQ(s.location.Function, 3);
  // No option in the line names RandomFunction; asking for a fractal must leave it off.
  EXPECT_FALSE(s.app.RandomFunction);
  EXPECT_FALSE(s.app.JuliaZooms);

  // Without options nothing changes.
  Settings untouched;
  ApplyOverrides(Parse({}).options, untouched);
  EXPECT_EQ(untouched.app, AppSettings{});
}

TEST(SaverOptions, WindowIdsInXScreenSaverForms) {
  struct Case {
    std::string_view text;
    std::optional<unsigned long> id;
  };
  // 0x7b is 7 * 16 + 11 = 123, with the prefix in either case. The whole text must be a number
  // above zero: a bare strtoul would wrap -5 round to a huge id and stop quietly at the space
  // after 12.
  const Case cases[] = {{"123", 123},          {"0x7b", 123},       {"0X7B", 123},
                        {"0", std::nullopt},   {"", std::nullopt},  {"-5", std::nullopt},
                        {"12 ", std::nullopt}, {"0x", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ParseWindowId(c.text), c.id);
  }
}
