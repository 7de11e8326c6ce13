#include "engine/pixel_buffers.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Spans of a used frame, reset piece by piece as threads reset them, give the
// planes of a fresh frame, spare cells included; a span past a plane's end
// stops at it.
TEST(PixelBuffers, ResetSpansGiveAFreshFrame) {
  PixelBuffers fresh;
  fresh.Resize(7, 5);
  PixelBuffers used;
  used.Resize(7, 5);
  for (std::size_t i = 0; i < used.iteration.size(); ++i)
    used.iteration[i] = PackCell(12, kStateExact);
  for (float& v : used.smoothing) v = 0.5f;
  for (float& v : used.shading) v = 3.25f;
  for (std::uint8_t& v : used.coverage) v = 7;
  const std::size_t held = used.CellsHeld();
  ASSERT_GT(held, used.smoothing.size());
  used.ResetCells(0, 9);
  used.ResetCells(9, held / 2);
  used.ResetCells(held / 2, held + 100);
  EXPECT_EQ(used.iteration, fresh.iteration);
  EXPECT_EQ(used.smoothing, fresh.smoothing);
  EXPECT_EQ(used.shading, fresh.shading);
  EXPECT_EQ(used.coverage, fresh.coverage);

  // A span leaves the cells outside it alone.
  used.iteration[3] = PackCell(5, kStateFinal);
  used.iteration[4] = PackCell(6, kStateFinal);
  used.ResetCells(4, 5);
  EXPECT_EQ(used.iteration[3], PackCell(5, kStateFinal));
  EXPECT_EQ(used.iteration[4], fresh.iteration[4]);
}

}  // namespace
