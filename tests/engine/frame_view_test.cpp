#include "engine/frame_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Two bands that write the same cells (as a band's antialiasing writes the
// neighbouring band's edge row) must leave every cell as one writer stored
// it, never a count from one and a fraction or coverage from the other.
TEST(StoreResult, ConcurrentWritersLeaveWholeCells) {
  PixelBuffers planes;
  planes.Resize(2, 2);
  constexpr int kRounds = 1000000;
  std::atomic<int> ready{0};
  auto writer = [&](std::uint32_t count, float frac, float shade, std::uint8_t coverage) {
    ++ready;
    while (ready.load() < 3) {
    }
    for (int round = 0; round < kRounds; ++round) {
      StoreResult(planes, 1, 1, PackCell(count, kStateFinal), frac, shade, coverage);
    }
  };
  auto whole = [](const CellResult& r) {
    if (CellState(r.cell) != kStateFinal) return true;  // not written yet
    return (CellCount(r.cell) == 7 && r.frac == 0.25f && r.shade == 100.5f) ||
           (CellCount(r.cell) == 3 && r.frac == 0.75f && r.shade == 200.5f);
  };
  std::thread a(writer, 7u, 0.25f, 100.5f, std::uint8_t{10});
  std::thread b(writer, 3u, 0.75f, 200.5f, std::uint8_t{20});
  ++ready;
  while (ready.load() < 3) {
  }
  int mixed = 0;
  for (int round = 0; round < kRounds; ++round) {
    if (!whole(LoadResult(planes, 1, 1))) ++mixed;
  }
  a.join();
  b.join();
  EXPECT_EQ(mixed, 0);
  const std::size_t i = planes.Index(1, 1);
  const CellResult last = LoadResult(planes, 1, 1);
  EXPECT_TRUE(whole(last));
  EXPECT_EQ(planes.coverage[i], CellCount(last.cell) == 7 ? 10 : 20);
}

}  // namespace
