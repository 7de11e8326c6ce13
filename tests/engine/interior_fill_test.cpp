#include "engine/interior_fill.h"

#include <gtest/gtest.h>

#include "engine/frame_harness.h"
#include "support/plane_compare.h"

namespace {

// A 60 x 60 view deep inside the main cardioid, with row y0 computed exactly
// as inside over the columns the box starts from.
struct InsideView : FrameHarness {
  InsideView() : FrameHarness(60, 60, 1) {
    location.AValue = -0.3;
    location.BValue = -0.1;
    location.Zoom = 0.2;
  }
  void MarkRowInside(int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) planes.iteration[planes.Index(x, y)] = PackCell(0, kStateExact);
  }
};

}  // namespace

TEST(FillInteriorBox, FillsTheInsideOfAnInsideBorder) {
  InsideView h;
  h.MarkRowInside(10, 5, 29);
  PointBatch scratch;
  ASSERT_TRUE(FillInteriorBox(h.View(), scratch, 5, 10, 1, 24));
  const PixelBuffers& p = h.planes;
  // Far row 33 and the side columns 5 and 28 were evaluated as exact inside.
  for (int x = 5; x < 29; ++x) EXPECT_EQ(p.iteration[p.Index(x, 33)], PackCell(0, kStateExact));
  for (int y = 12; y < 33; ++y) {
    EXPECT_EQ(p.iteration[p.Index(5, y)], PackCell(0, kStateExact));
    EXPECT_EQ(p.iteration[p.Index(28, y)], PackCell(0, kStateExact));
    for (int x = 6; x < 28; ++x) {
      EXPECT_EQ(p.iteration[p.Index(x, y)], PackCell(0, kStateFinal));
      EXPECT_EQ(p.smoothing[p.Index(x, y)], 0.0f);
      EXPECT_EQ(p.shading[p.Index(x, y)], -1.0f);
    }
  }
  // Row y0 + dir is left for the walk.
  for (int x = 5; x < 29; ++x) EXPECT_EQ(CellState(p.iteration[p.Index(x, 11)]), kStateNotComputed);
  // Upwards as well.
  h.MarkRowInside(50, 30, 54);
  EXPECT_TRUE(FillInteriorBox(h.View(), scratch, 30, 50, -1, 24));
  EXPECT_EQ(p.iteration[p.Index(40, 30)], PackCell(0, kStateFinal));
}

TEST(FillInteriorBox, RefusesBoxesAtTheImageEdgeAndOutsideBorders) {
  InsideView h;
  PointBatch scratch;
  h.MarkRowInside(58, 0, 24);
  EXPECT_FALSE(FillInteriorBox(h.View(), scratch, 0, 58, 1, 24));  // 2 rows to the bottom
  h.MarkRowInside(20, 58, 60);
  EXPECT_FALSE(FillInteriorBox(h.View(), scratch, 58, 20, 1, 24));  // 2 columns to the right

  // A border cell that escapes stops the check after storing what it computed.
  h.MarkRowInside(10, 5, 29);
  const std::size_t escaping = h.planes.Index(17, 33);
  h.planes.iteration[escaping] = PackCell(7, kStateExact);
  EXPECT_FALSE(FillInteriorBox(h.View(), scratch, 5, 10, 1, 24));
  EXPECT_EQ(h.planes.iteration[h.planes.Index(16, 33)], PackCell(0, kStateExact));
  EXPECT_EQ(CellState(h.planes.iteration[h.planes.Index(18, 33)]), kStateNotComputed);
  EXPECT_EQ(CellState(h.planes.iteration[h.planes.Index(10, 20)]), kStateNotComputed);

  // Row y0 not all inside.
  InsideView g;
  g.MarkRowInside(10, 5, 28);
  EXPECT_FALSE(FillInteriorBox(g.View(), scratch, 5, 10, 1, 24));
}

TEST(FillInteriorBox, NextRowAlreadyExactChangesNothing) {
  InsideView h;
  h.MarkRowInside(10, 5, 29);
  h.MarkRowInside(11, 0, 60);
  const std::vector<std::uint32_t> before = h.planes.iteration;
  PointBatch scratch;
  EXPECT_TRUE(FillInteriorBox(h.View(), scratch, 5, 10, 1, 24));
  EXPECT_TRUE(SamePlane("iteration", before, h.planes.iteration, h.planes.width));
}

// Squares are tried only on the lattice through the grid origin, from their
// first row in the walk's direction, and only where they fit the picture.
TEST(EndsInteriorBoxRow, OnlyTheLastCellOfALatticeSquaresFirstRow) {
  struct Case {
    int x, y, dir, gx, gy, W, H;
    bool want;
  };
  const Case cases[] = {
      {23, 0, 1, 0, 0, 100, 100, true},     // first square, walking down
      {23, 23, -1, 0, 0, 100, 100, true},   // the same square walking up starts at its bottom row
      {22, 0, 1, 0, 0, 100, 100, false},    // not the end of the lattice span
      {24, 0, 1, 0, 0, 100, 100, false},
      {23, 1, 1, 0, 0, 100, 100, false},    // not a lattice row
      {23, 0, -1, 0, 0, 100, 100, false},   // walking up, row 0 ends a square: no room above
      {47, 48, 1, 0, 0, 100, 100, true},
      {95, 72, 1, 0, 0, 100, 100, true},    // rows 72..95 fit in 100
      {95, 96, 1, 0, 0, 100, 100, false},   // rows 96..119 do not
      {119, 0, 1, 0, 0, 100, 100, false},   // columns past the picture
      {28, 3, 1, 5, 3, 100, 100, true},     // lattice through the origin (5, 3)
      {23, 0, 1, 5, 3, 100, 100, false},
      {28, 26, -1, 5, 3, 100, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y << " dir " << c.dir
                                    << " origin " << c.gx << "," << c.gy);
    EXPECT_EQ(EndsInteriorBoxRow(c.x, c.y, c.dir, c.gx, c.gy, c.W, c.H), c.want);
  }
}
