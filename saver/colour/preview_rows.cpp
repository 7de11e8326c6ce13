#include "colour/preview_rows.h"

#include "engine/kernel_mode.h"

namespace preview_rows::wide {
int SourcesAvx2(const PreviewMap& map, int y, int x0, int n, std::int32_t* index);
int SourcesAvx512(const PreviewMap& map, int y, int x0, int n, std::int32_t* index);
}  // namespace preview_rows::wide

namespace {

// A source position's cell, or -1 off the picture. trunc(v) lies in 0..n-1
// exactly when -1 < v < n; NaN and far positions fall outside.
inline bool Inside(double v, int n) { return v > -1.0 && v < static_cast<double>(n); }

inline std::int32_t CellOf(const PreviewMap& m, double row, double col) {
  if (!Inside(row, m.height) || !Inside(col, m.width)) return -1;
  return static_cast<std::int32_t>(row) * m.width + static_cast<std::int32_t>(col);
}

}  // namespace

std::int32_t PreviewSourcePlain(const PreviewMap& m, int y, int x) {
  if (m.rotate) {
    const double dx = x - m.cx;
    const double dy = y - m.cy;
    return CellOf(m, dx * m.sa + 0.5 + dy * m.ca + m.cy, dx * m.ca + 0.5 - dy * m.sa + m.cx);
  }
  double px = x;
  double py = y;
  if (m.turned) {
    px = (x - m.turnX) * m.ca - (y - m.turnY) * m.sa + m.turnX;
    py = (x - m.turnX) * m.sa + (y - m.turnY) * m.ca + m.turnY;
  }
  return CellOf(m, (py - m.fromTop) * m.scale + m.fromTop + 0.5,
                (px - m.zoomX) * m.scale + m.zoomX + 0.5);
}

void PreviewSources(const PreviewMap& map, int y, int x0, int n, std::int32_t* index) {
  int done = 0;
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      done = preview_rows::wide::SourcesAvx512(map, y, x0, n, index);
      break;
    case KernelMode::Avx2:
      done = preview_rows::wide::SourcesAvx2(map, y, x0, n, index);
      break;
    default:
      break;
  }
  for (int k = done; k < n; ++k) index[k] = PreviewSourcePlain(map, y, x0 + k);
}

void PreviewPixels(const PreviewMap& map, int y, int x0, int n, const std::uint32_t* source,
                   std::uint32_t* out) {
  // A run's indices on the stack, then one load per pixel: the gather
  // instructions took several times as long on the machines measured.
  constexpr int kRun = 512;
  std::int32_t index[kRun];
  for (int k0 = 0; k0 < n; k0 += kRun) {
    const int m = n - k0 < kRun ? n - k0 : kRun;
    PreviewSources(map, y, x0 + k0, m, index);
    std::uint32_t* to = out + k0;
    for (int k = 0; k < m; ++k) to[k] = index[k] >= 0 ? source[index[k]] : 0u;
  }
}
