#pragma once
// GDI+'s flat interface. Lean Windows headers leave out the COM types that
// GDI+ declares with, so they come first.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string_view>

// GDI+ over the rows of a 32-bit bottom-up picture, without copying them:
// the scan starts at the top row (the last one stored) with a negative stride.
inline Gdiplus::GpBitmap* WrapBottomUpPixels(int width, int height, int stride, void* pixels) {
  auto* top = static_cast<BYTE*>(pixels) + static_cast<std::ptrdiff_t>(height - 1) * stride;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, -stride, PixelFormat32bppRGB,
                                                     top, &bitmap) != Gdiplus::Ok) {
    return nullptr;
  }
  return bitmap;
}

// The program's own start-up of GDI+, released on every path.
class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiplusSession() { Shutdown(); }
  void Shutdown() {
    if (started_) Gdiplus::GdiplusShutdown(token_);
    started_ = false;
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool Started() const { return started_; }

 private:
  ULONG_PTR token_ = 0;
  bool started_ = false;
};

// The class identifier of GDI+'s installed encoder for a MIME type
// ("image/jpeg", "image/png", "image/bmp"); false when there is none.
bool FindImageEncoder(std::wstring_view mimeType, CLSID& clsid);

// Writes the picture with the encoder found for mimeType; JPEGs at quality
// 100, as every picture this program saves.
bool SaveGdiplusImage(Gdiplus::GpBitmap* bitmap, const wchar_t* path, std::wstring_view mimeType);
