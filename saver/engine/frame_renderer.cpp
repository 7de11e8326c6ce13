#include "engine/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "base/elapsed_time.h"
#include "engine/interior_fill.h"
#include "engine/band_walk.h"
#include "engine/limit_adaptation.h"
#include "engine/point_evaluation.h"
#include "engine/settle_interior.h"
#include "engine/supersample.h"

namespace {

// Runs body(k, first, last) on the pool for each of `shares` equal shares of
// the rows 0 .. height - 1 (at most FrameRenderer::kMaxBands shares).
template <class Body>
void ForEachRowShare(WorkerPool& pool, int height, int shares, const Body& body) {
  struct Share {
    const Body* body;
    int k, first, last;
  };
  Share list[FrameRenderer::kMaxBands];
  void* jobs[FrameRenderer::kMaxBands] = {};
  for (int k = 0; k < shares; ++k) {
    list[k] = {&body, k, height * k / shares, height * (k + 1) / shares - 1};
    jobs[k] = &list[k];
  }
  pool.RunJobs(
      [](void*, void* job) {
        const Share& s = *static_cast<Share*>(job);
        (*s.body)(s.k, s.first, s.last);
      },
      nullptr, shares, jobs);
}

// Bits 28-30 of an iteration cell: not computed (0xFF), an estimate (0x10,
// 0x20) or stale (0x40). Such cells are evaluated in every pass.
constexpr std::uint32_t kNeedsEvaluation = 0x70000000u;
inline bool NeedsKernel(std::uint32_t cell) { return (cell & kNeedsEvaluation) != 0; }

// The antialiasing pass looks at the clock after a quarter of the cells of
// the other passes: a cell there costs a whole grid of samples.
constexpr int kAntialiasBatchDivisor = 4;

// Anchors of coarse grids of this side or more are estimates of their block
// (0x20), like the cells they stand for.
constexpr int kCoarseAnchorSide = 4;

// Rows still ahead of a band in its walk direction (0 for a band without rows).
inline int BandRows(const BandJob& job) {
  return std::max(0, (job.dir > 0 ? job.yEnd - job.y : job.y - job.yEnd) + 1);
}

inline Complex2 Divided(Complex2 step, int n) { return {step.re / n, step.im / n}; }

inline std::uint32_t StoredCount(int count, int limit) {
  return count >= limit ? 0u : static_cast<std::uint32_t>(count);
}

}  // namespace

// Per-band buffers, reused from slice to slice.
//
// The walk visits cells one by one exactly as a plain loop would, but the
// kernel work for the cells ahead on the current row is done in batches. In
// the refining passes the cells that need evaluation are collected up to the
// end of the current batch of cells and evaluated together; each visit then
// takes its cell's result if the cell still needs it, and evaluates it alone
// otherwise (its state changed after the look-ahead). In the antialiasing pass
// the plan of a cell never changes, so the supersampled cells ahead are
// evaluated together, one batch per level. Results are those of EvaluatePoint
// and SupersamplePixel for that cell, so the planes are the same as with one
// evaluation per visit.
struct FrameRenderer::BandScratch {
  PointBatch ahead;         // kernel results for cells ahead on the row
  std::vector<int> aheadX;  // their columns, increasing
  int aheadNext = 0;
  PointBatch work;                 // interior boxes, single cells
  std::vector<std::size_t> edges;  // filled cells to evaluate when the pass ends
  // Antialiasing: the plan of the current row and the supersampled cells
  // ahead on it.
  int plannedRow = -1;
  std::vector<std::uint8_t> levels;
  std::vector<std::uint8_t> fires;
  PointBatch grids;
  std::vector<int> sampleX;
  std::vector<SupersampledPixel> samples;
  int sampleNext = 0;

  void Forget() {
    ahead.Clear();
    aheadX.clear();
    aheadNext = 0;
    plannedRow = -1;
    sampleX.clear();
    samples.clear();
    sampleNext = 0;
  }
};

// Where one RenderBand call stands in its band, and what stays fixed for the
// call.
struct FrameRenderer::BandWalk {
  const FrameView& view;
  PixelBuffers& planes;
  BandScratch& scratch;
  int W, H;
  int n;  // grid side: the block one visit stands for (1 = every cell)
  bool coarse;
  int gx, gy;
  int dir, yEnd;
  Complex2 colN, rowN;  // neighbour distances for shading at this grid
  int x, y;
  int interiorRun;
  bool finished = false;
  // Whether an anchor's result is already what the every-cell pass would
  // compute for its cell (FrameRenderer::AnchorsAreExact).
  bool exactAnchors = false;

