/*
 * Runs the shared store cases on the file-backed settings store, then checks what only a file can
 * show: where it lives, how its text looks and what happens when it is damaged. The tests write or
 * inspect files directly, past the store, so that both sides of the format are seen. Saved values
 * are read back through a second store on the same path. Oversized files, folders in place of a
 * file and broken lines must give defaults for what cannot be read while the existing content
 * survives.
 */
#include "persist/linux/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "persist/all_settings.h"
#include "support/settings_store_cases.h"

namespace {

namespace fs = std::filesystem;

// The stores outlive the calls that make them, so their folders are removed
// when the test process ends rather than by each test.
struct MadeFolders {
  std::vector<fs::path> paths;
  ~MadeFolders() {
    std::error_code error;
    // The error_code overload reports failure without throwing, because an exception leaving a
    // destructor would end the process.
    for (const fs::path& p : paths) fs::remove_all(p, error);
  }
};

// Process id and counter make the name unique within a run. A leftover from an earlier process
// with the same id is removed first. The folder itself is not created, so callers either make it
// or rely on the store to do so when it writes.
fs::path FreshFolder() {
  static int counter = 0;
  static MadeFolders made;
  fs::path folder = fs::temp_directory_path() / ("kiv-settings-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(++counter));
  fs::remove_all(folder);
  made.paths.push_back(folder);
  return folder;
}

std::unique_ptr<SettingsStore> MakeFileStore() {
  return std::make_unique<SettingsFile>(FreshFolder() / "kivmandelbrot" / "settings.ini");
}

const StoreBackend kFile{"File", MakeFileStore};

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

KIV_INSTANTIATE_STORE_CASES(File, kFile);

TEST(SettingsFile, LivesUnderTheConfigFolder) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // The text is copied because a later setenv or unsetenv may invalidate the pointer that getenv
  // returned.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(DefaultSettingsFilePath(), fs::path("/tmp/xdg/kivmandelbrot/settings.ini"));
  // A relative XDG_CONFIG_HOME is ignored, and the path falls back to .config under HOME, as it
  // does when the variable is unset.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(DefaultSettingsFilePath(),
            fs::path("/home/someone/.config/kivmandelbrot/settings.ini"));
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DefaultSettingsFilePath(),
            fs::path("/home/someone/.config/kivmandelbrot/settings.ini"));
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST(SettingsFile, WritesOneReadableFileAtomically) {
  const fs::path folder = FreshFolder();
  const fs::path file = folder / "kivmandelbrot" / "settings.ini";
  SettingsFile store(file);
  Settings settings;
  LoadAllSettings(store, settings, RunKind::Other, nullptr);
  settings.location.Zoom = 2.3;
  StoreAllSettings(store, settings, RunKind::Other, false, 1.0, nullptr);
  const std::string text = Contents(file);
  EXPECT_NE(text.find("[SS\\Options]\n"), std::string::npos);
  EXPECT_NE(text.find("AntialiasLevel=dword:16\n"), std::string::npos);
  EXPECT_NE(text.find("[SS\\Texture]\n"), std::string::npos);
  // The field holds -0.8 in single precision, and widening it to double for printing shows the
  // digits that rounding left behind.
  EXPECT_NE(text.find("SkinnyLo=\"-0.800000011920928955\"\n"), std::string::npos);
  // No temporary file is left beside it.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  // A second store object sees the same values.
  SettingsFile again(file);
  EXPECT_EQ(ReadRegDouble(again, u"SS\\Location", u"Zoom", 0), 2.3);
  fs::remove_all(folder);
}

TEST(SettingsFile, AFileThatCannotBeReadIsNeverReplaced) {
  const fs::path folder = FreshFolder();
  fs::create_directories(folder);
  const fs::path big = folder / "big.ini";
  {
    std::ofstream out(big, std::ios::binary);
    out << "[SS\\Options]\nCPU=dword:50\n";
    // The filler alone is as long as the limit, so with the two lines before it the file is over.
    // The valid CPU line must then not be read either, and the default 7 comes back.
    out << std::string(kSettingsFileLimit, ';');
  }
  SettingsFile store(big);
  EXPECT_EQ(ReadRegDword(store, u"SS\\Options", u"CPU", 7), 7u);
  EXPECT_FALSE(WriteRegDword(store, u"SS\\Options", u"CPU", 60));
  EXPECT_GT(fs::file_size(big), kSettingsFileLimit);

  // A folder where the file should be: reads give defaults, writes fail.
  const fs::path dir = folder / "dir.ini";
  fs::create_directories(dir);
  SettingsFile odd(dir);
  EXPECT_FALSE(WriteRegDword(odd, u"SS\\Options", u"CPU", 60));
  EXPECT_TRUE(fs::is_directory(dir));
  fs::remove_all(folder);
}

TEST(SettingsFile, AMalformedFileLoadsWhatItCanAndKeepsTheRest) {
  const fs::path folder = FreshFolder();
  fs::create_directories(folder);
  const fs::path file = folder / "settings.ini";
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // the store opens the file.
  std::ofstream(file, std::ios::binary)
      << "[SS\\Options]\r\nCPU=dword:50\r\nbroken line\r\nSlideTime=dword:x\r\n"
         "[SS\\Color]\r\nGamma=\"2.5\"\r\n";
  SettingsFile store(file);
  Settings settings;
  LoadAllSettings(store, settings, RunKind::Other, nullptr);
  EXPECT_EQ(settings.app.CPU, 50);
  EXPECT_EQ(settings.app.SlideTime, 50000);
  EXPECT_EQ(settings.palette.Gamma, 2.5);
  // The load wrote UserMoved = 0; what could be read is kept.
  EXPECT_EQ(ReadRegDword(store, u"SS\\Location", u"UserMoved", 9), 0u);
  EXPECT_EQ(ReadRegDword(store, u"SS\\Options", u"CPU", 0), 50u);
  fs::remove_all(folder);
}
