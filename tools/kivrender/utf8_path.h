#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The tool keeps text, file names included, as UTF-8. Paths are made from it
// and named in messages through these, never through the narrow code page,
// so every name the file system can hold can be opened and written.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8Of(const std::filesystem::path& path);

// The program's arguments after its name, as UTF-8 (linux/, win32/: from the
// wide command line, not the narrow argv).
std::vector<std::string> Utf8Arguments(int argc, char** argv);
