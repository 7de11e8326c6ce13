/*
 * Creates files that must not exist yet and tests process ids; O_EXCL lets only one of two
 * competing runs claim a name.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "staged_file.h"

bool CreateNewFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int CurrentProcessId() { return static_cast<int>(::getpid()); }

bool ProcessRunning(int pid) {
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only tests the id; EPERM means the process exists but may not be
  // signalled.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
