#pragma once
#include "image_encoder.h"

// The saver's 32-bit bottom-up BMP writer behind the encoder interface.
class BmpEncoder final : public ImageEncoder {
 public:
  bool Write(const BottomUpRows& rows, const std::filesystem::path& path,
             std::string_view locationText) override;
};
