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
