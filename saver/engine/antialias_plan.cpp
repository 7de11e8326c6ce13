#include "engine/antialias_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "base/large_buffer.h"
#include "maths/lane_maths.h"

namespace {

// Added to the logarithm ratio so that the smallest difference that fires
// (ln a / ln a = 1) gets a 3 x 3 grid.
constexpr double kEdgeLevelOffset = 2.1;

// The uniform level is trunc(kUniformTop - (aaLevel + 2) / kUniformSlope + 0.1):
// 4 at level 2, 2 at level 16, 1 (none) from level 18 on.
constexpr double kUniformTop = 5.0;
constexpr double kUniformSlope = 6.4;
constexpr double kUniformRounding = 0.1;

std::uint8_t FirstFiring(std::initializer_list<std::uint8_t> claims) {
  for (const std::uint8_t level : claims) {
    if (level != 0) return level;
  }
  return 0;
}

std::uint8_t Clamped(int level) { return static_cast<std::uint8_t>(std::clamp(level, 0, 255)); }

}  // namespace

int EdgeSupersampleLevel(int difference, int aaLevel) {
  return static_cast<int>(maths::Log(static_cast<double>(difference)) /
                              maths::Log(static_cast<double>(aaLevel)) +
                          kEdgeLevelOffset);
}

int UniformSupersampleLevel(int aaLevel) {
  return static_cast<int>(kUniformTop - (aaLevel + 2) / kUniformSlope + kUniformRounding);
}

void AntialiasPlan::Prepare(const PixelBuffers& planes) {
  width_ = planes.width;
  height_ = planes.height;
  const std::size_t cells = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (capacity_ < cells) {
    cells_.reset(new std::uint32_t[cells]);  // not value-initialised: the copy writes it
    capacity_ = cells;
    PrepareLargeBuffer(cells_.get(), cells * sizeof(std::uint32_t));
  }
}

void AntialiasPlan::CopyRows(const PixelBuffers& planes, int first, int last) {
  if (first > last) return;
  const std::size_t w = static_cast<std::size_t>(width_);
  const std::size_t begin = static_cast<std::size_t>(first) * w;
  const std::size_t end = (static_cast<std::size_t>(last) + 1) * w;
  std::copy(planes.iteration.data() + begin, planes.iteration.data() + end, cells_.get() + begin);
}

void AntialiasPlan::FireLevels(int y, int limit, int aaLevel, std::uint8_t* out) const {
  const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  // The cell before the first column is the last one of the row above.
  int before = y > 0 ? Value(row - 1, limit) : -1;
  for (int x = 0; x < width_; ++x) {
    const std::uint32_t cell = cells_[row + static_cast<std::size_t>(x)];
    const int value = Value(row + static_cast<std::size_t>(x), limit);
    std::uint8_t level = 0;
    if (CellState(cell) == kStateExact && before >= 0) {
      const int difference = std::abs(before - value);
      if (difference >= aaLevel) level = Clamped(EdgeSupersampleLevel(difference, aaLevel));
    }
    out[x] = level;
    before = value;
  }
}

void AntialiasPlan::PlanRow(int y, int limit, int aaLevel, int uniformLevel,
                            std::vector<std::uint8_t>& levels,
                            std::vector<std::uint8_t>& fires) const {
  const std::size_t w = static_cast<std::size_t>(width_);
  levels.assign(w, 0);
  // Fire levels of rows y - 1, y and y + 1, with one spare column on the
  // right (0) so the up-right, right and down-right reads need no test.
  fires.assign(3 * (w + 1), 0);
  std::uint8_t* up = fires.data();
  std::uint8_t* mid = up + w + 1;
  std::uint8_t* down = mid + w + 1;
  if (y > 0) FireLevels(y - 1, limit, aaLevel, up);
  FireLevels(y, limit, aaLevel, mid);
  if (y + 1 < height_) FireLevels(y + 1, limit, aaLevel, down);

  const std::size_t row = static_cast<std::size_t>(y) * w;
  for (std::size_t x = 0; x < w; ++x) {
    const std::uint8_t state = CellState(cells_[row + x]);
    if (state == kStateFinal) continue;
    // In reading order: the cells before this one, then this one (uniform
    // supersampling makes it final before the cells after it are reached),
    // then the cells after it.
    std::uint8_t level = FirstFiring({up[x], up[x + 1], mid[x]});
    if (level == 0 && state == kStateExact && uniformLevel > 1) level = Clamped(uniformLevel);
    if (level == 0) level = FirstFiring({mid[x + 1], down[x], down[x + 1]});
    levels[x] = level;
  }
}
