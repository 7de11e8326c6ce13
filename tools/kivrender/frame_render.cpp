#include "frame_render.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "colour/blend_table.h"
#include "colour/colourizer.h"
#include "colour/display_state.h"
#include "colour/job_runner.h"
#include "colour/refinement_pass.h"
#include "colour/worker_pool_runner.h"
#include "deep_render.h"
#include "engine/deep_local_frame.h"
#include "engine/frame_renderer.h"
#include "engine/kernel_mode.h"
#include "engine/render_host.h"
#include "engine/worker_pool.h"
#include "frame_progress.h"
#include "scene_palette.h"

namespace {

// A headless host: nothing to repaint, colouring happens once at the end. It
// notes when the first coarse picture would have been shown.
class ToolRenderHost final : public RenderHost {
 public:
  explicit ToolRenderHost(std::function<double()> seconds) : seconds_(std::move(seconds)) {}
  void ColourProgressive() override {
    if (firstPictureMs_ < 0.0) firstPictureMs_ = seconds_() * 1000.0;
  }
  double FirstPictureMs() const { return firstPictureMs_; }

 private:
  std::function<double()> seconds_;
  double firstPictureMs_ = -1.0;
};

}  // namespace

void ColourForExport(Scene& scene, const PixelBuffers& planes, int threads, JobRunner& runner,
                     FrameStorage& storage, FramePicture& out) {
  const Settings& s = scene.settings;
  const ColourSettings colour = ColourSettingsOf(s);
  DisplayState display;
  display.planes = &planes;
  display.palette = &scene.settings.palette;
  display.colour = &colour;
  display.render = &s.render;
  display.texture = &s.texture;
  display.limit = s.location.Limit;
  BuildBlendTable(display.blendTable, colour.BlackBlending);
  scene.settings.palette.SetBackground(colour.Background);
  // The palette is built on the frame's threads too, while the rest waits.
  scene.settings.palette.buildRunner = &runner;
  display.frameImage.pixels = std::move(storage.spare);
  display.frameImage.Resize(planes.width, planes.height, runner);

  // The final colouring of a finished frame measures the count range. The
  // band-distance refinement starts from that colouring; without it, the
  // fine pass below measures the same range over the same rows and
  // overwrites every pixel, so the normal colouring is left out.
  if (s.render.Smoothing != 0) ColourFinalPicture(display, false);

  // The band-distance refinement runs after a finished frame when Smoothing
  // is on; the saved picture is then the refined one.
  if (s.render.Smoothing != 0) {
    display.renderPool = &runner;
    display.renderJobs = threads;
    display.refinedImage.Resize(planes.width, planes.height);
    std::int64_t now = 0;
    while (RefineTick(display, now)) now += 1000;
  }

  // Then, as the saver does for a picture it saves, all rows again on the
  // fine path, without measuring the range anew: in strips on every thread,
  // with the same pixels as the saver's one pass over all rows.
  display.fineColouring = 1;
  {
    std::lock_guard<std::mutex> hold(display.frameImage.lock);
    ColourFineRowsInStrips(display, display.frameImage, runner, storage.fineScratch);
  }
  scene.settings.palette.buildRunner = nullptr;
  out.width = display.frameImage.width;
  out.height = display.frameImage.height;
  out.stride = display.frameImage.stride;
  // The picture is handed over, not copied: a copy of a large frame costs
  // its page faults again.
  out.pixels = std::move(display.frameImage.pixels);
}

namespace {

// Planes of the frame's size from the last frame are marked not computed
// again in spans on every thread; others are allocated afresh.
void PreparePlanes(PixelBuffers& planes, PictureSize size, int threads, JobRunner& runner) {
  if (planes.width != size.width || planes.height != size.height) {
    planes.Resize(size.width, size.height);
    return;
  }
  struct Spans {
    PixelBuffers* planes;
    int jobs;
  } spans{&planes, threads};
  runner.RunJobs(
      [](void* context, int job) {
        const Spans& s = *static_cast<const Spans*>(context);
        const std::size_t held = s.planes->CellsHeld();
        const auto at = [&s, held](int k) { return held * static_cast<std::size_t>(k) / s.jobs; };
        s.planes->ResetCells(at(job), at(job + 1));
      },
      &spans, threads);
}

int ThreadsFor(const FrameRequest& request) {
  if (request.threads > 0) return std::min(request.threads, WorkerPool::kMaxWorkers);
  const unsigned hw = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(hw), 1, WorkerPool::kMaxWorkers);
}

}  // namespace

