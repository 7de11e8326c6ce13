#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/antialias_plan.h"
#include "engine/band_job.h"
#include "engine/deep_reference.h"
#include "engine/escape_evaluator.h"
#include "engine/fractal_location.h"
#include "engine/frame_view.h"
#include "engine/pan_view.h"
#include "engine/pixel_buffers.h"
#include "engine/point_batch.h"
#include "engine/render_host.h"
#include "engine/render_idle_signal.h"
#include "engine/render_slice.h"
#include "engine/render_settings.h"
#include "engine/surface_shading.h"
#include "engine/texture_settings.h"
#include "engine/worker_pool.h"

// Turns the current location into the pixel planes, progressively and in
// short time slices. The image is cut into horizontal bands; each band walks
// an 8-pixel grid, a 4-pixel grid, every pixel and finally an antialiasing
// pass; bands run in parallel on the pool and a band that finishes early takes
// over half of the largest unfinished one.
//
// Everything except RenderBand runs on the one thread that drives the frame
// (the thread calling RenderTick); the location, the settings and the planes
// change only between slices. RenderBand runs on pool workers while that
// thread is blocked in RunJobs.
class FrameRenderer {
 public:
  // Clock in the units asked for (ElapsedTime's signature).
  using Clock = std::int64_t (*)(double unitsPerSecond);
  static constexpr int kMaxBands = 32;
  static constexpr int kDefaultSliceMs = RenderSlice::kDefaultMs;
  // Period of the progressive refresh timer while a frame is incomplete.
  static constexpr int kRefreshTimerMs = 100;

  // bandCount is clamped to 2..32. The references must outlive the renderer.
  FrameRenderer(FractalLocation& location, double referenceHeight, const RenderSettings& settings,
                const TextureSettings& texture, WorkerPool& pool, RenderHost& host, int bandCount);
  // The pixels the location's Zoom spans (the window sets it when it is created).
  void SetReferenceHeight(double referenceHeight) { referenceHeight_ = referenceHeight; }
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // The planes to fill (owned by the window side); null when there are none.
  void SetPlanes(PixelBuffers* planes) { planes_ = planes; }
  PixelBuffers* Planes() const { return planes_; }

  // Stops rendering and plans a new frame.
  void ResetFrame();
  // What the window side does to start a frame: ResetFrame, then ask for the
  // limit check and activate the frame.
  void StartFrame();
  // One time slice of every unfinished band, then the picture updates. The
  // caller chooses the slice (saver/app's ChooseRenderSlice).
  void RenderTick(RenderSlice slice = {});
  // The pool job of one band: argument is the renderer, job a BandJob.
  static void RenderBandJob(void* renderer, void* job);
  // One slice of one band on the calling thread, as a tick of that band alone.
  void RenderBand(BandJob& job);
  // Gives a finished band half of the largest unfinished band in its pass;
  // without one it waits for the others to end the pass.
  void RebalanceBand(BandJob& job);
  // Percentage of the antialiasing pass done.
  double FrameProgress() const;

  // Iteration-limit adaptation and panning on this renderer's frame.
  bool SampleCountRange(int& lowest, int& highest);
  int ChooseLimit(int lowest, int range, double zoom);
  void RetirePixels(int oldLimit, int newLimit);
  void PanView(int dx, int dy, bool shiftPlanes);

  // The frame-level values other parts read or set.
  bool FrameActive() const { return frameActive_; }
  void SetFrameActive(bool active) { frameActive_ = active; }
  int LowestState() const { return lowestState_; }
  // The picture counts as refining again (its cells were retired).
  void MarkRefining() { lowestState_ = 0; }
  int BlockSize() const { return blockSize_; }
  void SetBlockSize(int size) { blockSize_ = size; }
  GridOrigin Origin() const { return origin_; }
  bool LimitCheckPending() const { return limitCheckPending_; }
  void SetLimitCheckPending(bool pending) { limitCheckPending_ = pending; }
  bool FirstDisplayPending() const { return firstDisplayPending_; }
  std::int64_t RestartAt() const { return restartAt_; }
  void SetRestartAt(std::int64_t ms) { restartAt_ = ms; }
  bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

  int BandCount() const { return bandCount_; }
  const BandJob& Band(int k) const { return jobs_[k]; }
  BandJob& MutableBand(int k) { return jobs_[k]; }