  // To the next cell of the walk: along the row, then to the next row.
  void Advance() {
    x = NextColumn(x, n, coarse, gx);
    if (x < W) return;
    x = 0;
    interiorRun = 0;
    scratch.Forget();
    const NextRowResult next = NextRow(y, dir, n, coarse, gy, yEnd, H);
    y = next.y;
    finished = next.finished;
  }
};

FrameRenderer::FrameRenderer(FractalLocation& location, double referenceHeight,
                             const RenderSettings& settings, const TextureSettings& texture,
                             WorkerPool& pool, RenderHost& host, int bandCount)
    : location_(location),
      referenceHeight_(referenceHeight),
      settings_(settings),
      texture_(texture),
      pool_(pool),
      host_(host),
      bandCount_(std::clamp(bandCount, 2, kMaxBands)),
      scratch_(kMaxBands),
      clock_(&ElapsedTime) {
  evaluator_.shading = &shading_;
  SyncEvaluator();
  // Nothing is planned yet: every band counts as done until the first reset.
  for (BandJob& job : jobs_) job.state = kBandDone;
  // The clock's time base is fixed by its first reading, which must not
  // happen on a worker.
  ElapsedTime(1000.0);
}

FrameRenderer::~FrameRenderer() = default;

FrameRenderer::BandScratch& FrameRenderer::ScratchFor(const BandJob& job) {
  return scratch_[static_cast<std::size_t>(&job - jobs_.data())];
}

FrameView FrameRenderer::CurrentView() const {
  return MakeFrameView(planes_, evaluator_, location_, referenceHeight_, settings_, texture_);
}

void FrameRenderer::SyncEvaluator() {
  evaluator_.juliaRe = location_.xJulia;
  evaluator_.juliaIm = location_.yJulia;
  UpdateShadeContext(shading_.context, texture_, location_.Rotate, location_.Function);
  evaluator_.deep = deep_;
  ShadeContext& c = shading_.context;
  c.positionScale = 1.0f;
  if (deep_ != nullptr) {
    // The lights stand in the plane; the local frame's points are offsets
    // from the deep centre, so the lights move by the same amount, and the
    // offsets themselves are far below what a float beside them resolves.
    c.light1X = static_cast<float>(c.light1X - deep_->centreRe);
    c.light1Y = static_cast<float>(c.light1Y - deep_->centreIm);
    c.light2X = static_cast<float>(c.light2X - deep_->centreRe);
    c.light2Y = static_cast<float>(c.light2Y - deep_->centreIm);
    c.positionScale = 0.0f;
  }
}

bool FrameRenderer::AllGridsAtMost(int step) const {
  for (int k = 0; k < bandCount_; ++k) {
    if (jobs_[k].gridStep > step) return false;
  }
  return true;
}

void FrameRenderer::StartFrame() {
  // The limit adaptation never goes above the hard cap; neither does the
  // limit a frame starts with, whatever the view brought in.
  location_.Limit = std::min(location_.Limit, settings_.MaxIterations);
  frameStartLimit_ = location_.Limit;
  restartsLeft_ = limitRestarts_;
  ResetFrame();
  limitCheckPending_ = true;
  frameActive_ = true;
}

