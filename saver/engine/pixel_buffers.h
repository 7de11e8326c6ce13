#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// State byte kept in the top 8 bits of an iteration cell.
enum PixelState : std::uint8_t {
  kStateExact = 0x01,           // computed at this cell, not yet checked for antialiasing
  kStateChecked = 0x04,         // checked by the antialiasing pass, no supersampling needed
  kStateFinal = 0x08,           // supersampled, or filled as inside by the interior fill
  kStateFineEstimate = 0x10,    // copied from the anchor of a block of side <= 4
  kStateCoarseEstimate = 0x20,  // copied from a block of side > 4, or a coarse anchor
  kStateStale = 0x40,           // antialiased under a lower iteration limit
  kStateNotComputed = 0xFF,
};

inline constexpr std::uint32_t kCountMask = 0x00FFFFFFu;

inline std::uint32_t PackCell(std::uint32_t count, std::uint8_t state) {
  return (count & kCountMask) | (static_cast<std::uint32_t>(state) << 24);
}
inline std::uint32_t CellCount(std::uint32_t cell) { return cell & kCountMask; }
inline std::uint8_t CellState(std::uint32_t cell) { return static_cast<std::uint8_t>(cell >> 24); }

// The four per-pixel planes the renderer writes and the colourizer reads.
// Row-major, index = row * width + column. The window side (or a tool) owns
// them; the renderer and the colourizer only fill and read them.
struct PixelBuffers {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> iteration;  // count (0 = inside) | state << 24
  std::vector<float> smoothing;          // smoothing fraction, 0 for inside
  std::vector<float> shading;            // -1 inside/none; else light level + tone
  std::vector<std::uint8_t> coverage;    // escaped share of sub-samples, 0..255

  // Allocates the planes with the spare cells the walk may touch past the
  // last row, and marks every cell not computed.
  void Resize(int w, int h);
  // Marks cells begin..end-1 of every plane not computed again (spare cells
  // included; a plane shorter than end is reset to its end). With the size
  // unchanged, disjoint spans may be reset on different threads, which also
  // shares out the writing of a frame's tens of megabytes.
  void ResetCells(std::size_t begin, std::size_t end);
  // Cells the longest plane holds: ResetCells(0, CellsHeld()) resets all.
  std::size_t CellsHeld() const { return iteration.size(); }
  bool Empty() const { return width <= 0 || height <= 0; }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
};
