#include "app/win32/gdiplus_text_painter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "persist/win32/gdiplus_image.h"
#include "colour/image_bitmap.h"

namespace {

// Pixels that differ from the black the picture started as, in a region.
int Changed(const ImageBitmap& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {  // y counted from the top
    const std::uint32_t* row = image.Row(image.height - 1 - y);
    for (int x = x0; x < x1; ++x) n += (row[x] & 0xFFFFFFu) != 0;
  }
  return n;
}

class GdiplusTextPainterTest : public testing::Test {
 protected:
  GdiplusSession gdiplus;
};

}  // namespace

TEST_F(GdiplusTextPainterTest, DrawsInTheBottomRightCorner) {
  ASSERT_TRUE(gdiplus.Started());
  ImageBitmap image;
  image.Resize(320, 240);
  GdiplusTextPainter painter;
  painter.DrawScreenText(image, 99, u"Saved image to C:\\KM-0001.jpg");
  const int corner = Changed(image, 160, 180, 320, 240);
  EXPECT_GT(corner, 50);
  // Nothing in the top half.
  EXPECT_EQ(Changed(image, 0, 0, 320, 120), 0);
  // The white text is there, not only its shadow.
  bool white = false;
  for (std::uint32_t p : image.pixels) white = white || (p & 0xFFFFFFu) == 0xFFFFFFu;
  EXPECT_TRUE(white);
}

TEST_F(GdiplusTextPainterTest, StrengthZeroDrawsNothing) {
  ASSERT_TRUE(gdiplus.Started());
  ImageBitmap image;
  image.Resize(320, 240);
  GdiplusTextPainter painter;
  painter.DrawScreenText(image, 0, u"Saved image to C:\\KM-0001.jpg");
  EXPECT_EQ(Changed(image, 0, 0, 320, 240), 0);
}
