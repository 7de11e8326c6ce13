#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exit_code.h"

// --tour N: run the saver's slideshow headless and write the picture at the
// end of each of its first N steps into the --out folder.
inline constexpr int kMaxTourPictures = 9999;

struct TourSplit {
  std::optional<int> pictures;
  bool animate = false;                // --animate: play the zooms on the machine's clock
  std::vector<std::string_view> rest;  // every other argument, in order
  ExitCode error = ExitCode::kOk;
  std::string message;
};

// Takes "--tour N" or "--tour=N" (N in 1..9999), and "--animate" beside it,
// out of the arguments.
TourSplit SplitTourOptions(std::span<const std::string_view> args);

// The lines --help adds for it.
std::string_view TourUsageText();
