#pragma once
#include <windows.h>

#include <string>

struct ImageBitmap;

// The file and clipboard side of saving a picture. Every writer takes the
// picture's lock itself, so colouring workers cannot change it halfway.

// JPEG through GDI+'s installed encoder at quality 100, encoded from memory.
bool WriteJpegFile(ImageBitmap& image, const std::wstring& path);
// A 32-bit bottom-up BMP with the 54-byte header.
bool WriteBmpImage(ImageBitmap& image, const std::wstring& path);
// The picture as a device-dependent bitmap on the clipboard.
bool CopyImageToClipboard(HWND owner, ImageBitmap& image);
// Creates the folder and any missing folders above it.
bool CreateFolderPath(const std::wstring& path);
// The user's folder of the given CSIDL, or empty.
std::wstring KnownFolder(int csidl);
std::wstring CurrentDirectory();
