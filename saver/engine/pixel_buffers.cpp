#include "engine/pixel_buffers.h"

#include "base/large_buffer.h"

void PixelBuffers::Resize(int w, int h) {
  width = w > 0 ? w : 0;
  height = h > 0 ? h : 0;
  const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Spare room as the window side allocates it: three rows and 32 cells for
  // the iteration plane, 16 cells for the others.
  AssignLarge(iteration, cells + 3 * static_cast<std::size_t>(width) + 32,
              PackCell(0, kStateNotComputed));
  AssignLarge(smoothing, cells + 16, 0.0f);
  AssignLarge(shading, cells + 16, -1.0f);
  AssignLarge(coverage, cells + 16, std::uint8_t{255});
}
