/*
 * Writes files in two stages: StageFile creates an empty temporary beside the final name, the
 * caller fills it, and CommitStagedFiles renames a whole group into place or DiscardStagedFile
 * drops one. Temporaries and the second names kept during a commit share one naming scheme holding
 * the process id, which lets a later StageFile recognise and clear those of ended processes.
 */
#include "staged_file.h"

#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ".NAME.partial-"
fs::path::string_type TemporaryPrefix(const fs::path& finalPath) {
  fs::path prefix(u8".");
  prefix += finalPath.filename();
  prefix += u8".partial-";
  return prefix.native();
}

// The process id in a temporary name of this prefix, or -1.
int OwnerOf(const fs::path::string_type& name, const fs::path::string_type& prefix) {
  // With the prefix ".a.png.partial-", the name ".a.png.partial-123-0" gives 123. A name without
  // digits after the prefix, or without "-" after the digits, gives -1 and is left alone.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::u8string digits = fs::path(name.substr(prefix.size())).u8string();
  const std::string rest(digits.begin(), digits.end());
  int pid = -1;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() ||
      *end != '-') {
    return -1;
  }
  return pid;
}

void RemoveStaleTemporaries(const fs::path& finalPath) {
  const fs::path::string_type prefix = TemporaryPrefix(finalPath);
  fs::path folder = finalPath.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  // Names are gathered first and removed after the walk, because a directory changed during
  // iteration may or may not show the change.
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const int owner = OwnerOf(it->path().filename().native(), prefix);
    if (owner >= 0 && owner != CurrentProcessId() && !ProcessRunning(owner)) {
      stale.push_back(it->path());
    }
  }
  for (const fs::path& p : stale) fs::remove(p, ec);
}

// A free name of this process beside finalPath (not created).
fs::path OwnName(const fs::path& finalPath, int& counter) {
  const std::string tail = std::to_string(CurrentProcessId()) + "-" + std::to_string(counter++);
  return finalPath.parent_path() / fs::path(TemporaryPrefix(finalPath) + fs::path(tail).native());
}

}  // namespace

StagedFile StageFile(const fs::path& finalPath) {
  StagedFile file;
  file.finalPath = finalPath;
  RemoveStaleTemporaries(finalPath);
  int counter = 0;
  for (int tries = 0; tries < 1000; ++tries) {
    // OwnName advances the counter on each call, so every try has a new name.
    fs::path candidate = OwnName(finalPath, counter);
    if (CreateNewFile(candidate)) {
      file.temporaryPath = std::move(candidate);
      break;
    }
    std::error_code ec;
    // Anything but a taken name (a missing folder, no right to write) ends the search.
    if (!fs::exists(fs::symlink_status(candidate, ec))) break;
  }
  return file;
}

bool CommitStagedFiles(std::span<const StagedFile> files) {
  // The files being replaced stay under a second name (a hard link, or a
  // copy) until every new one is in place.
  std::vector<fs::path> kept(files.size());
  bool ok = true;
  // StageFile numbers its names 0 to 999, so starting at 1000 keeps the second names apart from
  // this process's temporaries.
  int counter = 1000;
  for (std::size_t i = 0; i < files.size() && ok; ++i) {
    if (files[i].temporaryPath.empty()) {
      ok = false;
      break;
    }
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(files[i].finalPath, ec))) continue;
    for (int tries = 0; tries < 1000; ++tries) {
      const fs::path name = OwnName(files[i].finalPath, counter);
      fs::create_hard_link(files[i].finalPath, name, ec);
      // If linking failed though the name is free, a copy is tried instead. If the name is taken,
      // ec stays set and the loop moves to the next number.
      if (ec && !fs::exists(fs::symlink_status(name, ec))) {
        ec.clear();
        fs::copy_file(files[i].finalPath, name, ec);
      }
      if (!ec) {
        kept[i] = name;
        break;
      }
    }
    if (kept[i].empty()) ok = false;
  }
  std::size_t done = 0;
  // Renaming begins only once the loop above has succeeded for every file. done counts the
  // finished renames, which is how far the undo must go back.
  while (ok && done < files.size()) {
    std::error_code ec;
    fs::rename(files[done].temporaryPath, files[done].finalPath, ec);
    if (ec) {
      ok = false;
      break;
    }
    ++done;
  }
  std::error_code ec;
  if (!ok) {
    while (done > 0) {
      --done;
      // No kept name means no earlier regular file was found here, so undoing the rename means
      // removing the new file.
      if (kept[done].empty()) {
        fs::remove(files[done].finalPath, ec);
      } else {
        fs::rename(kept[done], files[done].finalPath, ec);
      }
    }
    // A file already renamed has no temporary left, and removing a missing path does nothing.
    for (const StagedFile& f : files) DiscardStagedFile(f);
  }
  // Runs after success too, since the second names would otherwise stay in the folder.
  for (const fs::path& k : kept) {
    if (!k.empty()) fs::remove(k, ec);
  }
  return ok;
}

void DiscardStagedFile(const StagedFile& file) {
  if (file.temporaryPath.empty()) return;
  std::error_code ec;
  fs::remove(file.temporaryPath, ec);
}
