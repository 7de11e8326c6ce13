/*
 * Checks how the pixel planes are carried over when the view turns or zooms, so that old values
 * can stand in until new ones are computed. Each test fills the planes with a pattern whose counts
 * name their cell, moves them, and works out from each destination cell which source it must have
 * read. States are checked too, since a moved value no longer counts as exact.
 */
#include "colour/plane_reprojection.h"

#include <gtest/gtest.h>

#include <numbers>

#include "engine/fractal_location.h"
#include "engine/pan_view.h"
#include "engine/pixel_buffers.h"

namespace {

// Every cell distinct: count = 1000 + 100 j + i, a state chosen by position.
PixelBuffers Pattern(int w, int h) {
  PixelBuffers p;
  p.Resize(w, h);
  const std::uint8_t states[] = {kStateExact,        kStateChecked,        kStateFinal,
                                 kStateFineEstimate, kStateCoarseEstimate, kStateStale};
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const std::size_t k = p.Index(i, j);
      // Cell (3, 2) holds count 1203 and states[5], stale. Counts stay distinct only while w is at
      // most 100.
      p.iteration[k] =
          PackCell(static_cast<std::uint32_t>(1000 + 100 * j + i), states[(i + j) % 6]);
      // Smoothing varies only by column and shading only by row, so a source taken from the wrong
      // column or row shows in one of them.
      p.smoothing[k] = 0.01f * static_cast<float>(i);
      p.shading[k] = static_cast<float>(j);
      p.coverage[k] = static_cast<std::uint8_t>(i + j);
    }
  }
  return p;
}

TEST(PlaneReprojection, MovedCellStates) {
  struct Case {
    std::uint8_t from, to;
  };
  // A move keeps a value only provisionally: both estimates end coarse, exact, checked and final
  // cells end stale, and an uncomputed cell stays uncomputed.
  const Case cases[] = {{kStateFineEstimate, kStateCoarseEstimate},
                        {kStateCoarseEstimate, kStateCoarseEstimate},
                        {kStateExact, kStateStale},
                        {kStateChecked, kStateStale},
                        {kStateFinal, kStateStale},
                        {kStateStale, kStateStale},
                        {kStateNotComputed, kStateNotComputed}};
  for (const Case& c : cases) EXPECT_EQ(MovedCellState(c.from), c.to) << int(c.from);
}

TEST(PlaneReprojection, RotateByZeroChangesNothing) {
  PixelBuffers p = Pattern(20, 16);
  const PixelBuffers before = p;
  RotatePlanes(p, 0.0);
  EXPECT_EQ(p.iteration, before.iteration);
  EXPECT_EQ(p.smoothing, before.smoothing);
  EXPECT_EQ(p.coverage, before.coverage);
}

TEST(PlaneReprojection, RotateByPiIsAHalfTurn) {
  const int w = 20, h = 16;
  const PixelBuffers before = Pattern(w, h);
  PixelBuffers p = before;
  RotatePlanes(p, std::numbers::pi);
  const int cx = w / 2, cy = h / 2;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // The turn is about cell (10, 8), so (4, 5) reads from (16, 11).
      const int r = 2 * cy - j, c = 2 * cx - i;
      const std::size_t k = p.Index(i, j);
      // Sources too near the border are refused: c must be 3 to 17 and r 3 to 13. Column 18 would
      // read column 2, so it is left uncomputed with shading -1.
      if (r >= 3 && r < h - 2 && c >= 3 && c < w - 2) {
        const std::size_t from = before.Index(c, r);
        EXPECT_EQ(p.iteration[k], PackCell(CellCount(before.iteration[from]),
                                           MovedCellState(CellState(before.iteration[from]))));
        EXPECT_EQ(p.smoothing[k], before.smoothing[from]);
        EXPECT_EQ(p.shading[k], before.shading[from]);
      } else {
        EXPECT_EQ(CellState(p.iteration[k]), kStateNotComputed) << i << "," << j;
        EXPECT_EQ(p.shading[k], -1.0f);
      }
    }
  }
}

