#pragma once
#include <filesystem>
#include <string>

#include "scene.h"

#include <vector>

enum class LocationLoad { kOk, kMissing, kTooLarge, kUnreadable, kNotALocation };

// Applies the location file at path (UTF-16 with byte-order mark, or UTF-8)
// to the scene, over the settings already in it, and rebuilds the palette. A
// file without a "[Location]" section is not applied. Lines whose values were
// ignored (not numbers, or outside what can be drawn) go into ignored.
LocationLoad LoadLocationFile(const std::filesystem::path& path, Scene& scene,
                              std::vector<std::string>* ignored = nullptr);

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
