#pragma once
#include <bit>
#include <cstdint>
#include <mutex>
#include <vector>

class JobRunner;

static_assert(std::endian::native == std::endian::little,
              "pixels are read as 32-bit words with blue in the low byte");

// A 32-bit picture stored bottom-up (memory row 0 is the bottom row of the
// picture), each pixel the bytes blue, green, red and a fourth byte that
// colouring leaves alone. Read as a 32-bit word: 0xXXRRGGBB. The lock is held
// while its pixels are written by colouring or read for export.
struct ImageBitmap {
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
  std::vector<std::uint32_t> pixels;
  std::mutex lock;

  void Resize(int w, int h);
  // The same; storage that is reused is cleared in shares of rows on the
  // runner's threads (a frame's picture is megabytes).
  void Resize(int w, int h, JobRunner& runner);
  void Free() { Resize(0, 0); }
  bool Exists() const { return width > 0 && height > 0; }
  std::uint32_t* Row(int memoryRow) {
    return pixels.data() + static_cast<std::size_t>(memoryRow) * static_cast<std::size_t>(width);
  }
  const std::uint32_t* Row(int memoryRow) const {
    return pixels.data() + static_cast<std::size_t>(memoryRow) * static_cast<std::size_t>(width);
  }
};

// Copies memory rows firstRow..endRow-1 of the overlapping area of two
// pictures. The caller holds whatever locks it needs.
void CopyImageRows(const ImageBitmap& from, ImageBitmap& to, int firstRow, int endRow);

// Palette layout (red low) to bitmap layout (blue low) and back; the fourth
// byte comes out 0.
inline std::uint32_t SwapRedBlue(std::uint32_t c) {
  return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}
