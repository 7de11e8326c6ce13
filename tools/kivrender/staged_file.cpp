#include "staged_file.h"

#include <string>
#include <system_error>

StagedFile StageFile(const std::filesystem::path& finalPath) {
  StagedFile file;
  file.finalPath = finalPath;
  const std::filesystem::path folder = finalPath.parent_path();
  const std::string base = "." + finalPath.filename().string() + ".partial";
  for (int n = 0; n < 1000; ++n) {
    std::filesystem::path candidate = folder / (base + std::to_string(n));
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec) && !ec) {
      file.temporaryPath = std::move(candidate);
      break;
    }
  }
  return file;
}

bool CommitStagedFile(const StagedFile& file) {
  if (file.temporaryPath.empty()) return false;
  std::error_code ec;
  std::filesystem::rename(file.temporaryPath, file.finalPath, ec);
  if (ec) {
    DiscardStagedFile(file);
    return false;
  }
  return true;
}

void DiscardStagedFile(const StagedFile& file) {
  if (file.temporaryPath.empty()) return;
  std::error_code ec;
  std::filesystem::remove(file.temporaryPath, ec);
}
