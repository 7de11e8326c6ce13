#pragma once
#include <iosfwd>
#include <span>
#include <string_view>

// The whole command: parse, render, write the picture and its location file.
// Returns the process exit code; errors are one line on err.
int RunKivrender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
