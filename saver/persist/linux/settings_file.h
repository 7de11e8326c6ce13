#pragma once
#include <filesystem>
#include <mutex>

#include "persist/settings_store.h"
#include "persist/settings_tree.h"

// The settings store of the Linux tools: the key tree kept as one readable
// text file (see settings_text.h). Every read loads the file and every write
// replaces it whole and atomically (temporary file, flush, rename), so a
// crash leaves the old or the new settings, never a mixture. Inside a batch
// the file is read once and written once at the end.
//
// A file that cannot be parsed in places loads what it can. A file that
// exists but cannot be read, or is 1 MiB or larger, reads as empty and is
// never overwritten: writes to it fail, so nothing a user may still want is
// replaced by defaults.
class SettingsFile : public SettingsStore {
 public:
  explicit SettingsFile(std::filesystem::path file);

  void BeginBatch() override;
  void EndBatch() override;

  const std::filesystem::path& file() const { return file_; }

 protected:
  Lookup GetValue(const ReadPath& path, std::u16string_view name, std::size_t maxBytes,
                  StoredValue& out) override;
  bool PutValue(std::u16string_view subkey, std::u16string_view name, std::uint32_t type,
                std::span<const std::byte> bytes) override;

 private:
  // Loads the file; false when it must not be overwritten.
  bool Load(SettingsTree& tree) const;
  bool Save(const SettingsTree& tree) const;

  std::filesystem::path file_;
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
