#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "persist/colouring_reset.h"
#include "persist/settings.h"

// A location text records a view with its options, palette and texture so
// that the picture can be drawn again: four sections, "[Location]",
// "[Options]", "[Color]", "[Texture]", of key=value lines ended by CR LF. A
// ".kiv" file holds it as UTF-16 little-endian behind the mark FF FE.

inline constexpr std::size_t kLocationTextLimit = 4095;  // characters

// The text for the current state, at most kLocationTextLimit characters.
std::u16string FormatLocationText(const Settings& settings);

// Formats the text; with a buffer leaves it there, with a file name replaces
// that file with it (atomically: a failed or interrupted write leaves any
// older file whole; a file that cannot be written is skipped silently).
// Returns the text's length in characters.
std::size_t WriteLocationText(const Settings& settings, const std::filesystem::path* file,
                              std::u16string* buffer);
// The bytes of a location file: UTF-16LE with its byte-order mark.
std::string LocationFileBytes(std::u16string_view text);
// Replaces file with the location text; false when it could not be written
// (any older file is then left whole).
bool SaveLocationFile(const Settings& settings, const std::filesystem::path& file);

// Applies a location text to the current state: the given text, or when text
// is null the named file (read with ReadTextFile, limit 65536 bytes). False
// only when the file cannot be read. Either way the palette takes the
// Background colour and is marked for rebuilding (shift 0, stretch 1), and
// colouring (when given) is told to start again.
//
// Lines follow the C library's rules: keys compare exactly, reals convert as
// strtod, integers as atoi (saturating at the 32-bit range), a value that is
// not a number reads as 0. Beyond the format's own rules a text cannot move
// the state outside what the program can draw: the zoom stays within
// [kMinZoom, kMaxZoom] (1 / max(0.1, m), then ClampZoom; NaN gives 10), and
// any other value that is not a number, or lies outside the usable range of
// its setting in the catalogue (a Function outside 0..7, an AntialiasLevel
// outside 2..32, ...), is ignored like a missing line. A NUL character ends
// the text. Besides the original keys the writer adds BackShading,
// ContrastMax and RotateLight, and the reader takes SplitAt and SplitSkip,
// so that a picture can be drawn again from its text.
struct LocationTextNotes {
  bool locationSection = false;         // a "[Location]" header was met
  std::vector<std::u16string> ignored;  // lines whose value was ignored, as read
  // The Zoom line when the zoom rule moved it: the line as read and the span
  // it asked for (1 / its value), before the rule brought it into range.
  std::u16string zoomLine;
  double zoomAsked = 0.0;
};
bool ReadLocationText(Settings& settings, const std::filesystem::path* file,
                      const std::u16string_view* text, ColouringReset* colouring,
                      LocationTextNotes* notes = nullptr);

// The location file beside an image: the extension (from the last ".") is
// replaced with ".kiv", or ".kiv" is appended.
std::filesystem::path LocationFileFor(const std::filesystem::path& image);
