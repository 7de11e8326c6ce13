/*
 * Moves a scene's settings to and from location text. Loading reads the whole file within a size
 * limit, decodes it to UTF-16 and parses it into a copy of the settings, which replaces the
 * scene's own only when a location section was found. Going the other way, the settings are
 * formatted into text, which is read straight back to round them, narrowed to a byte string, or
 * left to the saver's writer to put in a file.
 */
#include "location_io.h"

#include <system_error>

#include "persist/location_text.h"
#include "persist/text_file.h"
#include "persist/whole_file.h"

namespace {

// Control characters and tabs become '?' as well; a character stored as a surrogate pair shows as
// two.
std::string Printable(const std::u16string& line) {
  std::string narrow;
  for (const char16_t c : line) narrow += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return narrow;
}

}  // namespace

LocationLoad LoadLocationFile(const std::filesystem::path& path, Scene& scene,
                              LocationFileNotes* notes) {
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
  // Read into a copy: a file that is not a location file changes nothing.
  Settings read = scene.settings;
  LocationTextNotes readNotes;
  // The palette is marked for rebuilding; the tool colours afresh anyway.
  ReadLocationText(read, nullptr, &view, nullptr, &readNotes);
  if (!readNotes.locationSection) return LocationLoad::kNotALocation;
  scene.settings = std::move(read);
  // Ignored lines are appended to those already in notes, while the zoom fields are overwritten.
  // The failure returns above leave notes untouched.
  if (notes != nullptr) {
    for (const std::u16string& line : readNotes.ignored) notes->ignored.push_back(Printable(line));
    notes->zoomLine = Printable(readNotes.zoomLine);
    notes->zoomAsked = readNotes.zoomAsked;
  }
  return LocationLoad::kOk;
}

void RoundThroughLocationText(Scene& scene) {
  const std::u16string text = FormatLocationText(scene.settings);
  const std::u16string_view view = text;
  ReadLocationText(scene.settings, nullptr, &view, nullptr);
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
