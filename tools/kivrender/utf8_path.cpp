/*
 * Converts between UTF-8 text and paths through char8_t strings, which std::filesystem takes as
 * UTF-8.
 */
#include "utf8_path.h"

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
