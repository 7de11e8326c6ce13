/*
 * Maps a picture format to a new encoder that the caller owns; JPEG and PNG share one class and
 * differ only in MIME type.
 */
#include "bmp_encoder.h"
#include "win32/gdiplus_encoder.h"

std::unique_ptr<ImageEncoder> MakeImageEncoder(ImageFormat format) {
  switch (format) {
    case ImageFormat::kBmp:
      return std::make_unique<BmpEncoder>();
    case ImageFormat::kJpeg:
      return std::make_unique<GdiplusEncoder>(L"image/jpeg");
    case ImageFormat::kPng:
      return std::make_unique<GdiplusEncoder>(L"image/png");
  }
  return nullptr;
}