void FrameRenderer::ResetFrame() {
  stop_.store(true, std::memory_order_relaxed);
  idle_.Wait();

  const int firstGrid = host_.PanDragInProgress() ? 0 : blockSize_;
  for (int k = 0; k < bandCount_; ++k) {
    BandJob& job = jobs_[k];
    job.gridStep = firstGrid;
    job.interiorRun = 0;
    job.sliceMs = kDefaultSliceMs;
    job.finished = 0;
    job.state = kBandRefining;
    job.x = 0;
  }
  shading_.statistics.ResetFrame();
  antialiasPlan_.Forget();
  SyncEvaluator();  // the new frame's location and texture settings

  const int H = planes_ != nullptr ? planes_->height : 0;
  BandJob& first = jobs_[0];
  first.y = first.bandStart = 0;
  first.yEnd = first.bandEnd = H - 1;
  first.dir = first.bandDir = 1;
  // Split the largest band near its middle until there are bandCount bands:
  // rendering starts mid-picture and spreads out. The cuts lie on the
  // interior fill's lattice, which the coarse grids' rows also pass through;
  // a band too small to cut leaves the new band without rows.
  const int cutStep = std::lcm(std::max(blockSize_, 1), kInteriorBoxSide);
  for (int k = 1; k < bandCount_; ++k) {
    int chosen = 0;
    for (int i = 1; i < k; ++i) {
      if (BandRows(jobs_[i]) > BandRows(jobs_[chosen])) chosen = i;
    }
    BandJob& upper = jobs_[chosen];
    BandJob& lower = jobs_[k];
    const int lo = std::min(upper.y, upper.yEnd);
    const int hi = std::max(upper.y, upper.yEnd);
    const int cut = BandRows(upper) > 1 ? LatticeSplitRow(lo, hi, cutStep, origin_.gy) : -1;
    lower.dir = lower.bandDir = 1;
    if (cut < 0) {
      lower.y = lower.bandStart = H;  // past the picture: done at once in every pass
      lower.yEnd = lower.bandEnd = H - 1;
      continue;
    }
    upper.y = upper.bandStart = cut - 1;
    upper.yEnd = upper.bandEnd = lo;
    upper.dir = upper.bandDir = -1;
    lower.y = lower.bandStart = cut;
    lower.yEnd = lower.bandEnd = hi;
  }
  lowestState_ = kBandRefining;
  firstDisplayPending_ = true;
  host_.ProgressiveColouringRestarts();
}

void FrameRenderer::RenderTick(RenderSlice slice) {
  const int ms = slice.ms > 0 ? slice.ms : kDefaultSliceMs;
  for (int k = 0; k < bandCount_; ++k) jobs_[k].sliceMs = ms;
  batchCells_ = std::max(slice.batchCells, kAntialiasBatchDivisor);

  if (restartAt_ != 0 && clock_(1000.0) > restartAt_) {
    restartAt_ = 0;
    ResetFrame();
    frameActive_ = true;
  }

  bool allDone = true;
  for (int k = 0; k < bandCount_; ++k) allDone = allDone && jobs_[k].state == kBandDone;
  if (allDone) {
    frameActive_ = false;
    return;
  }

  SyncEvaluator();
  void* running[kMaxBands];
  int runningCount = 0;
  for (int k = 0; k < bandCount_; ++k) {
    const BandJob& job = jobs_[k];
    if ((job.state == kBandRefining || job.state == kBandAntialiasing) && !job.finished)
      running[runningCount++] = &jobs_[k];
  }
  idle_.Reset();
  if (runningCount == 1) {
    RenderBand(*static_cast<BandJob*>(running[0]));
  } else if (runningCount > 1) {
    stop_.store(false, std::memory_order_relaxed);
    bandsRunning_.store(runningCount, std::memory_order_relaxed);
    pool_.RunJobs(&FrameRenderer::RenderBandJob, this, runningCount, running);
  }
  for (int k = 0; k < bandCount_; ++k) {
    if (jobs_[k].finished) RebalanceBand(jobs_[k]);
  }
  // Still inside the slice: the pass change may settle and copy the planes.
  StartNextPassWhenAllFinished();
  idle_.Set();

  int lowest = kBandDone;
  for (int k = 0; k < bandCount_; ++k) lowest = std::min(lowest, jobs_[k].state);
  if (lowest >= kBandAntialiasing) host_.RefinementComplete();
  lowestState_ = lowest;

  const bool firstPassDone = AllGridsAtMost(blockSize_ / 2);
  if (limitCheckPending_ && firstPassDone) {
    int low = 0;
    int high = 0;
    if (SampleCountRange(low, high)) {
      if (high - low < 2) host_.DebugTrace("Blank Zoom\n");
      const int chosen = ChooseLimit(low, settings_.IterationRange, location_.Zoom);
      // A deep view's limit only rises: past double the counts of one
      // picture span far more than any iteration range (beside a minibrot
      // at 1e-100, from 25000 to 100000), and the lowered limit left it black.
      const int limit = deep_ != nullptr ? std::max(chosen, location_.Limit) : chosen;
      if (limit != location_.Limit && restartsLeft_ > 0) {
        --restartsLeft_;
        location_.Limit = limit;
        RestartAtLimit();  // the check comes again after the first grid
        if (!host_.PictureChangeInProgress()) host_.ArmRefreshTimer(kRefreshTimerMs);
        return;
      }
      if (limit != location_.Limit) {
        const int old = location_.Limit;
        location_.Limit = limit;
        RetirePixels(old, limit);
      }
      limitCheckPending_ = false;
    }
  }
  if (firstPassDone && firstDisplayPending_) {
    firstDisplayPending_ = false;
    host_.ColourProgressive();
    host_.RepaintNow();
  }

  if (lowest != kBandDone) {
    if (!host_.PictureChangeInProgress()) host_.ArmRefreshTimer(kRefreshTimerMs);
    return;
  }
  frameActive_ = false;
  host_.KillRefreshTimer();
  host_.ColourFinal(false);
  host_.RepaintNow();
  firstDisplayPending_ = false;
  if (settings_.Smoothing) {
    host_.ColourFinal(true);
    host_.RepaintNow();
  }
  host_.PictureUpdated();
}

