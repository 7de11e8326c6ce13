/*
 * Writes a 32-bit picture to disk as an uncompressed BMP. BmpHeader builds the 54 header bytes in
 * memory, and WriteBmpFile sends them and the pixel block out in two writes, since the rows
 * already have the file's order.
 */
#include "persist/bmp_file.h"

#include <fstream>

namespace {

void Put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, value & 0xFFFFu);
  Put16(at + 2, value >> 16);
}

}  // namespace

std::array<std::uint8_t, kBmpHeaderSize> BmpHeader(int width, int height, int stride) {
  const std::uint32_t dataSize =
      static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(height);
  std::array<std::uint8_t, kBmpHeaderSize> h{};
  h[0] = 'B';
  h[1] = 'M';
  // For 2 by 2 pixels with stride 8 the data takes 16 bytes and the file 70.
  Put32(&h[2], static_cast<std::uint32_t>(kBmpHeaderSize) + dataSize);
  // bytes 6..9: two reserved words, zero
  Put32(&h[10], static_cast<std::uint32_t>(kBmpHeaderSize));
  Put32(&h[14], 40);
  Put32(&h[18], static_cast<std::uint32_t>(width));
  Put32(&h[22], static_cast<std::uint32_t>(height));  // positive: rows run bottom-up
  Put16(&h[26], 1);
  Put16(&h[28], 32);
  Put32(&h[30], 0);  // uncompressed
  Put32(&h[34], dataSize);
  // bytes 38..53: resolutions and colour counts, zero
  return h;
}

bool WriteBmpFile(const BottomUpRows& rows, const std::filesystem::path& path) {
  // Checked before the file is opened, because opening truncates whatever is at path.
  if (rows.width <= 0 || rows.height <= 0 || rows.stride < rows.width * 4 || !rows.pixels) {
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const auto header = BmpHeader(rows.width, rows.height, rows.stride);
  out.write(reinterpret_cast<const char*>(header.data()),
            static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(rows.pixels),
            static_cast<std::streamsize>(rows.stride) * rows.height);
  // Closing flushes the buffer, so a disk that fills up at this point still turns the result
  // false.
  out.close();
  return static_cast<bool>(out);
}
