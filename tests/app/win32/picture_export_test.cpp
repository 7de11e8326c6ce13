/*
 * Exercises folder creation and JPEG writing against the real file system. Each test works in its
 * own folder below the user's temp path and removes it at the end, and the writing tests keep a
 * GdiplusSession alive throughout.
 */
#include "app/win32/picture_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "persist/win32/gdiplus_image.h"
#include "colour/image_bitmap.h"

namespace {

// Returns a path without creating it. The process id keeps parallel runs apart, and anything left
// by an earlier run with the same id is deleted, so callers start with the folder missing.
std::wstring TempFolder(const wchar_t* name) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  std::wstring path = std::wstring(base) + name + std::to_wstring(GetCurrentProcessId());
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(path), ignored);
  return path;
}

}  // namespace

TEST(CreateFolderPath, MakesEveryMissingFolder) {
  const std::wstring root = TempFolder(L"kiv-folders-");
  const std::wstring deep = root + L"\\a\\b\\Kiv Mandelbrot";
  EXPECT_TRUE(CreateFolderPath(deep));
  EXPECT_NE(GetFileAttributesW(deep.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(CreateFolderPath(deep));  // already there
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(root), ignored);
}

TEST(WriteJpegFile, WritesAJpegOfThePicture) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.Started());
  ImageBitmap image;
  image.Resize(64, 48);
  for (int y = 0; y < 48; ++y) {
    // The largest values are 63 x 4 = 252 and 47 x 5 = 235, so neither channel spills into its
    // neighbour.
    for (int x = 0; x < 64; ++x) image.Row(y)[x] = static_cast<std::uint32_t>(x * 4 << 16 | y * 5);
  }
  const std::wstring folder = TempFolder(L"kiv-jpeg-");
  ASSERT_TRUE(CreateFolderPath(folder));
  const std::wstring path = folder + L"\\KM-0001.jpg";
  ASSERT_TRUE(WriteJpegFile(image, path));
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  unsigned char mark[2] = {};
  in.read(reinterpret_cast<char*>(mark), 2);
  // FF D8 is the marker that opens every JPEG stream.
  EXPECT_EQ(mark[0], 0xFF);
  EXPECT_EQ(mark[1], 0xD8);
  // Close before removing: Windows can refuse to delete an open file, and the ignored error would
  // hide the leftover folder.
  in.close();
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(folder), ignored);
}

TEST(WriteJpegFile, NoPictureNoFile) {
  GdiplusSession gdiplus;
  ImageBitmap empty;
  const std::wstring folder = TempFolder(L"kiv-jpeg-empty-");
  ASSERT_TRUE(CreateFolderPath(folder));
  EXPECT_FALSE(WriteJpegFile(empty, folder + L"\\x.jpg"));
  EXPECT_EQ(GetFileAttributesW((folder + L"\\x.jpg").c_str()), INVALID_FILE_ATTRIBUTES);
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(folder), ignored);
}