  // The renderer's evaluation context; it shades through Shading().
  const EscapeEvaluator& Evaluator() const { return evaluator_; }
  SurfaceShading& Shading() { return shading_; }
  // The view the next slice renders (location, steps, planes).
  FrameView CurrentView() const;
  // Brings the evaluator up to date with the location and the texture
  // settings (Julia constant, shade constants). RenderTick does this before
  // every slice; call it after changing them when evaluating outside a tick.
  void SyncEvaluator();

  // Marks every cell not computed, on the pool; between slices only.
  void ClearPlanes();

  // A frame whose limit moves at the limit check starts again from the new
  // limit, at most `restarts` times, instead of keeping its cells (0, the
  // saver's way). Only the first coarse grid is drawn again, and the picture
  // is the one a frame started from that limit draws: keeping the cells
  // cannot give it, since the light normaliser taken at the check counts
  // the light of points that are inside under the new limit, and the relief
  // of points beside them.
  void SetLimitRestarts(int restarts) { limitRestarts_ = restarts; }
  // The limit the running frame started from, after any such restart.
  int FrameStartLimit() const { return frameStartLimit_; }

  // A view deeper than double: the location is then the local frame around
  // the reference's centre (deep_reference.h), and the points of the
  // Mandelbrot form of z^2 + c are perturbed. Null: the plain kernels. Set
  // between slices; the reference must outlive its use, and cover the limit
  // (DeepReference::Covers) before every tick.
  void SetDeepReference(const DeepReference* deep) {
    deep_ = deep;
    SyncEvaluator();
  }
  const DeepReference* DeepView() const { return deep_; }

  // Tests and tools: a replacement clock, or slices without a time limit.
  void SetClock(Clock clock) { clock_ = clock; }
  void SetUnlimitedSlices(bool unlimited) { unlimitedSlices_ = unlimited; }

 private:
  // One band's slice within a tick; the tick has cleared the stop flag.
  void WalkBand(BandJob& job);
  struct BandScratch;
  struct BandWalk;
  struct Evaluated {
    int count;
    float frac;
    float shade;
  };
  BandScratch& ScratchFor(const BandJob& job);
  bool AllGridsAtMost(int step) const;
  void StartNextPassWhenAllFinished();
  void StartNextPass(BandJob& job);
  void SettleInterior();
  // Copies the iteration plane for the antialiasing pass on the pool.
  void TakeAntialiasPlan();
  // Every cell not computed again and the frame planned anew at the limit.
  void RestartAtLimit();

  // The steps of one band's walk.
  bool AnchorsAreExact() const;
  void RefineCells(BandWalk& walk, int units);
  void SpreadAnchor(BandWalk& walk, std::uint32_t before, std::uint32_t stored, float frac,
                    float shade);
  void AntialiasCells(BandWalk& walk, int units);
  void LookAhead(BandWalk& walk, int from, int cells);
  Evaluated EvaluateCurrent(BandWalk& walk, int units);
  void LookAheadSamples(BandWalk& walk, int from, int cells);

  FractalLocation& location_;
  double referenceHeight_;
  const RenderSettings& settings_;
  const TextureSettings& texture_;
  WorkerPool& pool_;
  RenderHost& host_;
  SurfaceShading shading_;
  EscapeEvaluator evaluator_;
  PixelBuffers* planes_ = nullptr;
  const DeepReference* deep_ = nullptr;

  int bandCount_;
  std::array<BandJob, kMaxBands> jobs_{};
  std::vector<BandScratch> scratch_;
  AntialiasPlan antialiasPlan_;
  std::vector<std::uint8_t> retire_;  // RetirePixels' notes, a byte per cell

  bool frameActive_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> bandsRunning_{0};  // bands of the current tick not yet returned
  RenderIdleSignal idle_;
  int blockSize_ = 8;
  GridOrigin origin_;
  int lowestState_ = 0;
  bool firstDisplayPending_ = false;
  bool limitCheckPending_ = false;
  std::int64_t restartAt_ = 0;
  int lastLowest_ = 1;
  int limitRestarts_ = 0;
  int restartsLeft_ = 0;
  int frameStartLimit_ = 0;
  int batchCells_ = RenderSlice::kDefaultBatchCells;  // of the running tick

  Clock clock_;
  bool unlimitedSlices_ = false;
};
