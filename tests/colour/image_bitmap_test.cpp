#include "colour/image_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "colour/job_runner.h"

// A picture resized on several threads is cleared as the one-thread resize
// clears it, whether its storage is reused, grown or left with spare room,
// and whatever share of rows falls to each thread.
TEST(ImageBitmap, ResizeOnARunnerClearsEveryPixel) {
  ThreadJobRunner runner(3);
  struct Case {
    int fromW, fromH, w, h;
  };
  for (const Case c : {Case{64, 48, 64, 48}, Case{64, 48, 30, 7}, Case{10, 2, 64, 48},
                       Case{64, 48, 5, 2}, Case{64, 48, 0, 9}}) {
    SCOPED_TRACE(testing::Message() << c.fromW << "x" << c.fromH << " to " << c.w << "x" << c.h);
    ImageBitmap image;
    image.Resize(c.fromW, c.fromH);
    std::fill(image.pixels.begin(), image.pixels.end(), 0xDEADBEEFu);
    image.Resize(c.w, c.h, runner);
    const int w = c.h > 0 ? c.w : 0;
    const int h = c.w > 0 ? c.h : 0;
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    EXPECT_EQ(image.stride, w * 4);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), 0u),
              static_cast<std::ptrdiff_t>(image.pixels.size()));
  }
}