// A pan clears the cells it uncovers to all bits set; turning before they
// are drawn must keep them uncomputed, or their count of 16777215 becomes
// the top of every progressive colouring's range.
TEST(PlaneReprojection, TurningAfterAPanKeepsTheUncoveredCellsUncomputed) {
  const int w = 40, h = 32;
  PixelBuffers p = Pattern(w, h);
  FractalLocation location;
  GridOrigin origin;
  PanView(location, 100.0, &p, 7, -5, true, 4, origin);
  RotatePlanes(p, 0.3);
  int uncomputed = 0;
  for (std::size_t k = 0; k < p.iteration.size(); ++k) {
    const std::uint8_t state = CellState(p.iteration[k]);
    if (state == kStateNotComputed) {
      ++uncomputed;
      continue;
    }
    // The largest count in the pattern is 1000 + 100 x 31 + 39 = 4139, under the bound of 4240; an
    // uncovered cell's all-ones count would be far above it.
    EXPECT_LT(CellCount(p.iteration[k]), 1000u + 100 * h + w) << k;
    EXPECT_TRUE(state == kStateCoarseEstimate || state == kStateStale) << k;
  }
  EXPECT_GT(uncomputed, 7 * h);  // the uncovered strips and the turned-out corners
}

TEST(PlaneReprojection, ZoomOutShrinksIntoTheMiddle) {
  const int w = 40, h = 32;
  const PixelBuffers before = Pattern(w, h);
  PixelBuffers p = before;
  // The rectangle is 20 x 16 in a 40 x 32 picture, so the whole picture lands inside it at half
  // size.
  ZoomPlanes(p, 10.0f, 8.0f, 30.0f, 24.0f, false, true);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const std::size_t k = p.Index(i, j);
      const std::uint8_t state = CellState(p.iteration[k]);
      if (i >= 10 && i < 30 && j >= 8 && j < 24) {
        // Cell (15, 10) reads (10, 4), whose count is 1410.
        const int c = 2 * (i - 10), r = 2 * (j - 8);  // half size: every other cell
        const std::size_t from = before.Index(c, r);
        EXPECT_EQ(CellCount(p.iteration[k]), CellCount(before.iteration[from])) << i << "," << j;
        EXPECT_TRUE(state == kStateCoarseEstimate || state == kStateStale);
        // Coverage and smoothing are reset rather than carried along, while shading follows its
        // cell.
        EXPECT_EQ(p.coverage[k], 255);
        EXPECT_EQ(p.smoothing[k], 0.0f);
        EXPECT_EQ(p.shading[k], before.shading[from]);
      } else {
        EXPECT_EQ(state, kStateNotComputed) << i << "," << j;
      }
    }
  }
}

TEST(PlaneReprojection, ZoomInStretchesTheRectangle) {
  const int w = 40, h = 32;
  const PixelBuffers before = Pattern(w, h);
  PixelBuffers p = before;
  ZoomPlanes(p, 10.0f, 8.0f, 30.0f, 24.0f, true, true);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const std::size_t k = p.Index(i, j);
      // Each source cell fills a 2 x 2 block; the last cell (39, 31) reads (29, 23), just inside
      // the rectangle's exclusive right and bottom edges.
      const std::size_t from = before.Index(10 + i / 2, 8 + j / 2);
      EXPECT_EQ(CellCount(p.iteration[k]), CellCount(before.iteration[from])) << i << "," << j;
      const std::uint8_t state = CellState(p.iteration[k]);
      EXPECT_TRUE(state == kStateCoarseEstimate || state == kStateStale);
      EXPECT_EQ(p.coverage[k], 255);
      EXPECT_EQ(p.smoothing[k], 0.0f);
    }
  }
}

TEST(PlaneReprojection, ZoomDoesNothingWhileTheEngineIsStopped) {
  PixelBuffers p = Pattern(20, 16);
  const PixelBuffers before = p;
  ZoomPlanes(p, 5, 4, 15, 12, true, false);
  EXPECT_EQ(p.iteration, before.iteration);
  PixelBuffers empty;
  ZoomPlanes(empty, 5, 4, 15, 12, true, true);
  RotatePlanes(empty, 1.0);
  EXPECT_TRUE(empty.iteration.empty());
}

TEST(PlaneReprojection, ZoomOutWithARectangleBeyondThePicture) {
  PixelBuffers p = Pattern(20, 16);
  // The 30 x 22 rectangle overhangs the picture on all four sides, so cell (0, 0) maps to about
  // column 2.7, row 2.2 of the old picture, and (19, 15) to about column 15.3, row 13.1.
  ZoomPlanes(p, -4.0f, -3.0f, 26.0f, 19.0f, false, true);
  // Corner cells inside the picture still come from the old picture's corner region.
  EXPECT_NE(CellState(p.iteration[p.Index(0, 0)]), kStateNotComputed);
  EXPECT_NE(CellState(p.iteration[p.Index(19, 15)]), kStateNotComputed);
}

}  // namespace
