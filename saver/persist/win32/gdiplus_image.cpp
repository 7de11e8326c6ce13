/*
 * Finds an installed GDI+ encoder by MIME type and saves a bitmap through it. Both functions
 * answer false on failure, and GDI+ must already be started when they are called.
 */
#include "persist/win32/gdiplus_image.h"

#include <vector>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

bool FindImageEncoder(std::wstring_view mimeType, CLSID& clsid) {
  UINT count = 0;
  UINT size = 0;
  if (GdipGetImageEncodersSize(&count, &size) != Ok || size == 0) return false;
  // size counts bytes, not entries: the strings that MimeType points to lie in this same buffer
  // behind the array, so it must live through the loop.
  std::vector<BYTE> storage(size);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(storage.data());
  if (GdipGetImageEncoders(count, size, codecs) != Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType != nullptr && std::wstring_view(codecs[i].MimeType) == mimeType) {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

bool SaveGdiplusImage(GpBitmap* bitmap, const wchar_t* path, std::wstring_view mimeType) {
  CLSID clsid;
  if (bitmap == nullptr || !FindImageEncoder(mimeType, clsid)) return false;
  // The parameter block holds only a pointer to this value, so it has to outlive the save call.
  LONG quality = 100;
  EncoderParameters params;
  params.Count = 1;
  params.Parameter[0].Guid = EncoderQuality;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Type = EncoderParameterValueTypeLong;
  params.Parameter[0].Value = &quality;
  const bool jpeg = mimeType == L"image/jpeg";
  return GdipSaveImageToFile(bitmap, path, &clsid, jpeg ? &params : nullptr) == Ok;
}
