#include "engine/band_walk.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FirstGridRow, MovesOntoTheGridRowWhoseBlockCoversTheRow) {
  struct Case {
    int y, dir, n, gy, want;
  };
  const Case cases[] = {
      {303, -1, 8, 0, 296}, {304, 1, 8, 0, 304}, {305, 1, 8, 0, 312}, {5, -1, 8, 3, 3},
      {2, -1, 8, 3, -5},    {2, 1, 8, 3, 3},     {7, -1, 4, 2, 6},    {7, 5, 1, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "y " << c.y << " dir " << c.dir << " n " << c.n << " gy " << c.gy);
    EXPECT_EQ(FirstGridRow(c.y, c.dir, c.n, c.gy), c.want);
  }
}

// However the rows are cut into bands and whichever way each band walks,
// every grid row is an anchor row of exactly one band, and no other row is.
TEST(BandWalk, EveryGridRowIsAnchoredByExactlyOneBand) {
  for (const int H : {37, 100, 600}) {
    for (const int n : {4, 8}) {
      for (int gy = 0; gy < n; ++gy) {
        for (int cut = 1; cut < H; cut += 7) {
          SCOPED_TRACE(testing::Message()
                       << "H " << H << " n " << n << " gy " << gy << " cut " << cut);
          std::vector<int> visits(H, 0);
          // Rows 0..cut-1 walked upwards from cut-1, rows cut..H-1 downwards.
          struct Band {
            int y, dir, yEnd;
          };
          for (const Band b : {Band{cut - 1, -1, 0}, Band{cut, 1, H - 1}}) {
            int y = FirstGridRow(b.y, b.dir, n, gy);
            bool finished = b.dir > 0 ? y > b.yEnd : y < b.yEnd;
            while (!finished) {
              if (y >= 0 && y < H) ++visits[y];
              const NextRowResult next = NextRow(y, b.dir, n, true, gy, b.yEnd, H);
              y = next.y;
              finished = next.finished;
            }
          }
          for (int y = 0; y < H; ++y) {
            const bool gridRow = (y - gy) % n == 0 && y >= gy;
            ASSERT_EQ(visits[y], gridRow ? 1 : 0) << "row " << y;
          }
        }
      }
    }
  }
}

TEST(LatticeSplitRow, CutsOnTheLatticeNearestTheMiddleOrNowhere) {
  struct Case {
    int first, last, step, origin, want;
  };
  const Case cases[] = {
      {0, 599, 24, 0, 288},   // 288 and 312 equally near the middle 300: the upper
      {0, 63, 24, 0, 24},     // 24 nearer 32 than 48
      {0, 23, 24, 0, -1},     // no lattice row strictly after the first row
      {0, 24, 24, 0, 24},     // the last row may start the second part
      {24, 47, 24, 0, -1},    // the first row is on the lattice but cannot be cut at
      {100, 200, 24, 5, 149}, // lattice through row 5: 149 nearest 150
      {10, 30, 24, 3, 27},
      {-5, 10, 8, 0, 0},      // a cut at row 0 leaves the rows above it to the first part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " step " << c.step
                                    << " origin " << c.origin);
    EXPECT_EQ(LatticeSplitRow(c.first, c.last, c.step, c.origin), c.want);
  }
}
