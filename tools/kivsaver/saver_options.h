#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct Settings;

// How kivsaver shows itself. The first three follow the conventions of
// XScreenSaver's hacks; the window and full-screen modes are its own.
enum class ShowMode {
  kWindow,      // a resizable window: the mouse and keys explore
  kRoot,        // the root window: draws, never reads input
  kWindowId,    // a window someone else made: draws, never reads input
  kFullScreen,  // the full-screen saver: input ends it
};

// Settings given on the command line for this run (XScreenSaver's settings
// dialog passes a hack's options this way), in the order of
// kSettingOptions.
enum class SettingOption : int {
  kSlideSeconds,  // --slide-seconds 1..3600: time a picture shows
  kZooms,         // --zooms 2..33: zoom steps before a new location
  kCpu,           // --cpu 5..100: the CPU limit in percent
  kResolution,    // --resolution 0..7: 0 full, 7 a quarter
  kFractal,       // --fractal 0..7: one fractal instead of a random choice
  kJulia,         // --julia 0..1: include the Julia sets
  kCount
};
struct SettingOptionRow {
  std::string_view name;  // without dashes
  int low;
  int high;
};
inline constexpr std::array<SettingOptionRow, static_cast<int>(SettingOption::kCount)>
    kSettingOptions{{{"slide-seconds", 1, 3600},
                     {"zooms", 2, 33},
                     {"cpu", 5, 100},
                     {"resolution", 0, 7},
                     {"fractal", 0, 7},
                     {"julia", 0, 1}}};

struct SaverOptions {
  ShowMode mode = ShowMode::kWindow;
  unsigned long windowId = 0;  // kWindowId
  std::string kivFile;         // --kiv: a location file to start from
  int benchFrames = 0;         // --bench N: timing run, then exit
  bool deep = false;           // --deep: the window zooms past double's depth
  bool help = false;
  bool version = false;  // --version: print it and exit
  std::array<std::optional<int>, kSettingOptions.size()> overrides{};  // by SettingOption
};

struct ParsedSaverOptions {
  SaverOptions options;
  std::string error;  // empty when the arguments were understood
};

// Reads the arguments after the program name. Options take one or two
// dashes ("-root" is what XScreenSaver passes). The window to draw into is,
// in this order: --window-id ID, the XSCREENSAVER_WINDOW variable (passed as
// screensaverWindow, null when unset), then --root; --window and
// --fullscreen, when given, are never overridden by the variable. IDs are
// decimal or 0x-prefixed hexadecimal, and 0 is no window.
ParsedSaverOptions ParseSaverOptions(std::span<const std::string_view> args,
                                     const char* screensaverWindow);

// A window id as XScreenSaver writes it; nullopt when malformed or 0.
std::optional<unsigned long> ParseWindowId(std::string_view text);

// Applies the command-line settings over the loaded ones.
void ApplyOverrides(const SaverOptions& options, Settings& settings);

// The usage text of --help, with every key and gesture of the window.
const std::string& SaverUsage();
