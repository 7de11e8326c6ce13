#include "win32/gdiplus_encoder.h"

#include <windows.h>
// Lean Windows headers leave out the COM types that GDI+ declares with.
#include <objidl.h>
#include <gdiplus.h>

#include <vector>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Index of the encoder for the MIME type and its class identifier, or -1.
int FindImageEncoder(std::wstring_view mimeType, CLSID* clsid) {
  UINT count = 0;
  UINT size = 0;
  if (GdipGetImageEncodersSize(&count, &size) != Ok || size == 0) return -1;
  std::vector<std::uint8_t> storage(size);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(storage.data());
  if (GdipGetImageEncoders(count, size, codecs) != Ok) return -1;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && mimeType == std::wstring_view(codecs[i].MimeType)) {
      *clsid = codecs[i].Clsid;
      return static_cast<int>(i);
    }
  }
  return -1;
}

// GDI+ started for one encoding and shut down again at the end of it.
class GdiplusSession {
 public:
  GdiplusSession() {
    GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    started_ = GdiplusStartup(&token_, &input, nullptr) == Ok;
  }
  ~GdiplusSession() {
    if (started_) GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool Started() const { return started_; }

 private:
  ULONG_PTR token_ = 0;
  bool started_ = false;
};

}  // namespace

bool GdiplusEncoder::Write(const BottomUpRows& rows, const std::filesystem::path& path,
                           std::string_view /*locationText*/) {
  if (rows.width <= 0 || rows.height <= 0 || !rows.pixels) return false;
  GdiplusSession session;
  if (!session.Started()) return false;
  CLSID clsid;
  if (FindImageEncoder(mimeType_, &clsid) < 0) return false;
  // GDI+ wants the top row first: start at the last stored row and step back.
  BYTE* top =
      const_cast<BYTE*>(rows.pixels) + static_cast<std::ptrdiff_t>(rows.height - 1) * rows.stride;
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(rows.width, rows.height, -rows.stride, PixelFormat32bppRGB, top,
                                &bitmap) != Ok) {
    return false;
  }
  LONG quality = 100;
  EncoderParameters params;
  params.Count = 1;
  params.Parameter[0].Guid = EncoderQuality;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Type = EncoderParameterValueTypeLong;
  params.Parameter[0].Value = &quality;
  const bool jpeg = mimeType_ == L"image/jpeg";
  const GpStatus status =
      GdipSaveImageToFile(bitmap, path.wstring().c_str(), &clsid, jpeg ? &params : nullptr);
  GdipDisposeImage(bitmap);
  return status == Ok;
}
