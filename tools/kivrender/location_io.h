#pragma once
#include <filesystem>
#include <string>

#include "scene.h"

#include <vector>

enum class LocationLoad { kOk, kMissing, kTooLarge, kUnreadable, kNotALocation };

// What reading a location file left aside, as ASCII lines.
struct LocationFileNotes {
  std::vector<std::string> ignored;  // values not used (not numbers, or outside what can be drawn)
  // The Zoom line when its value was brought into the range that can be
  // drawn, and the span it asked for (see LocationTextNotes).
  std::string zoomLine;
  double zoomAsked = 0.0;
};

// Applies the location file at path (UTF-16 with byte-order mark, or UTF-8)
// to the scene, over the settings already in it, and rebuilds the palette. A
// file without a "[Location]" section is not applied.
LocationLoad LoadLocationFile(const std::filesystem::path& path, Scene& scene,
                              LocationFileNotes* notes = nullptr);

// Replaces the scene's settings with what its location text records: values
// the text keeps with fewer digits (a generated palette's, the rotation) are
// rounded as a reader of the file will see them.
void RoundThroughLocationText(Scene& scene);

// The location text of the scene, as the location file holds it (UTF-8 here:
// the text is ASCII).
std::string LocationTextOf(const Scene& scene);

// Writes the scene's location file with the saver's writer; false when the
// file was not written.
bool WriteLocationFile(const Scene& scene, const std::filesystem::path& path);

// image.png -> image.kiv
std::filesystem::path LocationPathBeside(const std::filesystem::path& imagePath);
