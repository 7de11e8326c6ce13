/*
 * Plays zoom animations over a scene and times them. The constructor starts two worker pools and
 * ties a renderer and a display record to the same planes and settings. RenderStill computes one
 * view to its end, while PlayZoom repeats IdleStep, handing it the player itself, until both the
 * animation and the new frame are done. Each animation frame adds its colouring time to
 * composeMs_, from which PlayZoom takes the median, 95th percentile and maximum. playing_ is set
 * only while PlayZoom runs; at other times the animation queries answer false.
 */
#include "tour_animate.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "app/render_slice_policy.h"
#include "app/slideshow.h"
#include "colour/blend_table.h"
#include "colour/colourizer.h"
#include "engine/worker_thread.h"
#include "interrupt.h"

namespace {

// Picks the nearest rank without interpolating. For ten values, q 0.5 gives index 5, the upper of
// the two middle ones, and q 0.95 gives int(9.05) = 9, the largest. The vector is passed by value
// so that sorting leaves the caller's order alone.
double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t i =
      std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

ZoomPlayer::ZoomPlayer(Scene& scene, int width, int height, double referenceHeight, int threads)
    : scene_(scene), origin_(std::chrono::steady_clock::now()) {
  // The Linux saver's set-up: a render worker per processor, half as many
  // colouring workers, the bands at least two.
  const int processors = threads > 0 ? threads : AffinityProcessorCount();
  // With threads at 1 there are still two render jobs, and the colouring pool keeps the count it
  // was built with, because SetCount is skipped below.
  const int workers = std::clamp(processors, 2, WorkerPool::kMaxWorkers);
  if (threads > 0) renderPool_.SetCount(threads);
  if (processors > 1) colourPool_.SetCount(workers / 2);
  colourPool_.Start();
  renderPool_.Start();
  renderRunner_ = std::make_unique<WorkerPoolRunner>(renderPool_);
  colourRunner_ = std::make_unique<WorkerPoolRunner>(colourPool_);
  Settings& s = scene_.settings;
  BuildBlendTable(display_.blendTable, s.colour.BlackBlending);
  renderer_ = std::make_unique<FrameRenderer>(s.location, referenceHeight, s.render, s.texture,
                                              renderPool_, *this, workers);
  renderer_->SetPlanes(&planes_);
  planes_.Resize(width, height);
  // The display keeps plain pointers to the planes, the scene's settings and the pool runners, so
  // these must stay in place for as long as it is used.
  display_.planes = &planes_;
  display_.palette = &s.palette;
  display_.colour = &s.colour;
  display_.render = &s.render;
  display_.texture = &s.texture;
  display_.colourPool = colourRunner_.get();
  display_.stripCount = processors;
  display_.renderPool = renderRunner_.get();
  display_.renderJobs = workers;
  display_.animationPool = renderRunner_.get();
  display_.frameImage.Resize(width, height);
  display_.cachedImage.Resize(width, height);
  display_.refinedImage.Resize(width, height);
}

ZoomPlayer::~ZoomPlayer() {
  // The workers are stopped before the members are destroyed, since their jobs use the planes and
  // images held here.
  colourPool_.StopAll();
  renderPool_.StopAll();
}

std::int64_t ZoomPlayer::LiveNowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               origin_)
      .count();
}

// Brings the display's copied state up to date. The colouring methods below call it first, because
// the limit and the animation state can change between frames.
void ZoomPlayer::Sync() {
  display_.limit = scene_.settings.location.Limit;
  display_.slideshowState = 1;
  display_.zoomTransition = ZoomAnimationRunning();
  display_.userInteracting = false;
}

void ZoomPlayer::RenderStill() {
  // Every held cell is cleared first, so no value of an earlier view is taken for a result of this
  // one. An interrupt ends the loop with the frame unfinished.
  planes_.ResetCells(0, planes_.CellsHeld());
  renderer_->SyncEvaluator();
  renderer_->StartFrame();
  while (renderer_->FrameActive() && !Interrupted()) {
    renderer_->RenderTick(ChooseRenderSlice({kSlideshowSliceMs, true, false, false}));
  }
}

