/*
 * Checks the fading on-screen message: setting a text cuts it to length and puts its strength at
 * 100, and each step lowers the strength by one and draws, until 0 has been drawn. CountingPainter
 * takes the place of real drawing and records the calls.
 */
#include "colour/screen_text.h"

#include <gtest/gtest.h>

#include <string>

#include "colour/image_bitmap.h"

namespace {

struct CountingPainter final : TextPainter {
  void DrawScreenText(ImageBitmap&, int strength, std::u16string_view) override {
    last = strength;
    ++calls;
  }
  // Starts at -1 so that a draw at strength 0 can be told from no draw.
  int last = -1;
  int calls = 0;
};

TEST(ScreenText, CutAt511Units) {
  ScreenText t;
  const std::u16string text(600, u'x');
  SetScreenText(t, text);
  EXPECT_EQ(ScreenTextView(t).size(), 511u);
  EXPECT_EQ(t.textStrength, 100);
}

TEST(ScreenText, NewTextRestartsTheFade) {
  ScreenText t;
  CountingPainter painter;
  ImageBitmap image;
  SetScreenText(t, u"first");
  for (int i = 0; i < 30; ++i) ScreenTextStep(t, painter, image);
  EXPECT_EQ(t.textStrength, 70);
  SetScreenText(t, u"second");
  EXPECT_EQ(t.textStrength, 100);
  EXPECT_EQ(ScreenTextView(t), u"second");
}

TEST(ScreenText, FadesToZeroAndStops) {
  ScreenText t;
  CountingPainter painter;
  ImageBitmap image;
  SetScreenText(t, u"Saved image to a.jpg");
  for (int i = 0; i < 150; ++i) ScreenTextStep(t, painter, image);
  // One draw per step, from 99 down to 0; the 50 steps left over draw nothing.
  EXPECT_EQ(painter.calls, 100);
  EXPECT_EQ(painter.last, 0);
  EXPECT_EQ(t.textStrength, 0);
}

TEST(ScreenText, Style) {
  struct Case {
    int strength, w, h;
    int front, shadow, base;
    float points;
  };
  // Shadow alpha is twice the strength, front alpha three times but at most 255, and points 0.75
  // of the base size: strength 50 gives 100 and 150, base 11 gives 8.25.
  const Case cases[] = {
      {99, 1920, 1080, 255, 198, 24, 18.0f}, {85, 1920, 1080, 255, 170, 24, 18.0f},
      {50, 320, 240, 150, 100, 11, 8.25f},   {0, 3000, 3000, 0, 0, 30, 22.5f},
      {10, 120, 900, 30, 20, 8, 6.0f},  // at most W / 15
  };
  for (const Case& c : cases) {
    const ScreenTextStyle s = ScreenTextStyleFor(c.strength, c.w, c.h);
    EXPECT_EQ(s.frontAlpha, c.front);
    EXPECT_EQ(s.shadowAlpha, c.shadow);
    EXPECT_EQ(s.baseSize, c.base) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(s.points, c.points);
  }
}

}  // namespace
