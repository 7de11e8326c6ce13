#include "persist/linux/settings_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "persist/memory_settings_store.h"
#include "persist/settings_text.h"
#include "persist/whole_file.h"

namespace fs = std::filesystem;

namespace {

// The file as it is on the disk now; every replacement is a new inode.
SettingsFile::FileStamp StampOf(const fs::path& file) {
  struct stat st {};
  SettingsFile::FileStamp stamp;
  if (::stat(file.c_str(), &st) != 0) return stamp;
  stamp.known = true;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

bool SettledSince(const SettingsFile::FileStamp& stamp) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  return nowNs - stamp.modified > 100'000'000;  // 0.1 s
}

bool ProcessRunning(int pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The process id of a temporary name "NAME.tmp-PID-N" of ReplaceWholeFile,
// or -1.
int OwnerOf(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  const char* begin = name.data() + prefix.size();
  const char* end = name.data() + name.size();
  int pid = -1;
  const auto [dash, error] = std::from_chars(begin, end, pid);
  if (error != std::errc() || dash == begin || dash == end || *dash != '-' || pid <= 0) return -1;
  unsigned counter = 0;
  const auto [rest, error2] = std::from_chars(dash + 1, end, counter);
  if (error2 != std::errc() || rest != end) return -1;
  return pid;
}

// A write killed between creating its temporary file and renaming it leaves
// the temporary behind for good; the next run removes those of processes
// that no longer run.
void RemoveStaleTemporaries(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".tmp-";
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const int owner = OwnerOf(it->path().filename().string(), prefix);
    if (owner > 0 && owner != ::getpid() && !ProcessRunning(owner) &&
        fs::is_regular_file(fs::symlink_status(it->path(), error))) {
      stale.push_back(it->path());
    }
  }
  for (const fs::path& p : stale) fs::remove(p, error);
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path file) : file_(std::move(file)) {}

bool SettingsFile::Refresh() {
  if (file_.empty()) {
    cachedTree_ = SettingsTree{};
    return false;
  }
  if (!swept_) {
    swept_ = true;
    RemoveStaleTemporaries(file_);
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(file_, error))) {
      const fs::path target = fs::canonical(file_, error);
      if (!error) RemoveStaleTemporaries(target);
    }
  }
  // Reads come one value at a time; the file is parsed again only when it
  // changed since it was last parsed.
  const FileStamp stamp = StampOf(file_);
  if (stamp.known && cacheValid_ && stamp == cachedStamp_) return true;
  cacheValid_ = false;
  cachedTree_ = SettingsTree{};
  std::string bytes;
  switch (ReadWholeFile(file_, kSettingsFileLimit, bytes)) {
    case FileRead::Ok:
      cachedTree_ = ParseSettingsText(bytes);
      ++parses_;
      // Kept only when the file did not change while it was read, and not
      // while its time stamp is as new as the clock's last ticks: a second
      // write within the same tick, of the same size, would look the same.
      if (stamp.known && StampOf(file_) == stamp && SettledSince(stamp)) {
        cachedStamp_ = stamp;
        cacheValid_ = true;
      }
      return true;
    case FileRead::Missing:
      return true;
    case FileRead::TooLarge:
    case FileRead::Unreadable:
      return false;
  }
  return false;
}

bool SettingsFile::Load(SettingsTree& tree) {
  const bool writable = Refresh();
  tree = cachedTree_;
  return writable;
}

bool SettingsFile::Save(const SettingsTree& tree) {
  cacheValid_ = false;
  std::error_code error;
  // A settings file that is a symbolic link (kept with other dotfiles, say)
  // is written through to the link's target, so the link stays; a link that
  // leads nowhere is left alone and nothing is written.
  fs::path target = file_;
  if (fs::is_symlink(fs::symlink_status(file_, error))) {
    target = fs::canonical(file_, error);
    if (error) return false;
  }
  fs::create_directories(target.parent_path(), error);
  if (!ReplaceWholeFile(target, FormatSettingsText(tree))) return false;
  // What was just written need not be parsed again. Another writer's
  // replacement is a new file, which the stamp tells apart.
  cachedTree_ = tree;
  cachedStamp_ = StampOf(file_);
  cacheValid_ = cachedStamp_.known;
  return true;
}

void SettingsFile::BeginBatch() {
  std::lock_guard guard(lock_);
  // Only the outermost batch loads the file; nested ones share its tree.
  if (batchDepth_++ == 0) {
    batchWritable_ = Load(batchTree_);
    batchDirty_ = false;
  }
}

void SettingsFile::EndBatch() {
  std::lock_guard guard(lock_);
  if (batchDepth_ == 0) return;
  if (--batchDepth_ == 0) {
    if (batchDirty_ && batchWritable_) Save(batchTree_);
    batchTree_ = SettingsTree{};
  }
}

SettingsStore::Lookup SettingsFile::GetValue(const ReadPath& path, std::u16string_view name,
                                             std::size_t maxBytes, StoredValue& out) {
  std::lock_guard guard(lock_);
  const SettingsTree* tree = &batchTree_;
  if (batchDepth_ == 0) {
    Refresh();
    tree = &cachedTree_;
  }
  bool keyFound = false;
  if (LookUpInTree(*tree, path, name, maxBytes, out.type, out.bytes, keyFound)) {
    return Lookup::Found;
  }
  return keyFound ? Lookup::NoValue : Lookup::NoKey;
}

bool SettingsFile::PutValue(std::u16string_view subkey, std::u16string_view name,
                            std::uint32_t type, std::span<const std::byte> bytes) {
  std::lock_guard guard(lock_);
  if (batchDepth_ > 0) {
    if (!batchWritable_) return false;
    SetValue(batchTree_, subkey, name, type, bytes);
    batchDirty_ = true;
    return true;  // committed when the batch ends
  }
  SettingsTree tree;
  if (!Load(tree)) return false;
  SetValue(tree, subkey, name, type, bytes);
  return Save(tree);
}

std::filesystem::path DefaultSettingsFilePath() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    // An empty path makes Load fail, so a SettingsFile given it stores nothing.
    if (home == nullptr || home[0] == 0) return {};
    base = std::filesystem::path(home) / ".config";
  }
  return base / "kivmandelbrot" / "settings.ini";
}
