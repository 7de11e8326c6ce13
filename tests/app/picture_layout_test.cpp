/*
 * Checks the geometry between window and picture: the render size, the offset of the picture in
 * the client area, the source and destination of a paint, and whether that paint copies pixels or
 * scales them. The sizes in one test often recur in the next, as each result feeds the following
 * step.
 */
#include "app/picture_layout.h"

#include <gtest/gtest.h>

TEST(RenderSizeFor, RoundsReservesAndScales) {
  struct Case {
    int w, h;
    bool strip;
    double scale;
    RenderSize expected;
  };
  // Widths round up to a multiple of 4 (1281 to 1284), the strip takes 20 rows, and no side goes
  // below 32: 40 - 20 = 20 becomes 32. 768 x 0.666667 is slightly over 512 and must still give
  // 512.
  const Case cases[] = {
      {1920, 1080, false, 1.0, {1920, 1080}},
      {1281, 1023, false, 1.0, {1284, 1024}},
      {1280, 1024, true, 1.0, {1280, 1004}},
      {1920, 1080, false, 0.5, {960, 540}},
      {1366, 768, false, 0.666667, {912, 512}},
      {10, 10, false, 1.0, {32, 32}},
      {10, 40, true, 1.0, {32, 32}},
      {320, 240, false, 0.25, {80, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.w << "x" << c.h << " strip " << c.strip << " scale " << c.scale);
    EXPECT_EQ(RenderSizeFor(c.w, c.h, c.strip, c.scale), c.expected);
  }
}

TEST(PictureOffsetFor, CentresWhileMaximisedAndKeepsTheStripRestored) {
  struct Case {
    RenderSize render;
    ClientRect client;
    bool maximised, marker, embedded;
    PictureOffset expected;
  };
  // A maximised picture is centred by half its excess: (1924 - 1920) / 2 = 2 and (1082 - 1080) / 2
  // = 1. The 20 strip rows apply only with the marker and outside the preview.
  const Case cases[] = {
      {{1920, 1080}, {0, 0, 1920, 1080}, true, false, false, {0, 0, 0}},
      {{1924, 1082}, {0, 0, 1920, 1080}, true, false, false, {2, 1, 0}},
      {{800, 580}, {0, 0, 800, 600}, false, true, false, {0, 0, 20}},
      {{320, 240}, {0, 0, 320, 240}, false, true, true, {0, 0, 0}},
      {{320, 240}, {0, 0, 320, 240}, false, false, false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "render " << c.render.width << "x" << c.render.height
                                    << " maximised " << c.maximised << " embedded " << c.embedded);
    EXPECT_EQ(PictureOffsetFor(c.render, c.client, c.maximised, c.marker, c.embedded), c.expected);
  }
}

TEST(PlacementFor, RestoredGoesBelowTheStrip) {
  const PaintPlacement p = PlacementFor({800, 580}, {0, 0, 800, 600}, {0, 0, 20}, true);
  EXPECT_EQ(p.destY, 20);
  // 20 + 580 fills the 600 client rows exactly.
  EXPECT_EQ(p.height, 580);
  const PaintPlacement q = PlacementFor({1924, 1082}, {0, 0, 1920, 1080}, {2, 1, 0}, false);
  EXPECT_EQ(q.sourceX, 2);
  EXPECT_EQ(q.sourceY, 1);
  EXPECT_EQ(q.width, 1920);
}

TEST(PaintsPixelForPixel, ScaleHalfDrawsScaled) {
  struct Case {
    bool embedded;
    double scale;
    RenderSize picture;
    int areaW, areaH;
    bool copies;
  };
  // Copying needs a scale of 1. The preview also allows for rounding, so 324 columns in 322 are
  // copied, but 100 in 320 are fitted.
  const Case cases[] = {
      {false, 1.0, {1920, 1080}, 1920, 1080, true},
      {false, 0.5, {960, 540}, 1920, 1080, false},
      {false, 0.8, {1536, 864}, 1920, 1080, false},
      {true, 1.0, {324, 262}, 322, 262, true},  // rounded up to a multiple of 4
      {true, 1.0, {320, 240}, 320, 240, true},
      {true, 1.0, {100, 100}, 320, 240, false},  // a picture of another size is fitted
      {true, 0.5, {160, 120}, 320, 240, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "embedded " << c.embedded << " scale " << c.scale << " " << c.picture.width
                 << "x" << c.picture.height << " in " << c.areaW << "x" << c.areaH);
    EXPECT_EQ(PaintsPixelForPixel(c.embedded, c.scale, c.picture, c.areaW, c.areaH), c.copies);
  }
}

TEST(FitPicture, KeepsAspectAndCentres) {
  // A half-size picture fills the window again.
  const FitRect a = FitPicture(960, 540, 1920, 1080);
  EXPECT_DOUBLE_EQ(a.width, 1920);
  EXPECT_DOUBLE_EQ(a.x, 0);
  // A wide picture on a square area: bands above and below.
  const FitRect b = FitPicture(200, 100, 400, 400);
  // The smaller ratio wins: 400 / 200 = 2 against 400 / 100 = 4. The height becomes 200, leaving
  // (400 - 200) / 2 = 100 above.
  EXPECT_DOUBLE_EQ(b.width, 400);
  EXPECT_DOUBLE_EQ(b.height, 200);
  EXPECT_DOUBLE_EQ(b.y, 100);
}