void FrameRenderer::RenderBandJob(void* renderer, void* job) {
  FrameRenderer& self = *static_cast<FrameRenderer*>(renderer);
  BandJob& band = *static_cast<BandJob*>(job);
  self.WalkBand(band);
  // In timed slices, a band that has ended its share while others still walk
  // theirs ends the tick early: between ticks it takes over half of the
  // largest share left (RebalanceBand) instead of idling until the slice runs
  // out. Unlimited slices run each pass to its end in one tick.
  const int othersRunning = self.bandsRunning_.fetch_sub(1, std::memory_order_relaxed) - 1;
  if (band.finished && othersRunning > 0 && !self.unlimitedSlices_)
    self.stop_.store(true, std::memory_order_relaxed);
}

void FrameRenderer::RenderBand(BandJob& job) {
  stop_.store(false, std::memory_order_relaxed);
  WalkBand(job);
}

void FrameRenderer::WalkBand(BandJob& job) {
  if (!frameActive_ || planes_ == nullptr || planes_->Empty()) return;
  const FrameView view = CurrentView();
  if (job.finished) return;  // waits for the other bands to end the pass
  BandScratch& scratch = ScratchFor(job);
  scratch.Forget();

  const bool coarse = job.state == kBandRefining && job.gridStep > 0;
  const int n = coarse ? job.gridStep : 1;
  BandWalk walk{view,
                *planes_,
                scratch,
                planes_->width,
                planes_->height,
                n,
                coarse,
                origin_.gx,
                origin_.gy,
                job.dir,
                job.yEnd,
                Divided(view.steps.column, n),
                Divided(view.steps.row, n),
                job.x,
                job.y,
                job.interiorRun};
  walk.exactAnchors = AnchorsAreExact();
  // A coarse pass starts, or a band takes over half of another, on a row of
  // its own; the walk moves to the grid row whose block covers it.
  if (coarse && walk.x == 0) walk.y = FirstGridRow(walk.y, walk.dir, n, walk.gy);
  const bool pastImage = (walk.dir > 0 && walk.y >= walk.H) || (walk.dir < 0 && walk.y < 0);
  const bool pastBand =
      (walk.dir > 0 && walk.y > walk.yEnd) || (walk.dir < 0 && walk.y < walk.yEnd);

  if (!pastImage && !pastBand) {
    const bool antialiasing = job.state == kBandAntialiasing;
    int batchCells = batchCells_;
    if (antialiasing) batchCells /= kAntialiasBatchDivisor;
    const std::int64_t t0 = clock_(100000.0);
    const std::int64_t budget = static_cast<std::int64_t>(job.sliceMs) * 100;
    while (!walk.finished && !stop_.load(std::memory_order_relaxed)) {
      if (!unlimitedSlices_ && clock_(100000.0) > t0 + budget) {
        stop_.store(true, std::memory_order_relaxed);
        break;
      }
      if (antialiasing) {
        AntialiasCells(walk, batchCells);
      } else {
        RefineCells(walk, batchCells);
      }
    }
  }

  if ((walk.dir > 0 && walk.y > walk.yEnd) || (walk.dir < 0 && walk.y < walk.yEnd))
    job.finished = 1;
  job.x = walk.x;
  job.y = walk.y;
  job.interiorRun = walk.interiorRun;
}

// A coarse anchor's result depends on its grid only through the shade's
// neighbour samples, which lie a grid step away; without them it is the
// every-cell pass's result for that cell, once the limit is settled. Such
// anchors are stored as exact, so the later passes do not compute them
// again. Both inputs change only between ticks.
bool FrameRenderer::AnchorsAreExact() const {
  return !limitCheckPending_ && !shading_.context.needsNeighbours;
}

