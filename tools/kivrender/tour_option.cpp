/*
 * Splits the tour's own options from the command line and passes the other arguments on in order.
 * The first bad value ends the scan with an error and message set.
 */
#include "tour_option.h"

#include <charconv>

TourSplit SplitTourOptions(std::span<const std::string_view> args) {
  TourSplit split;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--animate") {
      split.animate = true;
      continue;
    }
    if (arg != "--tour" && !arg.starts_with("--tour=")) {
      // Only a view is stored, so the caller's argument strings must outlive the result.
      split.rest.push_back(arg);
      continue;
    }
    std::string_view value;
    if (arg == "--tour") {
      if (i + 1 >= args.size()) {
        split.error = ExitCode::kUsage;
        split.message = "--tour needs a number of pictures";
        return split;
      }
      // The next argument is taken whatever it looks like, so "--tour --animate" fails as a bad
      // number.
      value = args[++i];
    } else {
      value = arg.substr(7);
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The end check refuses trailing text such as "12x"; ec catches an empty value and one too
    // large for int.
    if (ec != std::errc{} || end != value.data() + value.size() || n < 1 || n > kMaxTourPictures) {
      split.error = ExitCode::kUsage;
      split.message = "bad --tour '" + std::string(value) + "': expected 1 to 9999 pictures";
      return split;
    }
    split.pictures = n;
  }
  // Checked after the loop, so the two options may come in either order.
  if (split.animate && !split.pictures) {
    split.error = ExitCode::kUsage;
    split.message = "--animate goes with --tour N";
  }
  return split;
}

std::string_view TourUsageText() {
  return "  --tour N         run the saver's slideshow on a virtual clock and write the\n"
         "                   picture at the end of each of its first N steps (new\n"
         "                   location, zoom step, Julia pass) into the --out folder as\n"
         "                   0001.png + 0001.kiv, ...; the same --seed gives the same tour\n"
         "  --animate        with --tour: write no pictures, but play each zoom step as\n"
         "                   the saver does, on this machine's clock (the old picture\n"
         "                   zoomed by the colourizer while the new one renders on the\n"
         "                   pool), and print per zoom the frames drawn, the compose\n"
         "                   time per frame and when the new picture was complete\n";
}
