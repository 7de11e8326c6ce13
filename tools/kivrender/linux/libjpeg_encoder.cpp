#include "linux/libjpeg_encoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <jpeglib.h>

#include "byte_file.h"

namespace {

struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf resume;
};

// libjpeg's own handler ends the process; jump back to the caller instead.
[[noreturn]] void OnJpegError(j_common_ptr info) {
  auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
  std::longjmp(trap->resume, 1);
}

// Kept free of objects with destructors, because an error longjmps out of it.
bool EncodeJpeg(const BottomUpRows& rows, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct info;
  ErrorTrap trap;
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = OnJpegError;
  if (setjmp(trap.resume)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(rows.width);
  info.image_height = static_cast<JDIMENSION>(rows.height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;  // the bitmap's byte order, fourth byte unused
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Stored rows run bottom-up; the JPEG wants the top row first.
    const int storedRow = rows.height - 1 - static_cast<int>(info.next_scanline);
    JSAMPROW row =
        const_cast<JSAMPROW>(rows.pixels + static_cast<std::ptrdiff_t>(storedRow) * rows.stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool LibjpegEncoder::Write(const BottomUpRows& rows, const std::filesystem::path& path,
                           std::string_view /*locationText*/) {
  if (rows.width <= 0 || rows.height <= 0 || !rows.pixels) return false;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool encoded = EncodeJpeg(rows, &buffer, &size);
  const bool written = encoded && WriteByteFile(path, std::span<const std::uint8_t>(buffer, size));
  std::free(buffer);
  return written;
}
