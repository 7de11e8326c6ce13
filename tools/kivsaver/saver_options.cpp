/*
 * Parses the command line into SaverOptions, merges the numeric settings into the loaded ones and
 * holds the usage text. ParseSaverOptions walks the arguments once and stops at the first error;
 * the drawing target is settled after the loop, so the order of the mode options matters just
 * between --window and --fullscreen, where the later one wins. Numeric settings are driven by the
 * kSettingOptions table, whose row index is also the index into overrides. ApplyOverrides has to
 * run after the settings are loaded, or loading would replace its values.
 */
#include "saver_options.h"

#include <charconv>

#include "app/explorer_help.h"
#include "persist/settings.h"

namespace {

// "--name" and "-name" read alike; anything else is not an option.
std::optional<std::string_view> OptionName(std::string_view arg) {
  // A bare "--" gives an empty name and ends as an unknown option, while a bare "-" is no option
  // at all.
  if (arg.starts_with("--")) return arg.substr(2);
  if (arg.starts_with("-") && arg.size() > 1) return arg.substr(1);
  return std::nullopt;
}

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" is caught by at != end; a
  // number too big for int sets error. A leading minus is read, a plus or a blank is not.
  if (error != std::errc{} || at != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<unsigned long> ParseWindowId(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    // from_chars does not take the prefix itself. "0x2a" leaves "2a", read in base 16 as 42; "0x"
    // alone leaves nothing and is refused below.
    text.remove_prefix(2);
    base = 16;
  }
  unsigned long value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value, base);
  if (error != std::errc{} || at != end || text.empty() || value == 0) return std::nullopt;
  return value;
}

ParsedSaverOptions ParseSaverOptions(std::span<const std::string_view> args,
                                     const char* screensaverWindow) {
  ParsedSaverOptions parsed;
  SaverOptions& o = parsed.options;
  bool explicitMode = false;  // --window or --fullscreen
  bool root = false;
  std::optional<unsigned long> windowId;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::optional<std::string_view> name = OptionName(args[i]);
    if (!name) {
      parsed.error = "unexpected argument " + std::string(args[i]);
      return parsed;
    }
    // Options with a value take it from the next argument.
    auto value = [&]() -> std::optional<std::string_view> {
      // The next argument is taken whatever it looks like, so "-5" reaches the range test as a
      // number instead of being read as an option.
      if (i + 1 >= args.size()) return std::nullopt;
      // Moving i on keeps the loop from reading the value as an option of its own.
      return args[++i];
    };
    if (*name == "window") {
      o.mode = ShowMode::kWindow;
      explicitMode = true;
    } else if (*name == "fullscreen") {
      o.mode = ShowMode::kFullScreen;
      explicitMode = true;
    } else if (*name == "root") {
      root = true;
    } else if (*name == "window-id") {
      const std::optional<std::string_view> text = value();
      windowId = text ? ParseWindowId(*text) : std::nullopt;
      if (!windowId) {
        parsed.error = "--window-id needs a window id (decimal or 0x...)";
        return parsed;
      }
    } else if (*name == "kiv") {
      const std::optional<std::string_view> text = value();
      if (!text || text->empty()) {
        parsed.error = "--kiv needs a file";
        return parsed;
      }
      o.kivFile = std::string(*text);
    } else if (*name == "bench") {
      const std::optional<std::string_view> text = value();
      const std::optional<int> n = text ? ParseInt(*text) : std::nullopt;
      if (!n || *n < 1 || *n > 100000) {
        parsed.error = "--bench needs a frame count 1..100000";
        return parsed;
      }
      o.benchFrames = *n;
    } else if (*name == "deep") {
      o.deep = true;
    } else if (*name == "help" || *name == "h") {
      o.help = true;
    } else if (*name == "version") {
      o.version = true;
    } else {
      // The remaining names are looked up in the table. A new numeric setting needs a
      // SettingOption, a row at the same position and a line in ApplyOverrides.
      bool known = false;
      for (std::size_t k = 0; k < kSettingOptions.size(); ++k) {
        const SettingOptionRow& row = kSettingOptions[k];
        if (*name != row.name) continue;
        known = true;
        const std::optional<std::string_view> text = value();
        const std::optional<int> n = text ? ParseInt(*text) : std::nullopt;
        if (!n || *n < row.low || *n > row.high) {
          parsed.error = "--" + std::string(row.name) + " needs a number " +
                         std::to_string(row.low) + ".." + std::to_string(row.high);
          return parsed;
        }
        // The index k is the SettingOption value, which is how ApplyOverrides finds the number
        // again.
        o.overrides[k] = *n;
      }
      if (!known) {
        // No value was taken on this path, so args[i] is still the option as typed, dashes
        // included.
        parsed.error = "unknown option " + std::string(args[i]);
        return parsed;
      }
    }
  }
  if (!windowId && !explicitMode && screensaverWindow != nullptr && *screensaverWindow != 0) {
    // XScreenSaver names its window this way; a malformed value is ignored
    // rather than drawn into a window that may not be ours.
    windowId = ParseWindowId(screensaverWindow);
  }
  // An id from --window-id beats the mode options too: "--fullscreen --window-id 0x2a" draws into
  // window 42. With --root and a usable variable, the variable's window wins.
  if (windowId) {
    o.mode = ShowMode::kWindowId;
    o.windowId = *windowId;
  } else if (root && !explicitMode) {
    o.mode = ShowMode::kRoot;
  }
  return parsed;
}

