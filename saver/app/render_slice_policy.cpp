/*
 * Picks the render slice by letting later rules overwrite earlier ones: the default, a positive
 * sliceMs, then a drag; the batch size is chosen independently.
 */
#include "app/render_slice_policy.h"

namespace {

constexpr int kDragSliceMs = 2;
constexpr int kPanSliceMs = 20;
constexpr int kSlideshowBatchCells = 40;

}  // namespace

RenderSlice ChooseRenderSlice(const RenderActivity& activity) {
  RenderSlice slice;
  if (activity.sliceMs > 0) slice.ms = activity.sliceMs;
  if (activity.dragging) slice.ms = activity.panning ? kPanSliceMs : kDragSliceMs;
  if (activity.slideshowRunning) slice.batchCells = kSlideshowBatchCells;
  return slice;
}