// Collects the cells from column `from` to the row's end (at most `cells` of
// them) that need the kernel in this pass, and evaluates them.
void FrameRenderer::LookAhead(BandWalk& walk, int from, int cells) {
  BandScratch& scratch = walk.scratch;
  const int limit = walk.view.limit;
  scratch.ahead.Clear();
  scratch.aheadX.clear();
  scratch.aheadNext = 0;
  const std::uint32_t* const row = walk.planes.iteration.data() + walk.planes.Index(0, walk.y);
  for (int cx = from; cx < walk.W && static_cast<int>(scratch.aheadX.size()) < cells;
       cx = NextColumn(cx, walk.n, walk.coarse, walk.gx)) {
    if (!NeedsKernel(LoadCell(row[cx]))) continue;
    scratch.aheadX.push_back(cx);
    scratch.ahead.Add(walk.view.Point(cx, walk.y));
  }
  scratch.ahead.Evaluate(walk.view, limit, walk.colN, walk.rowN);
}

// The kernel result of the walk's current cell, from the look-ahead batch.
// Inlined into the walks: returned from a call, the three values went out
// through the stack as two 4-byte stores read back as one 8-byte load, a
// load the processor cannot forward from the stores, at every cell.
[[gnu::always_inline]] inline FrameRenderer::Evaluated FrameRenderer::EvaluateCurrent(
    BandWalk& walk, int units) {
  BandScratch& scratch = walk.scratch;
  int& next = scratch.aheadNext;
  const int known = static_cast<int>(scratch.aheadX.size());
  while (next < known && scratch.aheadX[next] < walk.x) ++next;
  if (next >= known || scratch.aheadX[next] != walk.x) LookAhead(walk, walk.x, units);
  const Evaluated result{scratch.ahead.Count(next), scratch.ahead.Frac(next),
                         scratch.ahead.Shade(next)};
  ++next;
  return result;
}

// The coarse grids and the every-cell pass: evaluates the cells that need it
// until `units` have been evaluated, the stop flag is set or the band ends.
void FrameRenderer::RefineCells(BandWalk& walk, int units) {
  PixelBuffers& planes = walk.planes;
  const int limit = walk.view.limit;
  const bool fillInterior = walk.n == 1;
  while (units > 0 && !walk.finished) {
    if (stop_.load(std::memory_order_relaxed)) return;
    const int x = walk.x;
    const int y = walk.y;
    const std::size_t at = planes.Index(x, y);
    // A cell that is already known is read whole: its planes feed this
    // cell's own write and the coarse spread.
    const std::uint32_t cell = LoadCell(planes.iteration[at]);
    std::uint32_t stored = CellCount(cell);
    float frac = 0.0f;
    float shade = 0.0f;
    if (NeedsKernel(cell)) {
      const Evaluated fresh = EvaluateCurrent(walk, units);
      --units;
      stored = StoredCount(fresh.count, limit);
      frac = fresh.frac;
      shade = fresh.shade;
      const std::uint8_t state =
          walk.n >= kCoarseAnchorSide && !walk.exactAnchors ? kStateCoarseEstimate : kStateExact;
      StorePlanes(planes, at, PackCell(stored, state), frac, shade);
    } else {
      frac = LoadCell(planes.smoothing[at]);
      shade = LoadCell(planes.shading[at]);
    }
    walk.interiorRun = stored == 0 ? walk.interiorRun + 1 : 0;

    if (fillInterior && walk.interiorRun >= kInteriorBoxSide &&
        EndsInteriorBoxRow(x, y, walk.dir, walk.gx, walk.gy, walk.W, walk.H)) {
      FillInteriorBox(walk.view, walk.scratch.work, x - (kInteriorBoxSide - 1), y, walk.dir,
                      kInteriorBoxSide, walk.yEnd);
    }
    if (walk.coarse) SpreadAnchor(walk, cell, stored, frac, shade);
    walk.Advance();
  }
}

