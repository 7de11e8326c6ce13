#include "colour/image_bitmap.h"

#include <algorithm>
#include <cstring>

#include "base/large_buffer.h"

void ImageBitmap::Resize(int w, int h) {
  if (w <= 0 || h <= 0) w = h = 0;
  width = w;
  height = h;
  stride = w * 4;
  AssignLarge(pixels, static_cast<std::size_t>(w) * static_cast<std::size_t>(h), std::uint32_t{0});
}

void CopyImageRows(const ImageBitmap& from, ImageBitmap& to, int firstRow, int endRow) {
  const int w = std::min(from.width, to.width);
  const int first = std::max(0, firstRow);
  const int end = std::min({endRow, from.height, to.height});
  for (int y = first; y < end; ++y) {
    std::memcpy(to.Row(y), from.Row(y), static_cast<std::size_t>(w) * sizeof(std::uint32_t));
  }
}
