#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/pixel_buffers.h"

// What the antialiasing pass does with each cell, decided from the planes as
// the every-cell pass left them.
//
// The rule that makes the picture independent of the thread count and of
// timing: no band starts antialiasing before every band has finished the
// every-cell pass; at that moment the iteration plane is copied once, and every
// decision reads only that copy, never the planes the bands are writing. A
// band then writes only the cells it walks. So a cell's result is the same
// whoever reaches it first, and bands need no locks.
//
// The decisions themselves are those of a walk in reading order:
// - a cell still to be checked (exact, 0x01) "fires" when its count and the
//   count of the cell before it in reading order (the last cell of the row
//   above for the first column) differ by at least the antialiasing level;
//   the edge level is then trunc(ln difference / ln level + 2.1);
// - a firing cell supersamples itself and its neighbours up-left, up, left,
//   down-left and down at its edge level, except cells that are final
//   already (supersampled or interior fill);
// - a cell reached by several firing cells takes the level of the first of
//   them in reading order (up, up-right, itself, right, down, down-right);
// - a cell still to be checked that neither the cells before it nor itself
//   fire on is supersampled at the uniform level of textured pictures when
//   that is above 1 (it is then final before the cells after it are
//   reached); otherwise the firing cells after it may still reach it, or it
//   is only marked as checked.
// Unlike a walk, the count a cell is compared with is its neighbour's count
// from the every-cell pass, not the neighbour's count after its own
// supersampling: that would chain every decision to all the cells before it.
// Counts of inside cells (stored as 0) count as the iteration limit.
class AntialiasPlan {
 public:
  // The copy of the iteration plane, taken once every band has finished the
  // every-cell pass: Prepare sizes it for the planes, then CopyRows copies
  // rows first..last; the shares of rows may be copied on several threads at
  // once. Fresh storage is left unwritten until the copy, so its pages are
  // first touched by the threads that copy.
  void Prepare(const PixelBuffers& planes);
  void CopyRows(const PixelBuffers& planes, int first, int last);
  void Forget() { width_ = height_ = 0; }
  // Whether the copy was taken from planes of this size.
  bool Covers(const PixelBuffers& planes) const {
    return width_ > 0 && width_ == planes.width && height_ == planes.height;
  }

  // The supersampling level of every cell of row y (0: none) into `levels`.
  // `fires` is scratch space reused between calls.
  void PlanRow(int y, int limit, int aaLevel, int uniformLevel, std::vector<std::uint8_t>& levels,
               std::vector<std::uint8_t>& fires) const;

 private:
  void FireLevels(int y, int limit, int aaLevel, std::uint8_t* out) const;
  int Value(std::size_t index, int limit) const {
    const std::uint32_t count = CellCount(cells_[index]);
    return count == 0 ? limit : static_cast<int>(count);
  }

  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<std::uint32_t[]> cells_;
  std::size_t capacity_ = 0;
};

// The supersampling level of an edge whose counts differ by `difference`
// (at least the antialiasing level aaLevel >= 2): a grid that grows with the
// logarithm of the difference.
int EdgeSupersampleLevel(int difference, int aaLevel);

// The light uniform supersampling of textured pictures: level 2 at the
// default antialiasing level 16, finer for smaller levels.
int UniformSupersampleLevel(int aaLevel);
