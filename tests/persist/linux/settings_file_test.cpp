#include "persist/linux/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

namespace {

fs::perms ModeOf(const fs::path& path) { return fs::status(path).permissions(); }

// A process id that ran and has ended.
int DeadProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

}  // namespace

// The file keeps what the user made of it: its permissions, and a symbolic
// link in its place.
TEST(SettingsFile, ARewriteKeepsTheModeAndWritesThroughALink) {
  const fs::path folder = FreshFolder();
  fs::create_directories(folder / "dotfiles");
  struct Case {
    const char* name;
    fs::perms mode;
  };
  for (const Case& c : {Case{"private.ini", fs::perms::owner_read | fs::perms::owner_write},
                        Case{"group.ini", fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read}}) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / c.name;
    std::ofstream(file) << "[SS\\Options]\nCPU=dword:50\n";
    fs::permissions(file, c.mode);
    SettingsFile store(file);
    ASSERT_TRUE(WriteRegDword(store, u"SS\\Options", u"CPU", 60));
    EXPECT_EQ(ReadRegDword(store, u"SS\\Options", u"CPU", 0), 60u);
    EXPECT_EQ(ModeOf(file), c.mode);
  }

  // Through a link: the link stays, its target gets the values and its mode.
  const fs::path target = folder / "dotfiles" / "kiv.ini";
  std::ofstream(target) << "[SS\\Options]\nCPU=dword:50\n";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path link = folder / "settings.ini";
  fs::create_symlink(target, link);
  SettingsFile linked(link);
  Settings settings;
  LoadAllSettings(linked, settings, RunKind::Other, nullptr);
  StoreAllSettings(linked, settings, RunKind::Other, false, 1.0, nullptr);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(fs::read_symlink(link), target);
  EXPECT_NE(Contents(target).find("AntialiasLevel=dword:16"), std::string::npos);
  EXPECT_EQ(ModeOf(target), fs::perms::owner_read | fs::perms::owner_write);

  // A link that leads nowhere is left as it is.
  const fs::path dangling = folder / "dangling.ini";
  fs::create_symlink(folder / "gone" / "kiv.ini", dangling);
  SettingsFile nowhere(dangling);
  EXPECT_FALSE(WriteRegDword(nowhere, u"SS\\Options", u"CPU", 60));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dangling)));
  EXPECT_FALSE(fs::exists(folder / "gone"));
}

// A write killed before its rename leaves "settings.ini.tmp-PID-N"; the next
// run removes those of processes that no longer run, and nothing else.
TEST(SettingsFile, TheFirstReadRemovesTemporariesOfDeadProcesses) {
  const fs::path folder = FreshFolder();
  fs::create_directories(folder);
  const fs::path file = folder / "settings.ini";
  std::ofstream(file) << "[SS\\Options]\nCPU=dword:50\n";
  const std::string dead = std::to_string(DeadProcessId());
  const std::string running = std::to_string(::getppid());
  struct Case {
    std::string name;
    bool stays;
  };
  const Case cases[] = {
      {"settings.ini.tmp-" + dead + "-0", false},   {"settings.ini.tmp-" + dead + "-17", false},
      {"settings.ini.tmp-" + running + "-0", true},  // still being written
      {"settings.ini.tmp-" + dead, true},            // not a name of ours
      {"settings.ini.tmp-" + dead + "-x", true},    {"settings.ini.tmp--1-0", true},
      {"other.ini.tmp-" + dead + "-0", true},       {"settings.ini.partial-" + dead + "-0", true},
  };
  for (const Case& c : cases) std::ofstream(folder / c.name) << "partial";
  SettingsFile store(file);
  EXPECT_EQ(ReadRegDword(store, u"SS\\Options", u"CPU", 0), 50u);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(folder / c.name), c.stays) << c.name;
}

// Start-up reads every setting one by one; the file is parsed once for all
// of them, and again only when it has been replaced.
TEST(SettingsFile, ALoadParsesTheFileOnce) {
  const fs::path folder = FreshFolder();
  fs::create_directories(folder);
  const fs::path file = folder / "settings.ini";
  {
    std::ofstream out(file);
    out << "[SS\\Options]\nCPU=dword:50\n";
    out << std::string(kSettingsFileLimit - 1000, ';') << "\n";
  }
  // As old as a settings file usually is at start-up.
  fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
  SettingsFile store(file);
  Settings settings;
  LoadAllSettings(store, settings, RunKind::Other, nullptr);
  EXPECT_EQ(settings.app.CPU, 50);
  for (int i = 0; i < 40; ++i) ReadRegDword(store, u"SS\\Queue\\1", u"Valid", 0);
  EXPECT_EQ(store.Parses(), 1);
  // Another writer's replacement is seen at the next read.
  SettingsFile other(file);
  ASSERT_TRUE(WriteRegDword(other, u"SS\\Options", u"CPU", 60));
  EXPECT_EQ(ReadRegDword(store, u"SS\\Options", u"CPU", 0), 60u);
  EXPECT_EQ(store.Parses(), 2);
}
