#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scene.h"

enum class LocationLoad { kOk, kMissing, kTooLarge, kUnreadable };

// Applies the location file at path to the scene, over the catalogue's
// defaults already in it.
LocationLoad LoadLocationFile(const std::filesystem::path& path, Scene& scene);

// The location text of the scene (the four sections), and the bytes of a
// location file holding it.
std::string LocationTextOf(const Scene& scene);
std::vector<std::uint8_t> LocationFileBytes(const Scene& scene);

// image.png -> image.kiv
std::filesystem::path LocationPathBeside(const std::filesystem::path& imagePath);
