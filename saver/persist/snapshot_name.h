#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Names and folders of saved pictures. Paths are Windows paths in UTF-16
// ("\" separators); the file system is asked through callbacks so that the
// rules are the same wherever they run.

inline constexpr std::u16string_view kDefaultSnapshotPrefix = u"KM-";
inline constexpr std::u16string_view kSnapshotSubfolder = u"\\Kiv Mandelbrot";
// A stored AutoSavePrefix longer than this counts as missing (its catalogue
// row's bound).
inline constexpr std::size_t kAutoSavePrefixLimit = 63;
// A stored AutoSaveDir of this many characters or more counts as missing.
inline constexpr std::size_t kAutoSaveDirLimit = 255;
// The default folder (pictures folder and subfolder) is cut to this length.
inline constexpr std::size_t kAutoSaveDirBound = 510;

// The highest snapshot number; the one after it is 1 again.
inline constexpr int kLastSnapshotNumber = 2147483647;

// The automatic-save folder: the stored value when there is one shorter than
// 255 characters; otherwise the pictures folder with "\Kiv Mandelbrot"
// appended (cut to 510 characters), or the current directory when the
// pictures folder cannot be found. `store` says whether the result must be
// stored as the new AutoSaveDir.
struct AutoSaveFolder {
  std::u16string path;
  bool store = false;
};
AutoSaveFolder ChooseAutoSaveFolder(const std::optional<std::u16string>& stored,
                                    const std::optional<std::u16string>& picturesFolder,
                                    const std::u16string& currentDirectory);

// The folders to create, in order, so that path exists: every prefix that
// ends before a "\" after the drive (the first two characters), then the path
// itself.
std::vector<std::u16string> FolderChain(std::u16string_view path);

// The folder of a chosen file: the path up to, not including, its last "\"
// (the whole path when it has none).
std::u16string FolderOfFile(std::u16string_view path);

// The Linux saver's folder: $XDG_PICTURES_DIR/Kiv Mandelbrot when the
// variable holds an absolute path, else $HOME/Pictures/Kiv Mandelbrot when
// HOME does; nullopt when neither does (the caller then uses the current
// folder). Null arguments are unset variables.
std::optional<std::filesystem::path> SnapshotFolder(const char* xdgPicturesDir, const char* home);

// A saved picture and its location file, named alike.
struct SnapshotPair {
  std::filesystem::path picture;   // folder/KM-0001.jpg (or .png)
  std::filesystem::path location;  // folder/KM-0001.kiv
  int number = 0;
  int nextIndex = 0;  // to store as NextIndex
};

// The first number from nextIndex on (1 when nextIndex is below 1) for which
// neither name exists, with the saver's names (prefix, at least four digits,
// the picture's extension such as ".jpg"). After kLastSnapshotNumber the
// numbers go on from 1, and nextIndex is 1 after the last. Only prefix
// characters that cannot leave the folder are kept. Gives up after 100000
// numbers.
std::optional<SnapshotPair> ChooseSnapshotPair(
    const std::filesystem::path& folder, std::u16string_view prefix, int nextIndex,
    std::string_view pictureExtension,
    const std::function<bool(const std::filesystem::path&)>& exists);
