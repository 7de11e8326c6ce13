#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "persist/bmp_file.h"

enum class ImageFormat { kBmp, kJpeg, kPng };

// .bmp, .jpg/.jpeg or .png, compared without regard to case.
std::optional<ImageFormat> ImageFormatOf(const std::filesystem::path& path);

// Writes a picture in one file format. Implementations sit in linux/ and
// win32/; the tool only sees this interface.
class ImageEncoder {
 public:
  virtual ~ImageEncoder() = default;
  // Creates or replaces path. locationText goes into the file where the
  // format has a place for text (a PNG text chunk); others ignore it.
  virtual bool Write(const BottomUpRows& rows, const std::filesystem::path& path,
                     std::string_view locationText) = 0;
};

// The encoder of this platform for the format; BMP is the saver's own writer
// everywhere. Null when the platform has no encoder for it.
std::unique_ptr<ImageEncoder> MakeImageEncoder(ImageFormat format);
