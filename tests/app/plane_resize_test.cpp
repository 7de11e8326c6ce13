/*
 * Checks that computed cells survive a window resize at their new position, and that the buffer
 * size formula adds up. The copy tests fill one set of planes with position-dependent values, size
 * a second set, copy between them and compare cells through each set's own Index. Both sets are
 * sized before the copy, because the two sizes decide how much of the requested shift applies.
 */
#include "app/plane_resize.h"

#include <gtest/gtest.h>

#include "engine/pixel_buffers.h"

namespace {

// Every cell gets a value naming its position.
void Number(PixelBuffers& p) {
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::size_t i = p.Index(x, y);
      // The + 1 keeps cell (0, 0) apart from zero; cell (3, 2) gets 2004. Values stay unique while
      // the width is at most 1000.
      p.iteration[i] = PackCell(static_cast<std::uint32_t>(y * 1000 + x + 1), kStateExact);
      p.smoothing[i] = static_cast<float>(x);
      p.shading[i] = static_cast<float>(y);
      p.coverage[i] = static_cast<std::uint8_t>(x + y);
    }
  }
}

}  // namespace

TEST(CopyOverlappingCells, LeftEdgeTenFurtherLeftShiftsEveryPixelRight) {
  PixelBuffers before;
  before.Resize(40, 30);
  Number(before);
  PixelBuffers after;
  after.Resize(50, 30);
  CopyOverlappingCells(before, after, 10, 0);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(CellState(after.iteration[after.Index(x, y)]), kStateNotComputed) << x << "," << y;
    }
    for (int x = 0; x < 40; ++x) {
      SCOPED_TRACE(testing::Message() << "old cell " << x << "," << y);
      const std::size_t from = before.Index(x, y);
      const std::size_t to = after.Index(x + 10, y);
      EXPECT_EQ(after.iteration[to], before.iteration[from]);
      EXPECT_EQ(after.smoothing[to], before.smoothing[from]);
      EXPECT_EQ(after.shading[to], before.shading[from]);
      EXPECT_EQ(after.coverage[to], before.coverage[from]);
    }
  }
}

TEST(CopyOverlappingCells, ShiftsAndLimits) {
  struct Case {
    int oldW, oldH, newW, newH, dx, dy;
    int probeX, probeY;    // a new cell
    int sourceX, sourceY;  // the old cell it must hold; -1 = none
  };
  // A shift is capped by the size change on its axis: growing from 40 to 45 with dx 10 moves cells
  // by 5, so new x 5 holds old x 0. With equal sizes the cap is 0, which is why 7,3 has no effect.
  const Case cases[] = {
      {40, 30, 40, 30, 0, 0, 5, 5, 5, 5},
      {40, 30, 30, 20, 0, 0, 29, 19, 29, 19},  // shrinking keeps the top-left
      {40, 30, 30, 30, -10, 0, 0, 0, 10, 0},   // left edge 10 to the right
      {40, 30, 40, 35, 0, 5, 3, 5, 3, 0},      // top edge 5 up
      {40, 30, 45, 30, 10, 0, 5, 0, 0, 0},     // shift limited to the change (5)
      {40, 30, 40, 30, 7, 3, 7, 3, 7, 3},      // a move without resizing shifts nothing
      {40, 30, 50, 30, 10, 0, 3, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oldW << "x" << c.oldH << " -> " << c.newW << "x" << c.newH
                                    << " by " << c.dx << "," << c.dy);
    PixelBuffers before;
    before.Resize(c.oldW, c.oldH);
    Number(before);
    PixelBuffers after;
    after.Resize(c.newW, c.newH);
    CopyOverlappingCells(before, after, c.dx, c.dy);
    const std::uint32_t got = after.iteration[after.Index(c.probeX, c.probeY)];
    if (c.sourceX < 0) {
      EXPECT_EQ(CellState(got), kStateNotComputed);
    } else {
      EXPECT_EQ(got, before.iteration[before.Index(c.sourceX, c.sourceY)]);
    }
  }
}

TEST(WindowBufferBytes, Sizes) {
  // 1920 x 1080: 4 x (1083 x 1920 + 32) + (2073600 + 16) + 8 x (2073600 + 16)
  //              + 12 x 2073600 + 4 x 1920 x 1536
  EXPECT_EQ(WindowBufferBytes(1920, 1080), 8317568u + 2073616u + 16588928u + 24883200u + 11796480u);
  // With no pixels just the fixed padding remains: 4 x 32, 16 and 8 x 16 bytes.
  EXPECT_EQ(WindowBufferBytes(0, 0), 128u + 16u + 128u);
  // Large sizes do not overflow.
  EXPECT_GT(WindowBufferBytes(65536, 65536), 4294967296ull * 20);
}
