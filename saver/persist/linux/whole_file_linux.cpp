/*
 * Fills a temporary file in the target's own folder, so the rename stays within one file system,
 * and unlinks it if a later step up to the rename fails.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "persist/whole_file.h"

namespace {

// write may take only part: if 4 of 10 bytes go out, the loop continues with the other 6.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::atomic<unsigned> temporaryCounter{0};

}  // namespace

bool ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  const std::string target = path.string();
  const std::string temporary = target + ".tmp-" + std::to_string(::getpid()) + "-" +
                                std::to_string(temporaryCounter.fetch_add(1));
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The replacement keeps the permissions of the file it replaces: a file
  // the user made private stays private.
  struct stat old {};
  bool ok = true;
  // lstat does not follow links, so a link's target never supplies the mode.
  if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even after an earlier failure.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::string folder = path.parent_path().string();
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so failing to open the folder still counts as success.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}
