#pragma once
#include "image_encoder.h"

// JPEG through libjpeg-turbo at quality 100, the quality of the saver's JPEGs.
class LibjpegEncoder final : public ImageEncoder {
 public:
  bool Write(const BottomUpRows& rows, const std::filesystem::path& path,
             std::string_view locationText) override;
};
