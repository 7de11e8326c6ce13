/*
 * Turns the command line into a RenderOptions value, or into an exit code with a one-line message.
 * ParseRenderOptions walks the arguments once: it splits off an inline value, sorts the name into
 * flag, value option or unknown, and then checks and stores the value. The first error ends the
 * walk, and the result then holds default options rather than those read so far. A repeated option
 * overwrites its earlier value, and --help is only recorded, so a bad argument after it is still
 * reported.
 */
#include "render_options.h"

#include <charconv>
#include <limits>

namespace {

// Whole decimal number in [lo, hi] with nothing before or after it.
std::optional<long long> ParseWhole(std::string_view text, long long lo, long long hi) {
  long long value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no leading space or plus sign and reports overflow through ec. The test on
  // ptr refuses trailing characters, so "12a" fails although 12 was read.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < lo || value > hi) {
    return std::nullopt;
  }
  return value;
}

ParsedOptions Fail(ExitCode code, std::string message) {
  ParsedOptions result;
  result.error = code;
  result.message = std::move(message);
  return result;
}

}  // namespace

std::optional<PictureSize> ParsePictureSize(std::string_view text) {
  // The split is at the first x, so "800x600x2" leaves "600x2" as the height, which ParseWhole
  // refuses. "x600" fails on its empty width.
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = ParseWhole(text.substr(0, x), 1, kMaxPictureSide);
  const auto h = ParseWhole(text.substr(x + 1), 1, kMaxPictureSide);
  if (!w || !h) return std::nullopt;
  return PictureSize{static_cast<int>(*w), static_cast<int>(*h)};
}

ParsedOptions ParseRenderOptions(std::span<const std::string_view> args) {
  ParsedOptions parsed;
  RenderOptions& o = parsed.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::optional<std::string_view> inlineValue;
    if (name.starts_with("--")) {
      // Only the first equals sign separates, so "--out=a=b.png" names the file "a=b.png". Names
      // with a single dash are not split, which makes "-h=1" an unknown option.
      if (const auto eq = name.find('='); eq != std::string_view::npos) {
        inlineValue = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
    }
    const bool takesValue = name == "--kiv" || name == "--size" || name == "--framing" ||
                            name == "--out" || name == "--threads" || name == "--seed" ||
                            name == "--bench";
    const bool isFlag = name == "--scalar" || name == "--quiet" || name == "--help" || name == "-h";
    if (!takesValue && !isFlag) {
      return Fail(ExitCode::kUsage, "unknown option '" + std::string(args[i]) + "' (try --help)");
    }
    if (isFlag) {
      // The test is for the presence of a value, not its content: "--quiet=" is refused too.
      if (inlineValue) {
        return Fail(ExitCode::kUsage, "option " + std::string(name) + " takes no value");
      }
      if (name == "--scalar") o.scalar = true;
      if (name == "--quiet") o.quiet = true;
      if (name == "--help" || name == "-h") o.help = true;
      continue;
    }
    std::string_view value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      // Advancing i here keeps the loop from reading the value as an option on its next turn. The
      // argument is taken as it stands, even when it begins with dashes.
      value = args[++i];
    } else {
      return Fail(ExitCode::kUsage, "option " + std::string(name) + " needs a value");
    }
    if (name == "--kiv") {
      if (value.empty()) return Fail(ExitCode::kUsage, "option --kiv needs a file name");
      o.kivPath = std::string(value);
    } else if (name == "--out") {
      if (value.empty()) return Fail(ExitCode::kUsage, "option --out needs a file name");
      o.outPath = std::string(value);
    } else if (name == "--size" || name == "--framing") {
      const auto size = ParsePictureSize(value);
      if (!size) {
        // A malformed size has its own exit code, kBadSize; the other errors found here are
        // kUsage.
        return Fail(ExitCode::kBadSize, "bad " + std::string(name) + " '" + std::string(value) +
                                            "': expected WIDTHxHEIGHT, each side 1 to " +
                                            std::to_string(kMaxPictureSide));
      }
      if (name == "--size") {
        o.size = *size;
      } else {
        o.framing = *size;
      }
    } else if (name == "--threads") {
      const auto n = ParseWhole(value, 1, 32);
      if (!n)
        return Fail(ExitCode::kUsage,
                    "bad --threads '" + std::string(value) + "': expected 1 to 32");
      o.threads = static_cast<int>(*n);
    } else if (name == "--seed") {
      // The upper bound is the largest int32, so the cast below loses nothing. Seed 0 is valid and
      // differs from no seed, because the option is an optional.
      const auto n = ParseWhole(value, 0, std::numeric_limits<std::int32_t>::max());
      if (!n) {
        return Fail(ExitCode::kUsage,
                    "bad --seed '" + std::string(value) + "': expected 0 to 2147483647");
      }
      o.seed = static_cast<std::int32_t>(*n);
    } else if (name == "--bench") {
      const auto n = ParseWhole(value, 1, 1000);
      if (!n)
        return Fail(ExitCode::kUsage,
                    "bad --bench '" + std::string(value) + "': expected 1 to 1000");
      o.benchRuns = static_cast<int>(*n);
    }
  }
  return parsed;
}

std::string_view UsageText() {
  // The default size, the largest side, the default file name and the number ranges are written
  // out by hand here and have to follow the constants and the checks above.
  return "usage: kivrender [options]\n"
         "  --kiv FILE       location file to render (UTF-16 or UTF-8 .kiv);\n"
         "                   without it the default view with a generated palette\n"
         "  --size WxH       picture size in pixels (default 1920x1080, at most 16384 a side)\n"
         "  --framing WxH    size of the picture the location was saved from; the render\n"
         "                   shows the same region of the plane at --size\n"
         "  --out FILE       .bmp, .jpg or .png (default kivmandelbrot.png); the location\n"
         "                   file is written beside it with the extension .kiv\n"
         "  --threads N      rendering threads, 1 to 32 (default: one per processor)\n"
         "  --scalar         use the scalar kernels only\n"
         "  --seed N         palette seed for the default view (0 to 2147483647)\n"
         "  --bench N        render N times and print timings, the whole run\n"
         "                   to BMP and PNG too; leaves no files\n"
         "  --quiet          no progress bar and no messages except errors\n"
         "  --help           this text\n";
}
