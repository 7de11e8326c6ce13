#include "linux/png_encoder.h"

#include <cstring>
#include <memory>

#include <libdeflate.h>

#include "byte_file.h"

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kFilterAverage = 3;
constexpr int kLevel = 1;
// IDAT chunks of at most this many bytes, as common encoders write them.
constexpr std::size_t kIdatChunk = std::size_t{1} << 20;

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  out.insert(out.end(), b, b + 4);
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
              std::size_t length) {
  PutBigEndian(out, static_cast<std::uint32_t>(length));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (length > 0) out.insert(out.end(), data, data + length);
  // The CRC covers the type and the data.
  PutBigEndian(out, libdeflate_crc32(0, out.data() + typeAt, 4 + length));
}

// Each row as PNG stores it: the filter byte, then red, green, blue per
// pixel, each less the mean of the same byte to its left and above it
// (Average); bytes outside the picture count as zeros. The stored words are
// blue, green, red, unused, rows bottom-up.
void AverageFilteredRows(const BottomUpRows& rows, std::vector<std::uint8_t>& out) {
  const std::size_t w = static_cast<std::size_t>(rows.width);
  const std::size_t line = 1 + 3 * w;
  out.resize(line * static_cast<std::size_t>(rows.height));
  const std::vector<std::uint8_t> zeros(4 * w, 0);
  for (int y = 0; y < rows.height; ++y) {
    const std::uint8_t* cur =
        rows.pixels + static_cast<std::ptrdiff_t>(rows.height - 1 - y) * rows.stride;
    // The row above is the next stored row.
    const std::uint8_t* up = y == 0 ? zeros.data() : cur + rows.stride;
    std::uint8_t* o = out.data() + line * static_cast<std::size_t>(y);
    o[0] = kFilterAverage;
    ++o;
    for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(cur[2 - c] - (up[2 - c] >> 1));
    for (std::size_t x = 1; x < w; ++x) {
      for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t b = 4 * x + 2 - c;
        const unsigned mean = (static_cast<unsigned>(cur[b - 4]) + up[b]) >> 1;
        o[3 * x + c] = static_cast<std::uint8_t>(cur[b] - mean);
      }
    }
  }
}

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

std::vector<std::uint8_t> EncodePng(const BottomUpRows& rows, std::string_view locationText) {
  std::vector<std::uint8_t> file;
  if (rows.width <= 0 || rows.height <= 0 || !rows.pixels) return file;
  const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(kLevel));
  if (!compressor) return file;

  std::vector<std::uint8_t> filtered;
  AverageFilteredRows(rows, filtered);
  std::vector<std::uint8_t> packed(
      libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
  const std::size_t packedSize = libdeflate_zlib_compress(
      compressor.get(), filtered.data(), filtered.size(), packed.data(), packed.size());
  if (packedSize == 0) return file;

  file.reserve(packedSize + locationText.size() + 1024);
  file.insert(file.end(), kSignature, kSignature + 8);
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(rows.width));
  PutBigEndian(header, static_cast<std::uint32_t>(rows.height));
  // 8 bits, RGB, deflate, adaptive filtering (the per-row filter byte), no interlace.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PutChunk(file, "IHDR", header.data(), header.size());
  if (!locationText.empty()) {
    std::vector<std::uint8_t> text(kPngLocationKeyword,
                                   kPngLocationKeyword + std::strlen(kPngLocationKeyword));
    text.push_back(0);
    text.insert(text.end(), locationText.begin(), locationText.end());
    PutChunk(file, "tEXt", text.data(), text.size());
  }
  for (std::size_t at = 0; at < packedSize; at += kIdatChunk) {
    PutChunk(file, "IDAT", packed.data() + at, std::min(kIdatChunk, packedSize - at));
  }
  PutChunk(file, "IEND", nullptr, 0);
  return file;
}

bool PngEncoder::Write(const BottomUpRows& rows, const std::filesystem::path& path,
                       std::string_view locationText) {
  const std::vector<std::uint8_t> file = EncodePng(rows, locationText);
  return !file.empty() && WriteByteFile(path, file);
}
