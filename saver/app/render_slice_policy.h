#pragma once
#include "engine/render_slice.h"

// The renderer's time slice for what the program is doing. sliceMs is the
// idle step's choice (1 ms during a zoom, 10 ms during a dissolve, 5 ms while
// the slideshow runs, 0 for the default 30 ms). A mouse drag of the
// interactive view overrides it: 2 ms, or 20 ms while the drag pans the
// picture. While the slideshow runs, bands look at the clock every 40 cells
// instead of every 240, so a zoom step is never held up by a long batch.
struct RenderActivity {
  int sliceMs = 0;
  bool slideshowRunning = false;
  bool dragging = false;
  bool panning = false;  // the pan drag itself
};

RenderSlice ChooseRenderSlice(const RenderActivity& activity);