void ApplyOverrides(const SaverOptions& options, Settings& settings) {
  auto given = [&](SettingOption which) { return options.overrides[static_cast<int>(which)]; };
  // SlideTime is in milliseconds: 3600 seconds, the highest the parser lets through, become
  // 3600000, well inside an int.
  if (const auto v = given(SettingOption::kSlideSeconds)) settings.app.SlideTime = *v * 1000;
  if (const auto v = given(SettingOption::kZooms)) settings.app.SlideZooms = *v;
  if (const auto v = given(SettingOption::kCpu)) settings.app.CPU = *v;
  if (const auto v = given(SettingOption::kResolution)) settings.app.Resolution = *v;
  if (const auto v = given(SettingOption::kFractal)) {
    settings.location.Function = *v;
    // Random choice is switched off along with setting the function, so that the given fractal is
    // the one shown.
    settings.app.RandomFunction = false;
  }
  if (const auto v = given(SettingOption::kJulia)) settings.app.JuliaZooms = *v != 0;
}

const std::string& SaverUsage() {
  // Built on the first call and kept until the program ends, so main can take size and data from
  // separate calls.
  static const std::string text =
      std::string(
          "usage: kivsaver [--window | --fullscreen | --root | --window-id ID] [--kiv FILE]\n"
          "                [--slide-seconds N] [--zooms N] [--cpu N] [--resolution N]\n"
          "                [--fractal N] [--julia 0|1] [--bench FRAMES] [--deep] [--version]\n"
          "  --window       a resizable window that the mouse and keys explore (default)\n"
          "  --fullscreen   the full-screen saver: moving the mouse or a key ends it\n"
          "  --root         draw on the root window (XScreenSaver)\n"
          "  --window-id ID draw into window ID (XSCREENSAVER_WINDOW is read too)\n"
          "  --kiv FILE     start from this location file\n"
          "  --deep         in the window, the wheel, the zoom drag and '+' go past 1e-13\n"
          "                 (down to 1e-300) for the Mandelbrot set of z^2 + c\n"
          "  --bench N      render a picture at the window's size (the screen's with\n"
          "                 --root or --fullscreen), then time N repaints of it and N\n"
          "                 frames of the zoom animation without rendering beside them\n"
          "  --version      print the version and exit\n"
          "Snapshots go to $XDG_PICTURES_DIR/Kiv Mandelbrot or ~/Pictures/Kiv Mandelbrot.\n"
          "In the window (--window), the mouse and keys:\n") +
      ExplorerHelpText();
  return text;
}
