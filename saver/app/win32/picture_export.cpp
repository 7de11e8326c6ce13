/*
 * Writes a finished picture to a JPEG file, a BMP file or the clipboard, and finds or creates the
 * folders such files go to. The three picture functions lock image.lock themselves, so a caller
 * must not already hold it: std::mutex cannot be locked twice by one thread. Failures come back as
 * false or an empty string, without a message to the user.
 */
#include "app/win32/picture_export.h"

#include <shlobj.h>

#include <mutex>

#include "colour/image_bitmap.h"
#include "persist/bmp_file.h"
#include "persist/snapshot_name.h"
#include "persist/win32/gdiplus_image.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

BITMAPINFOHEADER HeaderFor(const ImageBitmap& image) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = image.width;
  h.biHeight = image.height;  // positive: rows bottom-up, as stored
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  return h;
}

}  // namespace

bool WriteJpegFile(ImageBitmap& image, const std::wstring& path) {
  std::lock_guard<std::mutex> hold(image.lock);
  if (!image.Exists()) return false;
  GpBitmap* bitmap =
      WrapBottomUpPixels(image.width, image.height, image.stride, image.pixels.data());
  const bool ok = SaveGdiplusImage(bitmap, path.c_str(), L"image/jpeg");
  if (bitmap != nullptr) GdipDisposeImage(bitmap);
  return ok;
}

bool WriteBmpImage(ImageBitmap& image, const std::wstring& path) {
  std::lock_guard<std::mutex> hold(image.lock);
  const BottomUpRows rows{image.width, image.height, image.stride,
                          reinterpret_cast<const std::uint8_t*>(image.pixels.data())};
  return WriteBmpFile(rows, std::filesystem::path(path));
}

bool CopyImageToClipboard(HWND owner, ImageBitmap& image) {
  std::lock_guard<std::mutex> hold(image.lock);
  if (!image.Exists()) return false;
  BITMAPINFO info{};
  info.bmiHeader = HeaderFor(image);
  HDC screen = GetDC(nullptr);
  // CreateDIBitmap copies the pixels into a bitmap in the screen's format, so the clipboard does
  // not depend on the picture's memory.
  HBITMAP bitmap =
      CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, image.pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (bitmap == nullptr) return false;
  if (!OpenClipboard(owner)) {
    DeleteObject(bitmap);
    return false;
  }
  EmptyClipboard();
  // From here on the clipboard owns the bitmap.
  const bool placed = SetClipboardData(CF_BITMAP, bitmap) != nullptr;
  CloseClipboard();
  // A refused bitmap still belongs to this function and has to be deleted here.
  if (!placed) DeleteObject(bitmap);
  return placed;
}

bool CreateFolderPath(const std::wstring& path) {
  if (path.empty()) return false;
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const std::u16string wide(path.begin(), path.end());
  bool made = false;
  // CreateDirectoryW makes a single level, so parents have to come before their subfolders.
  // Existing folders are skipped, and the closing check settles the result when nothing had to be
  // made.
  for (const std::u16string& folder : FolderChain(wide)) {
    const std::wstring w(folder.begin(), folder.end());
    if (GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES)
      made = CreateDirectoryW(w.c_str(), nullptr) != 0;
  }
  return made || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring KnownFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return {};
  return buffer;
}

std::wstring CurrentDirectory() {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
  // When the buffer is too small the call returns the size it needs, which is at least MAX_PATH,
  // so a long path yields an empty string.
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}
