#pragma once
#include <array>
#include <cstdint>
#include <filesystem>

// The rows of a 32-bit picture as an ImageBitmap stores them: bottom row
// first, bytes blue, green, red and one unused byte per pixel.
struct BottomUpRows {
  int width = 0;
  int height = 0;
  int stride = 0;                        // bytes from one stored row to the next
  const std::uint8_t* pixels = nullptr;  // first stored row = bottom of the picture
};

inline constexpr std::size_t kBmpHeaderSize = 54;

// The 14-byte file header and the 40-byte info header of an uncompressed
// 32-bit bottom-up BMP, all numbers little-endian.
std::array<std::uint8_t, kBmpHeaderSize> BmpHeader(int width, int height, int stride);

// Writes the headers and then the rows exactly as stored, replacing any file
// at path. False when the file cannot be created or written completely.
bool WriteBmpFile(const BottomUpRows& rows, const std::filesystem::path& path);
