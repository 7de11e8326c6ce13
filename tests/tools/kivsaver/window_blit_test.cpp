#include "window_blit.h"

#include <gtest/gtest.h>

#include <vector>

#include "colour/image_bitmap.h"

namespace {

// A picture whose pixel at (x, y), top row 0, is 0xAA000000 | y << 8 | x:
// the fourth byte must never reach the window.
void FillNumbered(ImageBitmap& image, int w, int h) {
  image.Resize(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = image.Row(h - 1 - y);
    for (int x = 0; x < w; ++x) row[x] = 0xAA000000u | static_cast<std::uint32_t>(y << 8 | x);
  }
}

struct Window {
  std::vector<std::uint32_t> pixels;
  WindowPixels out;
  Window(int w, int h, int stride) : pixels(static_cast<std::size_t>(stride) * h, 0xDEADBEEFu) {
    out = {pixels.data(), w, h, stride};
  }
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * out.strideWords + x];
  }
};

}  // namespace

TEST(WindowBlit, PlacedCopyTurnsBottomUpRowsTopDownAndClips) {
  ImageBitmap picture;
  FillNumbered(picture, 8, 6);
  struct Case {
    PaintPlacement placement;
    int wx, wy;              // a window pixel
    std::uint32_t expected;  // what it shows
  };
  const Case cases[] = {
      {{0, 0, 8, 6, 0, 0}, 0, 0, 0x000000u},
      {{0, 0, 8, 6, 0, 0}, 7, 5, 0x000507u},
      {{0, 0, 8, 6, 0, 0}, 3, 2, 0x000203u},
      // Picture offset into the window (the strip above it stays black).
      {{0, 2, 8, 6, 0, 0}, 3, 1, 0},
      {{0, 2, 8, 6, 0, 0}, 3, 2, 0x000003u},
      // A source offset (a picture larger than the window, centred).
      {{0, 0, 5, 4, 2, 1}, 0, 0, 0x000102u},
      {{0, 0, 5, 4, 2, 1}, 4, 3, 0x000406u},
      // Beyond the picture: black.
      {{0, 0, 10, 7, 0, 0}, 9, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dest " << c.placement.destX << "," << c.placement.destY
                                    << " src " << c.placement.sourceX << "," << c.placement.sourceY
                                    << " at " << c.wx << "," << c.wy);
    Window w(10, 7, 12);
    BlitPlaced(picture, c.placement, w.out);
    EXPECT_EQ(w.At(c.wx, c.wy), c.expected);
    EXPECT_EQ(w.At(11, 0), 0xDEADBEEFu);  // the stride's padding is not written
  }
}

TEST(WindowBlit, ScaledCopyKeepsCornersAndLeavesBarsBlack) {
  ImageBitmap picture;
  picture.Resize(4, 2);
  for (std::uint32_t& p : picture.pixels) p = 0xFF406080u;
  Window w(16, 16, 16);
  BlitScaled(picture, FitPicture(4, 2, 16, 16), w.out);
  EXPECT_EQ(w.At(0, 0), 0u);         // bar above
  EXPECT_EQ(w.At(15, 15), 0u);       // bar below
  EXPECT_EQ(w.At(0, 4), 0x406080u);  // picture rows 4..11
  EXPECT_EQ(w.At(15, 11), 0x406080u);
}

TEST(WindowBlit, CropTurnsAndMirrors) {
  ImageBitmap picture;
  FillNumbered(picture, 4, 4);
  struct Case {
    CopyTurn turn;
    std::uint32_t topLeft;
    std::uint32_t bottomRight;
  };
  const Case cases[] = {{CopyTurn::None, 0x000101u, 0x000202u},
                        {CopyTurn::Turn180, 0x000202u, 0x000101u},
                        {CopyTurn::MirrorLeftRight, 0x000102u, 0x000201u},
                        {CopyTurn::MirrorTopBottom, 0x000201u, 0x000102u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.turn));
    // The 2x2 crop at (1, 1) stretched over a 4x4 window.
    Window w(4, 4, 4);
    BlitCrop(picture, {1, 1, 2, 2}, c.turn, w.out);
    EXPECT_EQ(w.At(0, 0), c.topLeft);
    EXPECT_EQ(w.At(1, 1), c.topLeft);
    EXPECT_EQ(w.At(3, 3), c.bottomRight);
  }
}
