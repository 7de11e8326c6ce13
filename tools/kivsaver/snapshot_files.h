#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

// Where kivsaver's snapshots go and what they are called. The file system is
// asked through a callback so the rules are tested without one.

// $XDG_PICTURES_DIR/Kiv Mandelbrot when the variable holds an absolute path,
// else $HOME/Pictures/Kiv Mandelbrot when HOME does; nullopt when neither
// does (the caller then uses the current folder). Null arguments are unset
// variables.
std::optional<std::filesystem::path> SnapshotFolder(const char* xdgPicturesDir, const char* home);

struct SnapshotPair {
  std::filesystem::path picture;   // folder/KM-0001.png
  std::filesystem::path location;  // folder/KM-0001.kiv
  int number = 0;
  int nextIndex = 0;  // to store as NextIndex
};

// The first number from nextIndex on (1 when nextIndex is below 1) for which
// neither name exists, with the saver's names (prefix and at least four
// digits). Gives up after 100000 numbers.
std::optional<SnapshotPair> ChooseSnapshotPair(
    const std::filesystem::path& folder, std::u16string_view prefix, int nextIndex,
    const std::function<bool(const std::filesystem::path&)>& exists);
