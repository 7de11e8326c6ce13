#include "app/linux/text/freetype_text_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "colour/image_bitmap.h"

namespace {

constexpr std::uint32_t kGrey = 0x55808080u;  // the fourth byte is not colouring's

struct Drawn {
  int changed = 0;
  int left = 1 << 30;
  int right = -1;
  int top = 1 << 30;
  int bottom = -1;
  std::set<std::uint32_t> levels;  // the blue byte of changed pixels
  bool fourthByteKept = true;
};

Drawn Draw(int strength, std::u16string_view text, int w = 400, int h = 300) {
  ImageBitmap image;
  image.Resize(w, h);
  std::fill(image.pixels.begin(), image.pixels.end(), kGrey);
  FreetypeTextPainter painter;
  painter.DrawScreenText(image, strength, text);
  Drawn d;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = image.Row(h - 1 - y);  // y counts from the top
    for (int x = 0; x < w; ++x) {
      if (row[x] == kGrey) continue;
      ++d.changed;
      d.left = std::min(d.left, x);
      d.right = std::max(d.right, x);
      d.top = std::min(d.top, y);
      d.bottom = std::max(d.bottom, y);
      d.levels.insert(row[x] & 0xFF);
      if ((row[x] >> 24) != (kGrey >> 24)) d.fourthByteKept = false;
    }
  }
  return d;
}

}  // namespace

TEST(FreetypeTextPainter, AntialiasedTextInTheBottomRightCorner) {
  const Drawn d = Draw(100, u"Saved image to KM-0001.png");
  if (d.changed == 0) GTEST_SKIP() << "no sans-serif font on this machine";
  // Right-aligned at 97.5 % of the width, the lowest row near 97.5 % of the height.
  EXPECT_LE(d.right, 400 * 975 / 1000);
  EXPECT_GE(d.right, 400 * 975 / 1000 - 10);
  EXPECT_GT(d.top, 300 * 3 / 4);
  EXPECT_LE(d.bottom, 299);
  EXPECT_LT(d.left, d.right - 120);  // 26 characters of 11 pixels
  // White text over a black shadow, with edges in between.
  EXPECT_TRUE(d.levels.count(0xFF) || *d.levels.rbegin() > 0xE0);
  EXPECT_LT(*d.levels.begin(), 0x40);
  EXPECT_GT(d.levels.size(), 20u);
  EXPECT_TRUE(d.fourthByteKept);
}

TEST(FreetypeTextPainter, NothingWithoutStrengthOrText) {
  EXPECT_EQ(Draw(0, u"text").changed, 0);
  EXPECT_EQ(Draw(-3, u"text").changed, 0);
  EXPECT_EQ(Draw(100, u"").changed, 0);
}

TEST(FreetypeTextPainter, WeakerStrengthDrawsFainter) {
  const Drawn strong = Draw(100, u"fade");
  if (strong.changed == 0) GTEST_SKIP() << "no sans-serif font on this machine";
  const Drawn weak = Draw(10, u"fade");
  EXPECT_GT(*weak.levels.rbegin(), *strong.levels.begin());
  EXPECT_LT(*weak.levels.rbegin(), 0xC0);  // front alpha 30 of 255 over grey
}

TEST(FreetypeTextPainter, TextWiderThanThePictureIsClipped) {
  const Drawn d = Draw(100, std::u16string(300, u'W'), 120, 90);
  EXPECT_GE(d.left, 0);
  EXPECT_LE(d.right, 119);
}

// A line written at a point starts there (its shadow 2 pixels right and
// down), at full strength, whatever the picture's corner text would do.
TEST(FreetypeTextPainter, LineAtAPoint) {
  ImageBitmap image;
  image.Resize(400, 300);
  std::fill(image.pixels.begin(), image.pixels.end(), kGrey);
  FreetypeTextPainter painter;
  painter.DrawTextAt(image, 50, 40, 12.0f, u"Left drag");
  int left = 1 << 30, top = 1 << 30, bottom = -1, changed = 0;
  std::set<std::uint32_t> levels;
  for (int y = 0; y < 300; ++y) {
    const std::uint32_t* row = image.Row(299 - y);
    for (int x = 0; x < 400; ++x) {
      if (row[x] == kGrey) continue;
      ++changed;
      left = std::min(left, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      levels.insert(row[x] & 0xFF);
    }
  }
  if (changed == 0) GTEST_SKIP() << "no sans-serif font on this machine";
  EXPECT_GE(left, 48);
  EXPECT_LE(left, 60);
  EXPECT_GE(top, 38);
  EXPECT_LE(bottom, 40 + 30);
  EXPECT_TRUE(levels.count(0xFF));  // full strength: white
  EXPECT_TRUE(levels.count(0x00));  // and its black shadow
  // Nothing for an empty text or a size of nothing.
  const std::vector<std::uint32_t> before = image.pixels;
  painter.DrawTextAt(image, 10, 10, 12.0f, u"");
  painter.DrawTextAt(image, 10, 10, 0.0f, u"x");
  EXPECT_EQ(image.pixels, before);
}
