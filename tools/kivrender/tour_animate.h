#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/idle_step.h"
#include "app/slideshow_geometry.h"
#include "colour/display_state.h"
#include "colour/worker_pool_runner.h"
#include "engine/frame_renderer.h"
#include "engine/pixel_buffers.h"
#include "engine/render_host.h"
#include "engine/worker_pool.h"
#include "scene.h"

class Slideshow;

// What one animated zoom of kivrender --tour N --animate measured.
struct ZoomPlayed {
  int framesDrawn = 0;
  int totalFrames = 0;
  double composeMedianMs = 0.0;
  double composeP95Ms = 0.0;
  double composeMaxMs = 0.0;
  double completeMs = 0.0;  // from the new frame's start until it is complete
};

// The saver's window for the tour's zooms, on the machine's clock: its own
// renderer, pools, planes and pictures set up as the Linux saver sets up its
// own, the animation frames composed by the colourizer's zoom preview from
// the frozen old picture while the new frame renders in the idle step's
// slices, the dissolve into the new picture after the last frame. The tour's
// virtual clock stops while a zoom plays.
class ZoomPlayer final : public RenderHost, public IdleHost {
 public:
  ZoomPlayer(Scene& scene, int width, int height, double referenceHeight, int threads);
  ~ZoomPlayer() override;

  // The current view rendered to completion, as the saver shows it before a
  // zoom (not timed).
  void RenderStill();
  // Plays the running zoom animation of `slideshow` to its end and renders
  // the new frame to completion.
  ZoomPlayed PlayZoom(Slideshow& slideshow);
  // Milliseconds on the machine's clock, from the player's creation.
  std::int64_t LiveNowMs() const;

  // The tour host hands these on while a player is attached.
  void BeginAnimationFrames();
  void DrawAnimationFrame(const AnimationPose& pose);
  void EndAnimationFrames();
  void StartNewFrame();
  void SyncEvaluator() { renderer_->SyncEvaluator(); }
  void DebugLine(std::string_view line);

  // RenderHost
  void ProgressiveColouringRestarts() override;
  void ColourProgressive() override;
  void ColourFinal(bool smoothing) override;

  // IdleHost
  bool ZoomAnimationStep() override;
  bool ZoomAnimationRunning() override;
  bool DissolveRunning() override { return display_.dissolveOn; }
  bool ScreenTextFading() override { return false; }
  bool PaletteFadeWaiting() override { return false; }
  bool SlideshowRunning() override { return true; }
  bool FrameComplete() override { return !renderer_->FrameActive(); }
  void RenderTick(int sliceMs) override;
  void GovernorPause() override {}
  bool RefinementStep() override { return false; }
  void QueueTick() override {}
  void RecolourAndPaint() override;
  std::int64_t NowMs() override { return LiveNowMs(); }

 private:
  void Sync();

  Scene& scene_;
  std::chrono::steady_clock::time_point origin_;
  WorkerPool renderPool_;
  WorkerPool colourPool_;
  std::unique_ptr<WorkerPoolRunner> renderRunner_;
  std::unique_ptr<WorkerPoolRunner> colourRunner_;
  PixelBuffers planes_;
  DisplayState display_;
  std::unique_ptr<FrameRenderer> renderer_;
  Slideshow* playing_ = nullptr;
  std::vector<double> composeMs_;
  std::int64_t frameStartMs_ = 0;
  int didFrames_ = -1;
  int didTotal_ = 0;
};

// Prints one line of the per-zoom table, after the header when asked.
void PrintZoomLine(std::ostream& out, bool header, int step, const char* kind, const ZoomPlayed& z);
