// The transform previews' source indices with 4 lanes of doubles in 256-bit vectors. Only
// this unit is compiled for the instruction set (by a target pragma); the dispatcher calls it
// only when the CPU has it.
#include <cstdint>

#include "colour/preview_rows.h"
#include "engine/escape_lanes.h"

#if KIV_SIMD_KERNELS
#pragma GCC push_options
#pragma GCC target("avx2")

#include "colour/preview_rows_lanes.h"

namespace {
struct Avx2Preview {
  static constexpr int W = 4;
  typedef double D __attribute__((vector_size(8 * W)));
  typedef std::int32_t I __attribute__((vector_size(4 * W)));
};
}  // namespace

namespace preview_rows::wide {
int SourcesAvx2(const PreviewMap& map, int y, int x0, int n, std::int32_t* index) {
  return preview_lanes::SourcesWholeVectors<Avx2Preview>(map, y, x0, n, index);
}
}  // namespace preview_rows::wide

#pragma GCC pop_options
#else
namespace preview_rows::wide {
int SourcesAvx2(const PreviewMap&, int, int, int, std::int32_t*) { return 0; }
}  // namespace preview_rows::wide
#endif
