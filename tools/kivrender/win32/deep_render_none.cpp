#include "deep_render.h"

// The Windows build has no high-precision library: deep views are drawn at
// the deepest ordinary zoom.
bool DrawsDeep(const Settings& s) {
  return DeepRenderAvailable() && s.deep.Active() && s.location.Function == 0 && !s.location.Julia;
}

bool DeepRenderAvailable() { return false; }

bool MakeFrameReference(const Settings&, const FrameRequest&, int, DeepReference&, DeepFigures*) {
  return false;
}

void FileClampedView(Settings&, const FrameRequest&, int) {}

FrameResult RenderDeep(Scene& scene, const FrameRequest& request, const ProgressReport& progress,
                       FrameStorage& storage, DeepFigures*, bool) {
  return RenderAsFiled(scene, request, progress, storage);
}
