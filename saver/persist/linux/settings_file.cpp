/*
 * Keeps the settings as a tree in one text file. Outside a batch a read parses the file anew, and
 * a write loads it, changes one value and replaces the whole file; inside a batch both work on one
 * shared tree, written back when the outermost batch ends. Batches, reads and writes take lock_;
 * Load and Save do not, as they are called here with it held.
 */
#include "persist/linux/settings_file.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "persist/memory_settings_store.h"
#include "persist/settings_text.h"
#include "persist/whole_file.h"

SettingsFile::SettingsFile(std::filesystem::path file) : file_(std::move(file)) {}

bool SettingsFile::Load(SettingsTree& tree) const {
  tree = SettingsTree{};
  if (file_.empty()) return false;
  std::string bytes;
  switch (ReadWholeFile(file_, kSettingsFileLimit, bytes)) {
    case FileRead::Ok:
      tree = ParseSettingsText(bytes);
      return true;
    case FileRead::Missing:
      // No file yet counts as an empty tree, so the first write can create it; the failures below
      // return false, which keeps writers from replacing a file they could not read.
      return true;
    case FileRead::TooLarge:
    case FileRead::Unreadable:
      return false;
  }
  return false;
}

bool SettingsFile::Save(const SettingsTree& tree) const {
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  return ReplaceWholeFile(file_, FormatSettingsText(tree));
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
  SettingsTree loaded;
  const SettingsTree* tree = &batchTree_;
  if (batchDepth_ == 0) {
    // A failed load leaves the tree empty, so the value is reported as not there.
    Load(loaded);
    tree = &loaded;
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
