/*
 * Wraps the caller's bottom-up rows in a GDI+ bitmap and saves it under the encoder's MIME type,
 * with a GDI+ session held for just the one call.
 */
#include "win32/gdiplus_encoder.h"

#include <cstdint>

#include "persist/win32/gdiplus_image.h"

using namespace Gdiplus::DllExports;

bool GdiplusEncoder::Write(const BottomUpRows& rows, const std::filesystem::path& path,
                           std::string_view /*locationText*/) {
  if (rows.width <= 0 || rows.height <= 0 || !rows.pixels) return false;
  // Declared before the bitmap so that it is destroyed after GdipDisposeImage has run.
  GdiplusSession session;
  if (!session.Started()) return false;
  Gdiplus::GpBitmap* bitmap = WrapBottomUpPixels(rows.width, rows.height, rows.stride,
                                                 const_cast<std::uint8_t*>(rows.pixels));
  const bool ok = SaveGdiplusImage(bitmap, path.wstring().c_str(), mimeType_);
  if (bitmap != nullptr) GdipDisposeImage(bitmap);
  return ok;
}
