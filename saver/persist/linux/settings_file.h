#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>

#include "persist/settings_store.h"
#include "persist/settings_tree.h"

// The settings store of the Linux tools: the key tree kept as one readable
// text file (see settings_text.h). A read parses the file only when it
// changed since the last parse (another inode, size or modification time),
// and every write replaces it whole and atomically (temporary file, flush,
// rename), so a crash leaves the old or the new settings, never a mixture.
// Inside a batch the file is read once and written once at the end. The
// replacement keeps the file's permissions; a settings file that is a
// symbolic link is written through to the link's target (the link stays),
// and one whose link leads nowhere is not written. The first read removes
// the temporary files of writes whose process was killed.
//
// A file that cannot be parsed in places loads what it can. A file that
// exists but cannot be read, or is 1 MiB or larger, reads as empty and is
// never overwritten: writes to it fail, so nothing a user may still want is
// replaced by defaults.
class SettingsFile : public SettingsStore {
 public:
  explicit SettingsFile(std::filesystem::path file);

  // Which file the cached tree was parsed from.
  struct FileStamp {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
  };

  void BeginBatch() override;
  void EndBatch() override;

  const std::filesystem::path& file() const { return file_; }
  // How many times the file has been parsed (start-up reads every setting).
  int Parses() const { return parses_; }

 protected:
  Lookup GetValue(const ReadPath& path, std::u16string_view name, std::size_t maxBytes,
                  StoredValue& out) override;
  bool PutValue(std::u16string_view subkey, std::u16string_view name, std::uint32_t type,
                std::span<const std::byte> bytes) override;

 private:
  // Brings cachedTree_ up to the file; false when it must not be overwritten.
  bool Refresh();
  // Loads the file; false when it must not be overwritten.
  bool Load(SettingsTree& tree);
  bool Save(const SettingsTree& tree);

  std::filesystem::path file_;
  bool swept_ = false;
  int parses_ = 0;
  bool cacheValid_ = false;
  FileStamp cachedStamp_;
  SettingsTree cachedTree_;
  std::recursive_mutex lock_;
  int batchDepth_ = 0;
  bool batchWritable_ = false;
  bool batchDirty_ = false;
  SettingsTree batchTree_;
};

inline constexpr std::size_t kSettingsFileLimit = 1u << 20;

// $XDG_CONFIG_HOME/kivmandelbrot/settings.ini, with $HOME/.config when
// XDG_CONFIG_HOME is unset, empty or not an absolute path. Empty when neither
// gives a folder.
std::filesystem::path DefaultSettingsFilePath();
