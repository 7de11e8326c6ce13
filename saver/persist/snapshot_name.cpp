/*
 * Works out which folder saved pictures go to and which file names are still free. It creates and
 * stores nothing itself: the callers pass in the stored value, known folders, environment
 * variables and an existence test, and act on the result. The automatic-save functions handle
 * backslash-separated UTF-16 text, while SnapshotFolder and ChooseSnapshotPair use std::filesystem
 * paths.
 */
#include "persist/snapshot_name.h"

#include <cstdio>
#include <string>

AutoSaveFolder ChooseAutoSaveFolder(const std::optional<std::u16string>& stored,
                                    const std::optional<std::u16string>& picturesFolder,
                                    const std::u16string& currentDirectory) {
  AutoSaveFolder folder;
  if (stored && !stored->empty() && stored->size() < kAutoSaveDirLimit) {
    // A usable stored folder returns with store still false, so it is not written back.
    folder.path = *stored;
    return folder;
  }
  if (picturesFolder && !picturesFolder->empty()) {
    folder.path = *picturesFolder + std::u16string(kSnapshotSubfolder);
    if (folder.path.size() > kAutoSaveDirBound) folder.path.resize(kAutoSaveDirBound);
  } else {
    folder.path = currentDirectory;
  }
  // An empty result, possible when the current directory is passed in empty, is not to be stored.
  folder.store = !folder.path.empty();
  return folder;
}

std::vector<std::u16string> FolderChain(std::u16string_view path) {
  std::vector<std::u16string> chain;
  if (path.size() > 2) {
    // The first backslash from index 2 on ends the drive or server part, which is not listed.
    // "C:\a\b\c" gives "C:\a", "C:\a\b" and then the whole path; "\\server\share\x" starts with
    // "\\server\share".
    const std::size_t first = path.find(u'\\', 2);
    if (first != std::u16string_view::npos) {
      for (std::size_t at = path.find(u'\\', first + 1); at != std::u16string_view::npos;
           at = path.find(u'\\', at + 1)) {
        chain.emplace_back(path.substr(0, at));
      }
    }
  }
  if (!path.empty()) chain.emplace_back(path);
  return chain;
}

std::u16string FolderOfFile(std::u16string_view path) {
  const std::size_t last = path.rfind(u'\\');
  // The last backslash is dropped even after a drive, so "C:\x.jpg" gives "C:".
  return std::u16string(last == std::u16string_view::npos ? path : path.substr(0, last));
}

namespace {

constexpr int kPairTries = 100000;

std::optional<std::filesystem::path> AbsoluteFrom(const char* variable) {
  // A variable that is set but empty counts as unset, and a relative path is refused because its
  // meaning would depend on the current directory.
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
    // Unwanted characters are dropped one by one, not replaced: "a/b" becomes "ab", and units
    // outside printable ASCII vanish.
    if (c >= 0x20 && c < 0x7F && c != u'/' && c != u'\\') out += static_cast<char>(c);
  }
  if (out.empty() || out == "." || out == "..") out = "KM-";
  return out;
}

// The numbers run 1..kLastSnapshotNumber and then start again.
int NumberAfter(int number) { return number < kLastSnapshotNumber ? number + 1 : 1; }

}  // namespace

std::optional<std::filesystem::path> SnapshotFolder(const char* xdgPicturesDir, const char* home) {
  if (auto pictures = AbsoluteFrom(xdgPicturesDir)) return *pictures / "Kiv Mandelbrot";
  if (auto homeDir = AbsoluteFrom(home)) return *homeDir / "Pictures" / "Kiv Mandelbrot";
  return std::nullopt;
}

std::optional<SnapshotPair> ChooseSnapshotPair(
    const std::filesystem::path& folder, std::u16string_view prefix, int nextIndex,
    std::string_view pictureExtension,
    const std::function<bool(const std::filesystem::path&)>& exists) {
  const std::string safe = SafePrefix(prefix);
  int number = nextIndex < 1 ? 1 : nextIndex;
  for (int i = 0; i < kPairTries; ++i, number = NumberAfter(number)) {
    char digits[16];
    // Four digits is a minimum: 7 gives "0007" and 12345 stays "12345". The highest number has 10
    // digits, so 16 bytes are enough.
    std::snprintf(digits, sizeof digits, "%04d", number);
    SnapshotPair pair;
    pair.picture = folder / (safe + digits + std::string(pictureExtension));
    pair.location = folder / (safe + digits + ".kiv");
    // Both names must be free, because pictures with different extensions share the .kiv name. If
    // KM-0001.png and KM-0001.kiv exist, a ".jpg" request moves on to 0002 instead of taking over
    // that location file.
    if (exists(pair.picture) || exists(pair.location)) continue;
    pair.number = number;
    pair.nextIndex = NumberAfter(number);
    return pair;
  }
  return std::nullopt;
}
