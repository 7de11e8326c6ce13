#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exit_code.h"

// --find [--function F] [--julia]: search a location first, as the saver's
// location queue does, and render what was found.
struct FindOptions {
  bool find = false;
  bool julia = false;
  std::optional<int> function;  // 0..7; default: the scene's function
};

struct FindSplit {
  FindOptions options;
  std::vector<std::string_view> rest;  // every other argument, in order
  ExitCode error = ExitCode::kOk;
  std::string message;
};

// Takes the find options out of the arguments ("--function 3" or
// "--function=3"); --julia and --function need --find.
FindSplit SplitFindOptions(std::span<const std::string_view> args);

// The lines --help adds for these options.
std::string_view FindUsageText();