FrameResult RenderFrame(Scene& scene, const FrameRequest& request, const ProgressReport& progress,
                        FrameStorage* storage) {
  FrameResult result;
  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };

  SetKernelMode(request.scalar ? KernelMode::Scalar : KernelMode::Auto);
  const int threads = ThreadsFor(request);
  WorkerPool pool;
  pool.SetCount(threads);
  pool.Start();
  ToolRenderHost host(seconds);
  FrameStorage ownStorage;
  FrameStorage& store = storage != nullptr ? *storage : ownStorage;
  PixelBuffers& planes = store.planes;
  // The pool's workers also reset the planes and colour the picture: threads
  // started afresh for those steps could wait for a processor behind the
  // ones that are still winding down.
  WorkerPoolRunner runner(pool);
  PreparePlanes(planes, request.size, threads, runner);
  bool stopped = false;
  Settings& s = scene.settings;
  // A deep view is walked in its local frame, every point perturbed about a
  // reference made here, before the walk, and again should the limit check
  // raise the limit past what its orbit covers.
  const bool deep = DrawsDeep(s);
  DeepReference reference;
  FractalLocation local;
  if (deep) {
    if (!MakeFrameReference(s, request, s.location.Limit, reference, request.deepFigures)) {
      pool.StopAll();
      return result;
    }
    local = DeepLocalFrame(s.location, DeepScaleOf(s.deep).zoom, request.size.width, request.size.height,
                           request.referenceHeight);
  }
  FractalLocation& walked = deep ? local : s.location;
  const auto walkStart = std::chrono::steady_clock::now();
  {
    FrameRenderer renderer(walked, request.referenceHeight, s.render, s.texture, pool, host,
                           std::max(2, threads));
    renderer.SetPlanes(&planes);
    renderer.SetLimitRestarts(2);
    if (deep) renderer.SetDeepReference(&reference);
    // Short slices, as the saver renders: between two ticks a band that has
    // ended its share of a pass takes over half of the largest share still
    // being walked, so every thread stays busy to the end of each pass. The
    // picture does not depend on how the rows are shared out.
    renderer.StartFrame();
    double reportedAt = -1.0;
    while (renderer.FrameActive()) {
      if (request.stop != nullptr && request.stop()) {
        stopped = true;
        break;
      }
      if (deep && !reference.Covers(walked.Limit)) {
        // The limit check moved the limit between ticks; no point has been
        // iterated at the new limit yet.
        if (!MakeFrameReference(s, request, walked.Limit, reference, request.deepFigures)) {
          stopped = true;
          break;
        }
        renderer.SetDeepReference(&reference);
      }
      renderer.RenderTick();
      if (progress && seconds() - reportedAt >= 0.1) {
        reportedAt = seconds();
        ProgressSnapshot now = SnapshotOf(renderer, s.render.AntialiasOn, reportedAt);
        now.passFraction = ShareWalked(planes, now, 4);
        progress(now);
      }
    }
    if (progress && !stopped) progress(SnapshotOf(renderer, s.render.AntialiasOn, seconds()));
    result.startLimit = renderer.FrameStartLimit();
  }
  const double walkMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - walkStart)
          .count();
  if (deep) FileClampedView(s, request, walked.Limit);
  result.firstPictureMs = host.FirstPictureMs();
  if (!stopped) ColourForExport(scene, planes, threads, runner, store, result.picture);
  pool.StopAll();
  if (deep && request.deepFigures != nullptr) {
    request.deepFigures->pixelsMs = walkMs;
    request.deepFigures->totalMs = seconds() * 1000.0;
  }
  return result;
}

FrameResult RenderAsFiled(Scene& scene, const FrameRequest& request, const ProgressReport& progress,
                          FrameStorage& storage) {
  const Scene start = scene;
  FrameResult frame = RenderFrame(scene, request, progress, &storage);
  int renders = 1;
  for (int again = 0;
       again < 2 && (request.stop == nullptr || !request.stop()) &&
       scene.settings.location.Limit != frame.startLimit && scene.settings.location.Limit != 0;
       ++again) {
    Scene next = start;
    next.settings.location.Limit = scene.settings.location.Limit;
    storage.GiveBack(frame.picture);
    frame = RenderFrame(next, request, progress, &storage);
    ++renders;
    scene = std::move(next);
  }
  frame.renders = renders;
  return frame;
}
