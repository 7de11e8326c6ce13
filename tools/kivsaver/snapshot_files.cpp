/*
 * Picks the folder and the next free pair of names for a snapshot without creating anything; what
 * is on disk is learned only through the exists callback. A number is free when neither the
 * picture nor the location file has it, so the two files of a pair share one number.
 */
#include "snapshot_files.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kTries = 100000;

// A relative path counts as unset, as it would depend on the current folder.
std::optional<std::filesystem::path> AbsoluteFrom(const char* variable) {
  if (variable == nullptr || *variable == 0) return std::nullopt;
  std::filesystem::path path(variable);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// The prefix is a stored setting; only characters that cannot leave the
// folder are kept.
std::string SafePrefix(std::u16string_view prefix) {
  std::string out;
  for (const char16_t c : prefix) {
    // "../x" becomes "..x", a plain part of a file name; characters outside printable ASCII are
    // dropped too.
    if (c >= 0x20 && c < 0x7F && c != u'/' && c != u'\\') out += static_cast<char>(c);
  }
  if (out.empty() || out == "." || out == "..") out = "KM-";
  return out;
}

}  // namespace

std::optional<std::filesystem::path> SnapshotFolder(const char* xdgPicturesDir, const char* home) {
  if (auto pictures = AbsoluteFrom(xdgPicturesDir)) return *pictures / "Kiv Mandelbrot";
  if (auto homeDir = AbsoluteFrom(home)) return *homeDir / "Pictures" / "Kiv Mandelbrot";
  return std::nullopt;
}

std::optional<SnapshotPair> ChooseSnapshotPair(
    const std::filesystem::path& folder, std::u16string_view prefix, int nextIndex,
    const std::function<bool(const std::filesystem::path&)>& exists) {
  const std::string safe = SafePrefix(prefix);
  int number = nextIndex < 1 ? 1 : nextIndex;
  // The upper bound keeps number + 1 within an int.
  for (int i = 0; i < kTries && number < 2000000000; ++i, ++number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    SnapshotPair pair;
    pair.picture = folder / (safe + digits + ".png");
    pair.location = folder / (safe + digits + ".kiv");
    if (exists(pair.picture) || exists(pair.location)) continue;
    pair.number = number;
    pair.nextIndex = number + 1;
    return pair;
  }
  return std::nullopt;
}
