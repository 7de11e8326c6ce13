#include "persist/bmp_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(BmpFile, HeaderFieldsAndRowsAsStored) {
  // 3 x 2 picture with a padded stride of 16 bytes: rows are written as
  // stored, padding included, bottom row first.
  std::vector<std::uint8_t> pixels(32);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i + 1);
  const auto path = std::filesystem::temp_directory_path() / "kiv_bmp_file_test.bmp";
  ASSERT_TRUE(WriteBmpFile({3, 2, 16, pixels.data()}, path));
  std::vector<std::uint8_t> file;
  {
    std::ifstream in(path, std::ios::binary);  // closed before the removal (Windows)
    file.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  ASSERT_EQ(file.size(), 54u + 32u);
  const auto header = BmpHeader(3, 2, 16);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  const std::vector<std::uint8_t> expected = {
      'B', 'M', 86, 0, 0,  0, 0, 0, 0, 0, 54, 0, 0, 0,          // file header
      40,  0,   0,  0, 3,  0, 0, 0, 2, 0, 0,  0, 1, 0, 32, 0,   // size, width, height, planes, bpp
      0,   0,   0,  0, 32, 0, 0, 0,                             // compression, data size
      0,   0,   0,  0, 0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0};  // resolutions, colours
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 54), expected);
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54, file.end()), pixels);
}

TEST(BmpFile, RefusesMissingPixelsAndUncreatableFiles) {
  std::vector<std::uint8_t> pixels(16);
  EXPECT_FALSE(WriteBmpFile({2, 2, 4, pixels.data()}, "unused.bmp"));  // stride below width
  EXPECT_FALSE(WriteBmpFile({2, 2, 8, nullptr}, "unused.bmp"));
  EXPECT_FALSE(WriteBmpFile({2, 2, 8, pixels.data()}, "/no/such/folder/x.bmp"));
}