ZoomPlayed ZoomPlayer::PlayZoom(Slideshow& slideshow) {
  playing_ = &slideshow;
  composeMs_.clear();
  // Stays -1 in the result when no frame count arrives through DebugLine.
  didFrames_ = -1;
  IdleTimes times;
  std::int64_t lastRefresh = LiveNowMs();
  ZoomPlayed played;
  bool completeSeen = false;
  while (!Interrupted()) {
    IdleStep(*this, times);
    const std::int64_t now = LiveNowMs();
    // Completion is noted once, at the first idle step that finds the frame complete, and is
    // measured from StartNewFrame. It may come while the animation is still running.
    if (!completeSeen && FrameComplete()) {
      completeSeen = true;
      played.completeMs = static_cast<double>(now - frameStartMs_);
    }
    if (!ZoomAnimationRunning()) {
      // A complete frame is not enough to stop: the dissolve has to run out as well.
      if (completeSeen && !display_.dissolveOn) break;
      // The progressive refresh (timer 1) recolours an unfinished frame on
      // every second tick once the animation is over.
      if (!completeSeen && now - lastRefresh >= 2 * FrameRenderer::kRefreshTimerMs) {
        lastRefresh = now;
        RecolourAndPaint();
      }
    }
  }
  playing_ = nullptr;
  played.framesDrawn = didFrames_;
  played.totalFrames = didTotal_;
  played.composeMedianMs = Percentile(composeMs_, 0.5);
  played.composeP95Ms = Percentile(composeMs_, 0.95);
  played.composeMaxMs = Percentile(composeMs_, 1.0);
  return played;
}

void ZoomPlayer::BeginAnimationFrames() {
  CacheImage(display_, true, nullptr);
  display_.dissolveOn = false;
  DrawAnimationFrame(AnimationPose{});
  composeMs_.clear();  // the first frame is drawn before the clock starts
}

void ZoomPlayer::DrawAnimationFrame(const AnimationPose& pose) {
  ColourRequest request;
  request.angle = pose.turn;
  request.scale = pose.scale;
  request.zoomX = pose.centreX;
  request.zoomY = pose.centreY;
  request.animationFrame = true;
  const auto start = std::chrono::steady_clock::now();
  Sync();
  ColourFrame(display_, display_.frameImage, request, true);
  composeMs_.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

void ZoomPlayer::EndAnimationFrames() { CacheImage(display_, false, &display_.frameImage); }

void ZoomPlayer::StartNewFrame() {
  // A new view: nothing of the old planes stands for it.
  planes_.ResetCells(0, planes_.CellsHeld());
  renderer_->SyncEvaluator();
  renderer_->StartFrame();
  // The clock behind completeMs starts after the planes are cleared, so that work is not counted.
  frameStartMs_ = LiveNowMs();
}

void ZoomPlayer::DebugLine(std::string_view line) {
  int n = 0;
  int total = 0;
  // A line such as "Did 57 of 60 frames" sets 57 and 60; one that does not yield both numbers
  // changes nothing. The copy into a string supplies the terminating zero that sscanf needs and a
  // string_view does not promise.
  if (std::sscanf(std::string(line).c_str(), "Did %d of %d frames", &n, &total) == 2) {
    didFrames_ = n;
    didTotal_ = total;
  }
}

void ZoomPlayer::ProgressiveColouringRestarts() { RestartProgressiveColouring(display_); }

void ZoomPlayer::ColourProgressive() {
  // While the animation runs, the picture comes from DrawAnimationFrame, so progressive and final
  // colouring both step aside.
  if (ZoomAnimationRunning()) return;
  Sync();
  ColourProgressivePicture(display_);
}

void ZoomPlayer::ColourFinal(bool smoothing) {
  if (ZoomAnimationRunning()) return;
  Sync();
  ColourFinalPicture(display_, smoothing);
}

bool ZoomPlayer::ZoomAnimationStep() {
  return playing_ != nullptr && playing_->ZoomAnimationStep();
}

bool ZoomPlayer::ZoomAnimationRunning() {
  return playing_ != nullptr && playing_->ZoomAnimationRunning();
}

void ZoomPlayer::RenderTick(int sliceMs) {
  renderer_->RenderTick(ChooseRenderSlice({sliceMs, true, false, false}));
}

void ZoomPlayer::RecolourAndPaint() {
  Sync();
  ColourFrame(display_, display_.frameImage, ColourRequest{});
}

void PrintZoomLine(std::ostream& out, bool header, int step, const char* kind,
                   const ZoomPlayed& z) {
  char line[200];
  if (header) {
    out << "step  kind       frames    compose median  p95      max      complete\n";
  }
  std::snprintf(line, sizeof line, "%-4d  %-9s  %3d/%-3d   %7.2f ms   %7.2f  %7.2f  %8.0f ms\n",
                step, kind, z.framesDrawn, z.totalFrames, z.composeMedianMs, z.composeP95Ms,
                z.composeMaxMs, z.completeMs);
  // Flushed per row, so each step shows as soon as it has been measured.
  out << line << std::flush;
}
