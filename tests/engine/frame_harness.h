#pragma once
// A frame renderer with its settings, planes and pool, for engine tests.
#include <cstdint>
#include <memory>

#include "engine/frame_renderer.h"
#include "engine/pixel_buffers.h"

struct FrameHarness {
  FractalLocation location;
  RenderSettings settings;
  TextureSettings texture;
  WorkerPool pool;
  RenderHost host;
  PixelBuffers planes;
  std::unique_ptr<FrameRenderer> renderer;

  FrameHarness(int width, int height, int threads, int bands = 2,
               double referenceHeight = kPreviewReferenceHeight) {
    pool.SetCount(threads);
    pool.Start();
    planes.Resize(width, height);
    renderer = std::make_unique<FrameRenderer>(location, referenceHeight, settings, texture, pool,
                                               host, bands);
    renderer->SetPlanes(&planes);
    renderer->SetUnlimitedSlices(true);
  }
  ~FrameHarness() {
    renderer.reset();
    pool.StopAll();
  }

  // Starts a frame and ticks until it completes; returns the tick count.
  int RenderFrame(int maxTicks = 100000) {
    renderer->StartFrame();
    int ticks = 0;
    while (renderer->FrameActive() && ticks < maxTicks) {
      renderer->RenderTick();
      ++ticks;
    }
    return ticks;
  }

  // The renderer's view, its evaluator brought up to date first.
  FrameView View() const {
    renderer->SyncEvaluator();
    return renderer->CurrentView();
  }
  ShadeStatistics& Statistics() { return renderer->Shading().statistics; }
};
