/*
 * Encodes a picture as PNG in memory and writes the file only once encoding has succeeded, so a
 * libpng error leaves no partial file. Write prepares the row pointers, a mutable copy of the text
 * and the output vector; EncodePng runs libpng over them, and AppendToVector collects the bytes.
 */
#include "linux/libpng_encoder.h"

#include <csetjmp>
#include <string>
#include <vector>

#include <png.h>

#include "byte_file.h"

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A null flush function would make libpng use its default, which expects a FILE; the target here
// is a vector.
void NoFlush(png_structp) {}

// The vectors live with the caller: an error longjmps out of this function,
// which therefore owns no objects with destructors.
bool EncodePng(const BottomUpRows& rows, char* text, std::vector<png_bytep>& rowPointers,
               std::vector<std::uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // A later libpng error jumps back to this point, where both structs are freed and the caller
  // gets false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToVector, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width),
               static_cast<png_uint_32>(rows.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_text chunk{};
  chunk.compression = PNG_TEXT_COMPRESSION_NONE;
  chunk.key = const_cast<char*>(kPngLocationKeyword);
  chunk.text = text;
  chunk.text_length = std::char_traits<char>::length(text);
  // With empty location text the picture gets no text chunk.
  if (chunk.text_length > 0) png_set_text(png, info, &chunk, 1);
  png_write_info(png, info);
  // Pixel transforms are set after png_write_info, so the header still describes plain 8-bit RGB.
  png_set_bgr(png);                          // stored bytes are blue, green, red
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // and a fourth byte to drop
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool LibpngEncoder::Write(const BottomUpRows& rows, const std::filesystem::path& path,
                          std::string_view locationText) {
  if (rows.width <= 0 || rows.height <= 0 || !rows.pixels) return false;
  std::vector<png_bytep> rowPointers(static_cast<std::size_t>(rows.height));
  for (int y = 0; y < rows.height; ++y) {
    // Top row of the picture first; stored rows run bottom-up.
    const auto stored = static_cast<std::ptrdiff_t>(rows.height - 1 - y) * rows.stride;
    // With 3 rows, picture row 0 points at stored row 2 and picture row 2 at stored row 0.
    rowPointers[static_cast<std::size_t>(y)] = const_cast<png_bytep>(rows.pixels + stored);
  }
  std::string text(locationText);
  std::vector<std::uint8_t> out;
  // One byte per pixel is only a starting size; the vector grows if the encoded picture needs
  // more.
  out.reserve(static_cast<std::size_t>(rows.width) * static_cast<std::size_t>(rows.height));
  if (!EncodePng(rows, text.data(), rowPointers, out)) return false;
  return WriteByteFile(path, out);
}
