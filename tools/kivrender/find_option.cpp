/*
 * Separates the find options from the other command-line arguments in one pass. Arguments it does
 * not know go to rest in their order, as views into the caller's text, which must outlive the
 * result. A bad value ends the scan at once with an error and a message, so the caller has to
 * check error before using the options.
 */
#include "find_option.h"

namespace {
std::optional<int> FunctionCode(std::string_view text) {
  // Exactly one digit passes: "3" gives 3, while "", "8" and "03" are refused.
  if (text.size() != 1 || text[0] < '0' || text[0] > '7') return std::nullopt;
  return text[0] - '0';
}
}  // namespace

FindSplit SplitFindOptions(std::span<const std::string_view> args) {
  FindSplit split;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--find") {
      split.options.find = true;
    } else if (arg == "--julia") {
      split.options.julia = true;
    } else if (arg == "--function" || arg.starts_with("--function=")) {
      std::string_view value;
      if (arg == "--function") {
        if (i + 1 >= args.size()) {
          split.error = ExitCode::kUsage;
          split.message = "--function needs a value";
          return split;
        }
        // The next argument is taken as the value whatever it looks like, so "--function --julia"
        // fails as a bad value.
        value = args[++i];
      } else {
        // 11 is the length of "--function="; nothing after it leaves an empty value, which
        // FunctionCode refuses.
        value = arg.substr(11);
      }
      split.options.function = FunctionCode(value);
      if (!split.options.function) {
        split.error = ExitCode::kUsage;
        split.message = "bad --function '" + std::string(value) + "': expected 0 to 7";
        return split;
      }
    } else {
      split.rest.push_back(arg);
    }
  }
  // Checked after the loop so that --find may come after the options that need it.
  if (!split.options.find && (split.options.julia || split.options.function)) {
    split.error = ExitCode::kUsage;
    split.message = "--julia and --function go with --find";
  }
  return split;
}

std::string_view FindUsageText() {
  return "  --find           search a location as the saver's queue does (500x500,\n"
         "                   the settings' Limit and IterationRange), frame it for\n"
         "                   --size and render it; prints the corner, height and function\n"
         "  --function F     with --find: the fractal function 0..7 (default 0)\n"
         "  --julia          with --find: render the Julia set of a constant picked\n"
         "                   in the found view\n";
}
