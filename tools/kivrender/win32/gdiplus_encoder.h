#pragma once
#include <string_view>

#include "image_encoder.h"

// JPEG or PNG through GDI+'s installed encoders, found by MIME type, as the
// saver encodes its pictures. JPEGs are written at quality 100.
class GdiplusEncoder final : public ImageEncoder {
 public:
  explicit GdiplusEncoder(std::wstring_view mimeType) : mimeType_(mimeType) {}
  bool Write(const BottomUpRows& rows, const std::filesystem::path& path,
             std::string_view locationText) override;

 private:
  std::wstring_view mimeType_;
};
