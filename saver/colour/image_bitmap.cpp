/*
 * Sizes, clears and copies 32-bit pictures, sharing the clearing between threads when the storage
 * can be reused.
 */
#include "colour/image_bitmap.h"

#include <algorithm>
#include <cstring>

#include "base/large_buffer.h"
#include "colour/job_runner.h"

void ImageBitmap::Resize(int w, int h) {
  // One side of 0 or less makes both 0, so Exists() turns false.
  if (w <= 0 || h <= 0) w = h = 0;
  width = w;
  height = h;
  stride = w * 4;
  AssignLarge(pixels, static_cast<std::size_t>(w) * static_cast<std::size_t>(h), std::uint32_t{0});
}

void ImageBitmap::Resize(int w, int h, JobRunner& runner) {
  if (w <= 0 || h <= 0) w = h = 0;
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  const int shares = std::min(runner.ThreadCount(), h);
  // Growing past the capacity would reallocate and zero every cell on this thread anyway, so
  // shares are used only on storage that is kept.
  if (pixels.capacity() < n || shares < 2) {
    Resize(w, h);
    return;
  }
  width = w;
  height = h;
  stride = w * 4;
  pixels.resize(n);  // within the capacity: only the cells past the old size are written here
  struct Clear {
    ImageBitmap* image;
    int shares;
  } clear{this, shares};
  runner.RunJobs(
      [](void* context, int job) {
        const Clear& c = *static_cast<const Clear*>(context);
        const int h = c.image->height;
        // 10 rows in 4 shares split as 0-1, 2-4, 5-6 and 7-9; each end is the next first, so no
        // two threads write the same row.
        const int first = h * job / c.shares;
        const int end = h * (job + 1) / c.shares;
        std::fill(c.image->Row(first), c.image->Row(end), std::uint32_t{0});
      },
      &clear, shares);
}

void CopyImageRows(const ImageBitmap& from, ImageBitmap& to, int firstRow, int endRow) {
  const int w = std::min(from.width, to.width);
  const int first = std::max(0, firstRow);
  const int end = std::min({endRow, from.height, to.height});
  for (int y = first; y < end; ++y) {
    std::memcpy(to.Row(y), from.Row(y), static_cast<std::size_t>(w) * sizeof(std::uint32_t));
  }
}
