#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "image_encoder.h"

// PNG, 8-bit RGB, with the location text in a tEXt chunk so the picture
// carries what is needed to redraw it. Every row takes the Average filter and
// the whole image is one zlib stream from libdeflate at its fastest level.
// Measured at 1920x1080 against libpng's default (five filters tried per row
// at zlib level 6): a seventh to a twelfth of the time, files 3 % (V2) to
// 12 % (V1) larger; libpng at level 1 with a fixed filter took three times as
// long, and other fixed filters gave larger files at the same speed.
class PngEncoder final : public ImageEncoder {
 public:
  bool Write(const BottomUpRows& rows, const std::filesystem::path& path,
             std::string_view locationText) override;
};

// The whole PNG file in memory; empty when the picture is empty or cannot be
// compressed.
std::vector<std::uint8_t> EncodePng(const BottomUpRows& rows, std::string_view locationText);

// Keyword of the text chunk that holds the location text.
inline constexpr const char* kPngLocationKeyword = "KivMandelbrot";