// Coarse passes: copies the anchor's values over its block (the anchor
// itself excluded), whatever the band direction. `before` is what the anchor
// cell held before this visit.
void FrameRenderer::SpreadAnchor(BandWalk& walk, std::uint32_t before, std::uint32_t stored,
                                 float frac, float shade) {
  PixelBuffers& planes = walk.planes;
  const int n = walk.n;
  const int xe = std::min(walk.x + n, walk.W);
  const int ye = std::min(walk.y + n, walk.H);
  // Small blocks replace only what is unknown or a coarser estimate. Large
  // ones also replace other values when the anchor's count has moved (the
  // view changed under them), unless the anchor was only stale.
  const bool small = n <= kCoarseAnchorSide;
  const bool overwriteOthers =
      stored != CellCount(before) && (CellState(before) & kStateStale) == 0;
  const std::uint32_t value = PackCell(stored, small ? kStateFineEstimate : kStateCoarseEstimate);
  // Through row pointers taken once: the atomic stores would otherwise have
  // the planes' storage looked up again at every cell.
  const int cols = xe - walk.x;
  for (int by = walk.y; by < ye; ++by) {
    const std::size_t rowAt = planes.Index(walk.x, by);
    std::uint32_t* const iteration = planes.iteration.data() + rowAt;
    float* const smoothing = planes.smoothing.data() + rowAt;
    float* const shading = planes.shading.data() + rowAt;
    for (int i = by == walk.y ? 1 : 0; i < cols; ++i) {
      const std::uint8_t s = CellState(LoadCell(iteration[i]));
      const bool take = small ? (s == kStateNotComputed || s == kStateCoarseEstimate)
                              : (s == kStateNotComputed || overwriteOthers);
      if (!take) continue;
      StoreCell(iteration[i], value);
      StoreCell(smoothing[i], frac);
      StoreCell(shading[i], shade);
    }
  }
}

// Supersamples the cells of the current row from column `from` on whose plan
// asks for it, at most `cells` of them, in one batch per level.
void FrameRenderer::LookAheadSamples(BandWalk& walk, int from, int cells) {
  BandScratch& scratch = walk.scratch;
  const FrameView& view = walk.view;
  scratch.sampleX.clear();
  scratch.sampleNext = 0;
  for (int cx = from; cx < walk.W && static_cast<int>(scratch.sampleX.size()) < cells; ++cx) {
    if (scratch.levels[static_cast<std::size_t>(cx)] > 0) scratch.sampleX.push_back(cx);
  }
  scratch.samples.assign(scratch.sampleX.size(), SupersampledPixel{});
  // One batch per level: the sub-sample steps belong to the level.
  std::uint32_t doneLevels[8] = {};  // levels 0..255 as bits
  for (std::size_t i = 0; i < scratch.sampleX.size(); ++i) {
    const int level = scratch.levels[static_cast<std::size_t>(scratch.sampleX[i])];
    if ((doneLevels[level / 32] >> (level % 32) & 1u) != 0) continue;
    doneLevels[level / 32] |= 1u << (level % 32);
    PointBatch& batch = scratch.grids;
    batch.Clear();
    for (std::size_t j = i; j < scratch.sampleX.size(); ++j) {
      const int cx = scratch.sampleX[j];
      if (scratch.levels[static_cast<std::size_t>(cx)] != level) continue;
      AddSupersampleGrid(batch, level, view.Point(cx, walk.y), view.steps.column, view.steps.row);
    }
    const SubSampleSteps sub = SupersampleSteps(level, view.steps.column, view.steps.row);
    batch.Evaluate(view, view.limit, sub.column, sub.row);
    int first = 0;
    const int per = level * level;
    for (std::size_t j = i; j < scratch.sampleX.size(); ++j) {
      if (scratch.levels[static_cast<std::size_t>(scratch.sampleX[j])] != level) continue;
      scratch.samples[j] = ReduceSupersample(view, batch, first, level);
      first += per;
    }
  }
}

// The antialiasing pass: carries out the plan of each cell (see
// antialias_plan.h) until `units` cells that were still to be checked have
// been done, the stop flag is set or the band ends. Each band writes only
// the cells it walks.
void FrameRenderer::AntialiasCells(BandWalk& walk, int units) {
  PixelBuffers& planes = walk.planes;
  BandScratch& scratch = walk.scratch;
  const int limit = walk.view.limit;
  const bool planned = settings_.AntialiasOn && antialiasPlan_.Covers(planes);
  const int uniformLevel = texture_.Texture ? UniformSupersampleLevel(settings_.AntialiasLevel) : 0;
  while (units > 0 && !walk.finished) {
    if (stop_.load(std::memory_order_relaxed)) return;
    const int x = walk.x;
    const int y = walk.y;
    if (planned && scratch.plannedRow != y) {
      antialiasPlan_.PlanRow(y, limit, settings_.AntialiasLevel, uniformLevel, scratch.levels,
                             scratch.fires);
      scratch.plannedRow = y;
      scratch.sampleX.clear();
      scratch.sampleNext = 0;
    }
    const std::size_t index = planes.Index(x, y);
    const std::uint32_t cell = LoadCell(planes.iteration[index]);
    const int level = planned ? scratch.levels[static_cast<std::size_t>(x)] : 0;
    if (level > 0) {
      int& next = scratch.sampleNext;
      const int known = static_cast<int>(scratch.sampleX.size());
      while (next < known && scratch.sampleX[next] < x) ++next;
      if (next >= known || scratch.sampleX[next] != x) LookAheadSamples(walk, x, units);
      const SupersampledPixel& p = scratch.samples[static_cast<std::size_t>(next++)];
      StoreResult(planes, x, y, PackCell(StoredCount(p.count, limit), kStateFinal), p.frac, p.shade,
                  p.coverage);
      --units;
    } else if (NeedsKernel(cell)) {
      // Changed under the pass (a limit or view change without a new frame):
      // evaluated as the every-cell pass would, and taken as checked.
      const Evaluated fresh = EvaluateCurrent(walk, units);
      StoreResult(planes, x, y, PackCell(StoredCount(fresh.count, limit), kStateChecked),
                  fresh.frac, fresh.shade);
      --units;
    } else if (CellState(cell) == kStateExact) {
      StoreCell(planes.iteration[index], PackCell(CellCount(cell), kStateChecked));
      --units;
    }
    walk.Advance();
  }
}

