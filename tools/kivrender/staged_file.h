#pragma once
#include <filesystem>

// A file written under a temporary name in the folder of its final name and
// renamed into place only when complete, so an interrupted or failed write
// never leaves a half-written file under the final name.
struct StagedFile {
  std::filesystem::path finalPath;
  std::filesystem::path temporaryPath;  // empty when no free name was found
};

// Picks an unused temporary name beside finalPath.
StagedFile StageFile(const std::filesystem::path& finalPath);

// Renames the temporary file over the final name. On failure the temporary
// file is removed and false is returned.
bool CommitStagedFile(const StagedFile& file);

// Removes the temporary file if it exists.
void DiscardStagedFile(const StagedFile& file);
