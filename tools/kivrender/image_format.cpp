/*
 * Maps a file name's extension to a picture format without regard to case, so "A.JPG" and "a.jpeg"
 * both give kJpeg; other extensions, or none, give nullopt.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "image_encoder.h"
#include "utf8_path.h"

std::optional<ImageFormat> ImageFormatOf(const std::filesystem::path& path) {
  std::string ext = Utf8Of(path.extension());
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".bmp") return ImageFormat::kBmp;
  if (ext == ".jpg" || ext == ".jpeg") return ImageFormat::kJpeg;
  if (ext == ".png") return ImageFormat::kPng;
  return std::nullopt;
}