void FrameRenderer::RebalanceBand(BandJob& job) {
  if (!job.finished) return;
  BandJob* donor = nullptr;
  for (int k = 0; k < bandCount_; ++k) {
    BandJob& other = jobs_[k];
    if (&other == &job || other.finished || other.gridStep != job.gridStep ||
        other.state != job.state || std::abs(other.y - other.yEnd) < 2)
      continue;
    if (donor == nullptr || std::abs(other.y - other.yEnd) > std::abs(donor->y - donor->yEnd))
      donor = &other;
  }
  // Without a donor the band waits, finished, until every band has ended
  // the pass (StartNextPassWhenAllFinished).
  if (donor == nullptr) return;
  int mid = 0;
  if (donor->state == kBandRefining && donor->gridStep == 0) {
    // The every-cell pass fills interior squares: the donor keeps the
    // square it is in, and the cut lies on the squares' lattice.
    const int cut = donor->dir > 0
                        ? LatticeSplitRow(donor->y, donor->yEnd, kInteriorBoxSide, origin_.gy)
                        : LatticeSplitRow(donor->yEnd, donor->y, kInteriorBoxSide, origin_.gy);
    if (cut < 0) return;
    mid = donor->dir > 0 ? cut - 1 : cut;
  } else {
    mid = SplitRow(donor->y, donor->yEnd, donor->gridStep);
  }
  job.yEnd = donor->yEnd;
  job.dir = donor->dir;
  job.y = mid + job.dir;
  job.x = 0;
  job.interiorRun = 0;
  job.finished = 0;
  donor->yEnd = mid;
}

// Passes start together: no band begins a pass before every band has ended
// the one before. So the limit check after the first coarse grid sees that
// grid alone, and the antialiasing pass starts from finished planes.
void FrameRenderer::StartNextPassWhenAllFinished() {
  for (int k = 0; k < bandCount_; ++k) {
    const BandJob& job = jobs_[k];
    if (job.state != kBandDone && !job.finished) return;
  }
  bool everyCellPassEnds = false;
  for (int k = 0; k < bandCount_; ++k) {
    everyCellPassEnds =
        everyCellPassEnds || (jobs_[k].state == kBandRefining && jobs_[k].gridStep == 0);
  }
  if (everyCellPassEnds) SettleInterior();
  bool antialiasing = false;
  for (int k = 0; k < bandCount_; ++k) {
    BandJob& job = jobs_[k];
    if (job.state == kBandDone) continue;
    StartNextPass(job);
    antialiasing = antialiasing || job.state == kBandAntialiasing;
  }
  if (antialiasing && planes_ != nullptr && !planes_->Empty()) TakeAntialiasPlan();
}

// A frame-sized copy: on one thread it kept the other workers waiting.
void FrameRenderer::TakeAntialiasPlan() {
  antialiasPlan_.Prepare(*planes_);
  const int H = planes_->height;
  ForEachRowShare(pool_, H, std::min(bandCount_, H), [this](int, int first, int last) {
    antialiasPlan_.CopyRows(*planes_, first, last);
  });
}

