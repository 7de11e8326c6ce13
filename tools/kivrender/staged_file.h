#pragma once
#include <filesystem>
#include <span>

// A file written under a temporary name in the folder of its final name and
// renamed into place only when complete, so an interrupted or failed write
// never leaves a half-written file under the final name.
struct StagedFile {
  std::filesystem::path finalPath;
  std::filesystem::path temporaryPath;  // empty when no temporary file could be made
};

// Creates an empty temporary file beside finalPath, named after it and this
// process (".NAME.partial-PID-N"). The name is created new, never opened
// through an existing file or link, so a link planted under that name cannot
// send the write elsewhere. Temporary files of the same final name left by
// processes that no longer run are removed first.
StagedFile StageFile(const std::filesystem::path& finalPath);

// Renames every temporary file over its final name, in order. All or none:
// when one rename fails, the files already replaced get their old contents
// back (or are removed when they were new), every temporary file is removed
// and false is returned.
bool CommitStagedFiles(std::span<const StagedFile> files);

// Removes the temporary file if it exists.
void DiscardStagedFile(const StagedFile& file);

// Platform services (linux/, win32/).
// Creates path as a new empty file; false when the name is taken by anything,
// a dangling link included.
bool CreateNewFile(const std::filesystem::path& path);
int CurrentProcessId();
bool ProcessRunning(int pid);
