#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

enum class FileRead { Ok, Missing, TooLarge, Unreadable };

// Reads a whole file of fewer than limit bytes into bytes.
FileRead ReadWholeFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes);

// Replaces path with bytes so that a crash at any moment leaves either the
// old file or the new one, never a part: the bytes go to a temporary file in
// the same folder, are flushed to the disk, and the temporary file is renamed
// over path. The folder must exist. A replaced file's permissions are kept
// (on Linux). False when the file was not replaced (the temporary file is
// removed again).
bool ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes);