// Settles the interior (settle_interior.h) on the pool, one share of rows
// per band.
void FrameRenderer::SettleInterior() {
  if (planes_ == nullptr || planes_->Empty()) return;
  const int H = planes_->height;
  const int shares = std::min(bandCount_, H);
  for (int k = 0; k < shares; ++k) scratch_[static_cast<std::size_t>(k)].edges.clear();
  ForEachRowShare(pool_, H, shares, [this](int k, int first, int last) {
    SettleInteriorRows(*planes_, first, last, scratch_[static_cast<std::size_t>(k)].edges);
  });
  // Rare: filled cells beside escaping ones, evaluated here in row order.
  std::vector<std::size_t>& all = scratch_[0].edges;
  for (int k = 1; k < shares; ++k) {
    const std::vector<std::size_t>& more = scratch_[static_cast<std::size_t>(k)].edges;
    all.insert(all.end(), more.begin(), more.end());
  }
  if (!all.empty()) RepairFilledEdges(CurrentView(), scratch_[0].work, all);
}

// The band's next pass on its own rows: the next coarse grid (halved while
// above 4, then every cell), the antialiasing pass when it is on, or done.
void FrameRenderer::StartNextPass(BandJob& job) {
  job.dir = job.bandDir;
  job.y = job.bandStart;
  job.yEnd = job.bandEnd;
  job.x = 0;
  job.interiorRun = 0;
  job.finished = 0;
  if (job.state == kBandRefining && job.gridStep > 0) {
    job.gridStep = job.gridStep > kCoarseAnchorSide ? job.gridStep / 2 : 0;
  } else if (job.state == kBandRefining && settings_.AntialiasOn) {
    job.state = kBandAntialiasing;
  } else {
    job.state = kBandDone;
  }
}

double FrameRenderer::FrameProgress() const {
  for (int k = 0; k < bandCount_; ++k) {
    if (jobs_[k].state == kBandRefining) return 0.0;
  }
  const int H = planes_ != nullptr ? planes_->height : 0;
  if (H <= 0) return 0.0;
  int remaining = 0;
  for (int k = 0; k < bandCount_; ++k) {
    const BandJob& job = jobs_[k];
    if (job.state != kBandAntialiasing) continue;
    remaining += std::max(0, job.bandDir > 0 ? job.bandEnd - job.y : job.y - job.bandEnd);
  }
  return static_cast<double>(H - remaining) * 100.0 / H;
}

bool FrameRenderer::SampleCountRange(int& lowest, int& highest) {
  SyncEvaluator();
  return ::SampleCountRange(CurrentView(), shading_.statistics, host_, lowest, highest);
}

int FrameRenderer::ChooseLimit(int lowest, int range, double zoom) {
  return ::ChooseLimit(lastLowest_, lowest, range, zoom, location_.Julia, settings_.MaxIterations);
}

// On the pool, one share of rows per band: on one thread it kept the other
// workers waiting at the start of every frame whose limit moved.
void FrameRenderer::RetirePixels(int oldLimit, int newLimit) {
  if (planes_ == nullptr || planes_->Empty() || oldLimit == newLimit) return;
  PixelBuffers& planes = *planes_;
  const int H = planes.height;
  const int shares = std::min(bandCount_, H);
  retire_.resize(static_cast<std::size_t>(planes.width) * static_cast<std::size_t>(H));
  ForEachRowShare(pool_, H, shares, [&](int, int first, int last) {
    DecideRetiredRows(planes, oldLimit, newLimit, retire_, first, last);
  });
  ForEachRowShare(pool_, H, shares, [&](int, int first, int last) {
    ResetRetiredRows(planes, retire_, first, last);
  });
}

// In shares on the pool: a frame's planes are tens of megabytes.
void FrameRenderer::ClearPlanes() {
  if (planes_ == nullptr || planes_->Empty()) return;
  PixelBuffers& planes = *planes_;
  const std::size_t held = planes.CellsHeld();
  const int shares = std::min(bandCount_, planes.height);
  ForEachRowShare(pool_, shares, shares, [&](int k, int, int) {
    const auto at = [&](int j) { return held * static_cast<std::size_t>(j) / shares; };
    planes.ResetCells(at(k), at(k + 1));
  });
}

// As a frame started from the new limit begins: fresh cells (in shares on
// the pool), the normaliser of a renderer that has lit nothing, every band
// at the first grid.
void FrameRenderer::RestartAtLimit() {
  ClearPlanes();
  shading_.statistics.SetLightNormaliser(1.0);
  frameStartLimit_ = location_.Limit;
  ResetFrame();
}

void FrameRenderer::PanView(int dx, int dy, bool shiftPlanes) {
  ::PanView(location_, referenceHeight_, planes_, dx, dy, shiftPlanes, blockSize_, origin_);
}
