#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "exit_code.h"

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

inline constexpr int kMaxPictureSide = 16384;
inline constexpr PictureSize kDefaultPictureSize{1920, 1080};
inline constexpr std::string_view kDefaultOutput = "kivmandelbrot.png";

struct RenderOptions {
  std::optional<std::string> kivPath;
  PictureSize size = kDefaultPictureSize;
  std::optional<PictureSize> framing;  // size the location was saved from
  std::string outPath{kDefaultOutput};
  int threads = 0;  // 0: one per processor
  bool scalar = false;
  bool quiet = false;
  std::optional<std::int32_t> seed;
  int benchRuns = 0;  // 0: render once and write the picture
  bool help = false;
};

struct ParsedOptions {
  RenderOptions options;
  ExitCode error = ExitCode::kOk;
  std::string message;  // one line, set when error is not kOk
};

// Reads the arguments after the program name. Values are given either as the
// next argument ("--size 800x600") or after "=" ("--size=800x600").
ParsedOptions ParseRenderOptions(std::span<const std::string_view> args);

// "WxH" (or "WXH") with both sides in 1..kMaxPictureSide.
std::optional<PictureSize> ParsePictureSize(std::string_view text);

// The usage text printed by --help.
std::string_view UsageText();
