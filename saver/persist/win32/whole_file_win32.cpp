/*
 * Implements the replacement of a whole file on Windows: write a temporary file, flush it, close
 * it, then rename it over the target. Any failed step skips the later ones except the close and
 * the clean-up.
 */
#include <windows.h>

#include <atomic>
#include <string>

#include "persist/whole_file.h"

namespace {
std::atomic<unsigned> temporaryCounter{0};
}  // namespace

bool ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  const std::wstring target = path.wstring();
  // The process id separates running processes and the counter separates calls within one, so
  // concurrent writers do not share a temporary file.
  const std::wstring temporary = target + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(temporaryCounter.fetch_add(1));
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  while (ok && !bytes.empty()) {
    // WriteFile takes a 32-bit length, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    ok = WriteFile(file, bytes.data(), chunk, &written, nullptr) && written > 0;
    bytes.remove_prefix(written);
  }
  ok = ok && FlushFileBuffers(file);
  // The close comes first in the expression so that it also runs after a failed write.
  ok = CloseHandle(file) && ok;
  if (ok) {
    ok = MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}
