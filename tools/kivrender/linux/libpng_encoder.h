#pragma once
#include "image_encoder.h"

// PNG through libpng, 8-bit RGB, with the location text in a tEXt chunk so
// the picture carries what is needed to redraw it.
class LibpngEncoder final : public ImageEncoder {
 public:
  bool Write(const BottomUpRows& rows, const std::filesystem::path& path,
             std::string_view locationText) override;
};

// Keyword of the text chunk that holds the location text.
inline constexpr const char* kPngLocationKeyword = "KivMandelbrot";
