/*
 * Maps a picture format to a new encoder object; a value outside the three cases gives a null
 * pointer.
 */
#include "bmp_encoder.h"
#include "linux/libjpeg_encoder.h"
#include "linux/png_encoder.h"

std::unique_ptr<ImageEncoder> MakeImageEncoder(ImageFormat format) {
  switch (format) {
    case ImageFormat::kBmp:
      return std::make_unique<BmpEncoder>();
    case ImageFormat::kJpeg:
      return std::make_unique<LibjpegEncoder>();
    case ImageFormat::kPng:
      return std::make_unique<PngEncoder>();
  }
  return nullptr;
}
