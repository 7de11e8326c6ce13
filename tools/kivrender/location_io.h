#pragma once
#include <filesystem>
#include <string>

#include "scene.h"

enum class LocationLoad { kOk, kMissing, kTooLarge, kUnreadable };

// Applies the location file at path (UTF-16 with byte-order mark, or UTF-8)
// to the scene, over the settings already in it, and rebuilds the palette.
LocationLoad LoadLocationFile(const std::filesystem::path& path, Scene& scene);

// The location text of the scene, as the location file holds it (UTF-8 here:
// the text is ASCII).
std::string LocationTextOf(const Scene& scene);

// Writes the scene's location file with the saver's writer; false when the
// file was not written.
bool WriteLocationFile(const Scene& scene, const std::filesystem::path& path);

// image.png -> image.kiv
std::filesystem::path LocationPathBeside(const std::filesystem::path& imagePath);
