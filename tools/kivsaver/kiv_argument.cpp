/*
 * Turns a command-line argument into the path of a location file that can be used, or into one
 * line saying why it cannot. The tests run in order of extension, path length, file type and
 * content, and the first to fail picks the message. What is parsed here is thrown away: the caller
 * gets just the path.
 */
#include "kiv_argument.h"

#include <system_error>

#include "app/dropped_file.h"
#include "persist/location_text.h"
#include "persist/text_file.h"
#include "persist/utf_text.h"
#include "persist/whole_file.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

KivArgument Refused(fs::path file, const std::string& why) { return {std::move(file), why}; }

}  // namespace

KivArgument CheckKivArgument(const std::string& argument) {
  fs::path kiv(argument);
  const std::string extension = Lower(kiv.extension().string());
  if (extension == ".png" || extension == ".bmp" || extension == ".jpg") {
    // A picture stands for its neighbour: "a/KM-0001.PNG" becomes "a/KM-0001.kiv", and the tests
    // below look at that name.
    kiv.replace_extension(".kiv");
  } else if (extension != ".kiv") {
    return Refused(kiv, argument + " is neither a location file (.kiv) nor a picture beside one");
  }
  const std::string name = kiv.string();
  // The limit counts UTF-16 units, not the bytes of the UTF-8 name.
  if (Utf8ToUtf16(name).size() > kDropNameLimit) {
    return Refused(kiv, "the location file's path is longer than " +
                            std::to_string(kDropNameLimit) + " characters: " + name);
  }
  // Asked with an error code: a link loop or a folder that cannot be
  // searched is a reason to give, not an exception.
  std::error_code error;
  const fs::file_status status = fs::status(kiv, error);
  // Tested before error, because a missing file may set the error code as well and would then get
  // the vaguer message.
  if (status.type() == fs::file_type::not_found) return Refused(kiv, "no location file " + name);
  if (error) return Refused(kiv, "cannot read the location file " + name + ": " + error.message());
  if (status.type() == fs::file_type::directory) {
    return Refused(kiv, "the location file " + name + " is a folder");
  }
  if (status.type() != fs::file_type::regular) {
    return Refused(kiv, "the location file " + name + " is not a regular file");
  }
  std::string bytes;
  switch (ReadWholeFile(kiv, kTextFileLimit, bytes)) {
    case FileRead::Ok:
      break;
    case FileRead::Missing:
      return Refused(kiv, "no location file " + name);
    case FileRead::TooLarge:
      return Refused(kiv, "the location file " + name + " is too large (64 KiB or more)");
    case FileRead::Unreadable:
      return Refused(kiv, "cannot read the location file " + name);
  }
  if (bytes.empty()) return Refused(kiv, "the location file " + name + " is empty");
  // An FF FE mark announces two-byte units, so FF FE 5B 00 4C (5 bytes) ends in half a character.
  if (bytes.size() % 2 != 0 && bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return Refused(kiv, "the location file " + name + " is cut short (UTF-16 of an odd length)");
  }
  const std::u16string text = DecodeTextBytes(bytes);
  const std::u16string_view view = text;
  // Parsed into scratch settings for the sake of the notes, which tell whether the section was
  // found.
  Settings scratch;
  LocationTextNotes notes;
  ReadLocationText(scratch, nullptr, &view, nullptr, &notes);
  if (!notes.locationSection) {
    return Refused(kiv, "the location file " + name + " has no [Location] section");
  }
  return {std::move(kiv), {}};
}
