#include "location_io.h"

#include <cstdio>
#include <system_error>

// Interim: only the view is written and nothing is read, until the
// persistence layer's location text is linked in.
LocationLoad LoadLocationFile(const std::filesystem::path& path, Scene& /*scene*/) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return LocationLoad::kMissing;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return LocationLoad::kUnreadable;
  if (size >= 65536) return LocationLoad::kTooLarge;
  return LocationLoad::kOk;
}

std::string LocationTextOf(const Scene& scene) {
  char text[512];
  std::snprintf(text, sizeof text, "[Location]\r\nAValue=%20.18g\r\nBValue=%20.18g\r\nZoom=%20.18g\r\nLimit=%d\r\n",
                scene.location.AValue, scene.location.BValue, 1.0 / scene.location.Zoom,
                scene.location.Limit);
  return text;
}

std::vector<std::uint8_t> LocationFileBytes(const Scene& scene) {
  const std::string text = LocationTextOf(scene);
  std::vector<std::uint8_t> bytes{0xFF, 0xFE};
  for (const char c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0);
  }
  return bytes;
}

std::filesystem::path LocationPathBeside(const std::filesystem::path& imagePath) {
  std::filesystem::path p = imagePath;
  p.replace_extension(".kiv");
  return p;
}
