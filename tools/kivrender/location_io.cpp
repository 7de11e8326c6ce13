#include "location_io.h"

#include <system_error>

#include "persist/location_text.h"
#include "persist/text_file.h"
#include "persist/whole_file.h"

LocationLoad LoadLocationFile(const std::filesystem::path& path, Scene& scene) {
  std::string bytes;
  switch (ReadWholeFile(path, kTextFileLimit, bytes)) {
    case FileRead::Ok:
      break;
    case FileRead::Missing:
      return LocationLoad::kMissing;
    case FileRead::TooLarge:
      return LocationLoad::kTooLarge;
    case FileRead::Unreadable:
      return LocationLoad::kUnreadable;
  }
  const std::u16string text = DecodeTextBytes(bytes);
  const std::u16string_view view = text;
  // The palette is marked for rebuilding; the tool colours afresh anyway.
  ReadLocationText(scene.settings, nullptr, &view, nullptr);
  return LocationLoad::kOk;
}

std::string LocationTextOf(const Scene& scene) {
  const std::u16string text = FormatLocationText(scene.settings);
  std::string narrow;
  narrow.reserve(text.size());
  for (const char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

bool WriteLocationFile(const Scene& scene, const std::filesystem::path& path) {
  WriteLocationText(scene.settings, &path, nullptr);
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::filesystem::path LocationPathBeside(const std::filesystem::path& imagePath) {
  return LocationFileFor(imagePath);
}
