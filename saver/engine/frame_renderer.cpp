#include "engine/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/elapsed_time.h"
#include "engine/interior_fill.h"
#include "engine/limit_adaptation.h"
#include "engine/point_evaluation.h"
#include "engine/supersample.h"

namespace {

// Bits 28-30 of an iteration cell: not computed (0xFF), an estimate (0x10,
// 0x20) or stale (0x40). Such cells are evaluated in every pass.
constexpr std::uint32_t kNeedsEvaluation = 0x70000000u;

constexpr int kBatchCells = 240;
constexpr int kSlideshowBatchCells = 40;

inline Complex2 Divided(Complex2 step, int n) { return {step.re / n, step.im / n}; }

// The iterations a cell's point is expected to take, from what the cell
// holds (an estimate, an exact or a stale value); 0 when it holds nothing.
inline int ExpectedIterations(std::uint32_t cell, int limit) {
  if (CellState(cell) == kStateNotComputed) return 0;
  return CellCount(cell) == 0 ? limit : static_cast<int>(CellCount(cell));
}

}  // namespace

// Per-band buffers, reused from slice to slice.
//
// The walk visits cells one by one exactly as a plain loop would, but the
// kernel work for the cells ahead on the current row is done in one batch:
// the cells that need evaluation are collected up to the end of the current
// batch of cells and evaluated together; each visit then takes its cell's
// result if the cell still needs it, and evaluates it alone otherwise (its
// state changed after the look-ahead). Results are those of EvaluatePoint for
// that cell, so the planes are the same as with one evaluation per visit.
struct FrameRenderer::BandScratch {
  PointBatch ahead;         // kernel results for cells ahead on the row
  std::vector<int> aheadX;  // their columns, increasing
  int aheadNext = 0;
  PointBatch aheadSamples;  // uniform supersampling ahead (textured AA pass)
  std::vector<int> sampleX;
  std::vector<SupersampledPixel> samples;
  int sampleNext = 0;
  PointBatch work;  // interior boxes and edge supersampling

  void Forget() {
    ahead.Clear();
    aheadX.clear();
    aheadNext = 0;
    aheadSamples.Clear();
    sampleX.clear();
    samples.clear();
    sampleNext = 0;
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
    job.prevCount = 0;
  }
  shading_.statistics.ResetFrame();
  SyncEvaluator();  // the new frame's location and texture settings

  const int H = planes_ != nullptr ? planes_->height : 0;
  BandJob& first = jobs_[0];
  first.y = first.bandStart = 0;
  first.yEnd = first.bandEnd = H - 1;
  first.dir = first.bandDir = 1;
  // Split the largest band at its middle (moved onto the coarse grid) until
  // there are bandCount bands: rendering starts mid-picture and spreads out.
  for (int k = 1; k < bandCount_; ++k) {
    int chosen = 0;
    for (int i = 1; i < k; ++i) {
      if (std::abs(jobs_[i].y - jobs_[i].yEnd) > std::abs(jobs_[chosen].y - jobs_[chosen].yEnd))
        chosen = i;
    }
    BandJob& upper = jobs_[chosen];
    const int lo = std::min(upper.y, upper.yEnd);
    const int hi = std::max(upper.y, upper.yEnd);
    int mid = (upper.y + upper.yEnd) / 2;
    const int b = std::max(blockSize_, 1);
    if (b > 1) {
      const int m = ((mid + b + 1) / b) * b;
      if (lo < m && m < hi && hi - lo > b) mid = m;
    }
    upper.y = upper.bandStart = mid - 1;
    upper.yEnd = upper.bandEnd = lo;
    upper.dir = upper.bandDir = -1;
    BandJob& lower = jobs_[k];
    lower.y = lower.bandStart = mid;
    lower.yEnd = lower.bandEnd = hi;
    lower.dir = lower.bandDir = 1;
  }
  lowestState_ = kBandRefining;
  firstDisplayPending_ = true;
  host_.ProgressiveColouringRestarts();
}

void FrameRenderer::RenderTick(int sliceMs) {
  int slice = sliceMs != 0 ? sliceMs : kDefaultSliceMs;
  if (host_.DragInProgress()) slice = host_.PanDragInProgress() ? 20 : 2;
  for (int k = 0; k < bandCount_; ++k) jobs_[k].sliceMs = slice;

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
  slideshowRunning_ = host_.SlideshowRunning();
  void* running[kMaxBands];
  int runningCount = 0;
  for (int k = 0; k < bandCount_; ++k) {
    if (jobs_[k].state == kBandRefining || jobs_[k].state == kBandAntialiasing)
      running[runningCount++] = &jobs_[k];
  }
  idle_.Reset();
  if (runningCount == 1) {
    RenderBand(*static_cast<BandJob*>(running[0]));
  } else if (runningCount > 1) {
    pool_.RunJobs(&FrameRenderer::RenderBandJob, this, runningCount, running);
  }
  idle_.Set();

  for (int k = 0; k < bandCount_; ++k) {
    if (jobs_[k].finished) RebalanceBand(jobs_[k]);
  }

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
      const int limit = ChooseLimit(low, settings_.IterationRange, location_.Zoom);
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
    if (!host_.PictureChangeInProgress()) host_.ArmRefreshTimer(100);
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
  static_cast<FrameRenderer*>(renderer)->RenderBand(*static_cast<BandJob*>(job));
}

void FrameRenderer::RenderBand(BandJob& job) {
  if (!frameActive_ || planes_ == nullptr || planes_->Empty()) return;
  PixelBuffers& planes = *planes_;
  const int W = planes.width;
  const int H = planes.height;
  const FrameView view = CurrentView();
  stop_.store(false, std::memory_order_relaxed);
  BandScratch& scratch = ScratchFor(job);
  scratch.Forget();

  int x = job.x;
  int y = job.y;
  int prevCount = job.prevCount;
  int interiorRun = job.interiorRun;
  const int dir = job.dir;
  const int yEnd = job.yEnd;

  if (!((dir > 0 && y >= H) || (dir < 0 && y < 0))) {
    const bool coarse = job.state == kBandRefining && job.gridStep > 0;
    const int n = coarse ? job.gridStep : 1;
    const bool antialiasing = job.state == kBandAntialiasing;
    const bool aa = settings_.AntialiasOn && antialiasing;
    const bool fillInterior = !antialiasing && n == 1;
    const Complex2 colN = Divided(view.steps.column, n);
    const Complex2 rowN = Divided(view.steps.row, n);
    const int limit = view.limit;
    const int gx = origin_.gx;
    const int gy = origin_.gy;
    const int aaLevel = settings_.AntialiasLevel;
    const int textureLevel =
        texture_.Texture ? static_cast<int>(5.0 - (aaLevel + 2) / 6.4 + 0.1) : 0;
    int batchCells = slideshowRunning_ ? kSlideshowBatchCells : kBatchCells;
    if (antialiasing) batchCells /= 4;
    const std::int64_t t0 = clock_(100000.0);
    const std::int64_t budget = static_cast<std::int64_t>(job.sliceMs) * 100;

    // Next column of the walk on this row (coarse grids follow the origin).
    auto nextX = [&](int cx) {
      cx += n;
      if (coarse && (cx + n - gx) % n != 0) {
        cx = ((gx + cx) / n - 1) * n + gx;
        if (cx < 0) cx += n;
      }
      return cx;
    };
    auto needsKernel = [&](std::uint32_t cell) { return (cell & kNeedsEvaluation) != 0; };

    // Collects the cells from column `from` to the row's end (at most
    // `cells` of them) that need the kernel in this pass, and evaluates them.
    auto lookAhead = [&](int from, int cells) {
      scratch.ahead.Clear();
      scratch.aheadX.clear();
      scratch.aheadNext = 0;
      for (int cx = from; cx < W && static_cast<int>(scratch.aheadX.size()) < cells;
           cx = nextX(cx)) {
        const std::uint32_t cell = LoadCell(planes.iteration[planes.Index(cx, y)]);
        if (!needsKernel(cell)) continue;
        scratch.aheadX.push_back(cx);
        scratch.ahead.Add(view.Point(cx, y), ExpectedIterations(cell, limit));
      }
      scratch.ahead.Evaluate(view, limit, colN, rowN);
    };
    // The same for the uniform supersampling of textured pictures. Cells
    // that will probably take the edge supersampling instead (their exact
    // count differs from their left neighbour's by the antialiasing level)
    // are left out; if the guess is wrong, the cell is sampled on its own.
    auto lookAheadSamples = [&](int from, int cells) {
      scratch.aheadSamples.Clear();
      scratch.sampleX.clear();
      scratch.samples.clear();
      scratch.sampleNext = 0;
      int left = -1;  // exact count of the cell before cx, -1 when unknown
      for (int cx = from; cx < W && static_cast<int>(scratch.sampleX.size()) < cells; ++cx) {
        const std::uint32_t cell = LoadCell(planes.iteration[planes.Index(cx, y)]);
        const bool exact = CellState(cell) == kStateExact;
        const int count = CellCount(cell) == 0 ? limit : static_cast<int>(CellCount(cell));
        const int before = left;
        left = exact ? count : -1;
        if (!needsKernel(cell) && !exact) continue;
        if (cx != from && exact && before >= 0 && std::abs(before - count) >= aaLevel) continue;
        scratch.sampleX.push_back(cx);
        AddSupersampleGrid(scratch.aheadSamples, textureLevel, view.Point(cx, y), view.steps.column,
                           view.steps.row, ExpectedIterations(cell, limit));
      }
      const SubSampleSteps sub = SupersampleSteps(textureLevel, view.steps.column, view.steps.row);
      scratch.aheadSamples.Evaluate(view, limit, sub.column, sub.row);
      const int per = textureLevel * textureLevel;
      for (std::size_t i = 0; i < scratch.sampleX.size(); ++i) {
        scratch.samples.push_back(
            ReduceSupersample(view, scratch.aheadSamples, static_cast<int>(i) * per, textureLevel));
      }
    };

    bool leave = false;
    while (!leave) {
      if (stop_.load(std::memory_order_relaxed)) break;
      if (!unlimitedSlices_ && clock_(100000.0) > t0 + budget) {
        stop_.store(true, std::memory_order_relaxed);
        break;
      }
      int units = batchCells;
      while (units > 0) {
        if (stop_.load(std::memory_order_relaxed)) {
          leave = true;
          break;
        }
        const std::size_t index = planes.Index(x, y);
        // A cell that is already known is read whole: its planes feed this
        // cell's own write and the coarse spread.
        CellResult whole{LoadCell(planes.iteration[index]), 0.0f, 0.0f};
        if (!needsKernel(whole.cell)) whole = LoadResult(planes, x, y);
        const std::uint32_t cell = whole.cell;
        const std::uint8_t state = CellState(cell);
        std::uint32_t stored;
        float frac;
        float shade;
        if (needsKernel(cell) || (aa && state == kStateExact)) {
          int count;
          if (aa && state == kStateExact) {
            count = CellCount(cell) == 0 ? limit : static_cast<int>(CellCount(cell));
            frac = whole.frac;
            shade = whole.shade;
          } else {
            int& next = scratch.aheadNext;
            const int known = static_cast<int>(scratch.aheadX.size());
            while (next < known && scratch.aheadX[next] < x) ++next;
            if (next >= known || scratch.aheadX[next] != x) lookAhead(x, units);
            count = scratch.ahead.Count(next);
            frac = scratch.ahead.Frac(next);
            shade = scratch.ahead.Shade(next);
            ++next;
          }
          --units;

          std::uint8_t newState = kStateExact;
          bool coverageWritten = false;
          std::uint8_t coverage = 255;
          if (aa) {
            newState = kStateChecked;
            const int difference = std::abs(prevCount - count);
            int level = 0;
            if (difference >= aaLevel) {
              level = static_cast<int>(std::log(static_cast<double>(difference)) /
                                           std::log(static_cast<double>(aaLevel)) +
                                       2.1);
              // The neighbours that are not final yet, then the cell itself,
              // all at this level in one batch.
              struct Neighbour {
                int x, y;
              } around[5];
              int count5 = 0;
              auto consider = [&](int nx, int ny) {
                if (CellState(LoadCell(planes.iteration[planes.Index(nx, ny)])) != kStateFinal)
                  around[count5++] = {nx, ny};
              };
              if (y > 0 && x > 0) consider(x - 1, y - 1);
              if (y > 0) consider(x, y - 1);
              if (x > 0) consider(x - 1, y);
              if (x > 0 && y < H - 1) consider(x - 1, y + 1);
              if (y < H - 1) consider(x, y + 1);
              PointBatch& batch = scratch.work;
              batch.Clear();
              for (int i = 0; i < count5; ++i) {
                const std::uint32_t near =
                    LoadCell(planes.iteration[planes.Index(around[i].x, around[i].y)]);
                AddSupersampleGrid(batch, level, view.Point(around[i].x, around[i].y),
                                   view.steps.column, view.steps.row,
                                   ExpectedIterations(near, limit));
              }
              AddSupersampleGrid(batch, level, view.Point(x, y), view.steps.column, view.steps.row,
                                 count);
              const SubSampleSteps sub = SupersampleSteps(level, view.steps.column, view.steps.row);
              batch.Evaluate(view, limit, sub.column, sub.row);
              const int per = level * level;
              for (int i = 0; i < count5; ++i) {
                const SupersampledPixel p = ReduceSupersample(view, batch, i * per, level);
                const std::uint32_t c = p.count >= limit ? 0u : static_cast<std::uint32_t>(p.count);
                StoreResult(planes, around[i].x, around[i].y, PackCell(c, kStateFinal), p.frac,
                            p.shade, p.coverage);
              }
              const SupersampledPixel self = ReduceSupersample(view, batch, count5 * per, level);
              count = self.count;
              frac = self.frac;
              shade = self.shade;
              coverage = self.coverage;
              coverageWritten = true;
              newState = kStateFinal;
            } else if (textureLevel > 1) {
              int& next = scratch.sampleNext;
              const int known = static_cast<int>(scratch.sampleX.size());
              while (next < known && scratch.sampleX[next] < x) ++next;
              SupersampledPixel self;
              if (next < known && scratch.sampleX[next] == x) {
                self = scratch.samples[next++];
              } else if (next < known) {
                // Not sampled ahead, but later cells are: this one alone.
                PointBatch& batch = scratch.work;
                batch.Clear();
                AddSupersampleGrid(batch, textureLevel, view.Point(x, y), view.steps.column,
                                   view.steps.row);
                const SubSampleSteps sub =
                    SupersampleSteps(textureLevel, view.steps.column, view.steps.row);
                batch.Evaluate(view, limit, sub.column, sub.row);
                self = ReduceSupersample(view, batch, 0, textureLevel);
              } else {
                lookAheadSamples(x, units + 1);
                self = scratch.samples[next++];
              }
              count = self.count;
              frac = self.frac;
              shade = self.shade;
              coverage = self.coverage;
              coverageWritten = true;
              newState = kStateFinal;
            }
          }

          prevCount = count;
          if (count >= limit) {
            stored = 0;
            ++interiorRun;
          } else {
            stored = static_cast<std::uint32_t>(count);
            interiorRun = 0;
          }
          if (n >= 4) newState = kStateCoarseEstimate;
          if (coverageWritten) {
            StoreResult(planes, x, y, PackCell(stored, newState), frac, shade, coverage);
          } else {
            StoreResult(planes, x, y, PackCell(stored, newState), frac, shade);
          }
        } else {
          stored = CellCount(cell);
          frac = whole.frac;
          shade = whole.shade;
          if (stored == 0) {
            prevCount = limit;
            ++interiorRun;
          } else {
            prevCount = static_cast<int>(stored);
            interiorRun = 0;
          }
        }

        if (fillInterior && interiorRun >= kInteriorBoxSide) {
          const bool filled = FillInteriorBox(view, scratch.work, x - (kInteriorBoxSide - 1), y,
                                              dir, kInteriorBoxSide);
          interiorRun = filled ? 1 : kInteriorBoxSide - 1;
        }

        if (coarse) {
          // Spread the anchor over its block (the anchor itself excluded).
          const int xe = std::min(x + n, W);
          const int ye = std::min(y + n, H);
          const bool overwriteOthers = stored != CellCount(cell) && (state & kStateStale) == 0;
          const std::uint8_t blockState = n <= 4 ? kStateFineEstimate : kStateCoarseEstimate;
          const std::uint32_t value = PackCell(stored, blockState);
          for (int by = y; by < ye; ++by) {
            // The state check and the write are one step under the row's
            // lock, so an exact result another band stores meanwhile is
            // never replaced by this estimate.
            const RowLock hold(by);
            for (int bx = x; bx < xe; ++bx) {
              if (bx == x && by == y) continue;
              const std::size_t at = planes.Index(bx, by);
              const std::uint8_t s = CellState(LoadCell(planes.iteration[at]));
              const bool take = n <= 4 ? (s == kStateNotComputed || s == kStateCoarseEstimate)
                                       : (s == kStateNotComputed || overwriteOthers);
              if (take) StorePlanes(planes, at, value, frac, shade);
            }
          }
        }

        // Advance along the row, then to the next row of the walk.
        x = nextX(x);
        if (x >= W) {
          x = 0;
          interiorRun = 0;
          scratch.Forget();
          if (dir > 0) {
            y += n;
            if (coarse && (y + n - gy) % n != 0) {
              y = ((gy + y) / n - 1) * n + gy;
              if (y < 0) y = 0;
            }
            if (y > yEnd) {
              leave = true;
              break;
            }
            if (y > H - 1) y = H - 1;
          } else {
            y -= n;
            if (coarse && (y + n - gy) % n != 0 && y > -n) {
              y = ((y + (gy + n) % n) / n + 1) * n + gy;
              if (y < 0) y = 0;
            }
            if (y < yEnd) {
              leave = true;
              break;
            }
            while (y > H - 1) y -= n;
          }
        }
      }
    }
  }

  if ((dir > 0 && y > yEnd) || (dir < 0 && y < yEnd)) job.finished = 1;
  job.x = x;
  job.y = y;
  job.prevCount = prevCount;
  job.interiorRun = interiorRun;
}

void FrameRenderer::RebalanceBand(BandJob& job) {
  if (job.finished) {
    BandJob* donor = nullptr;
    for (int k = 0; k < bandCount_; ++k) {
      BandJob& other = jobs_[k];
      if (&other == &job || other.finished || other.gridStep != job.gridStep ||
          other.state != job.state || std::abs(other.y - other.yEnd) < 2)
        continue;
      if (donor == nullptr || std::abs(other.y - other.yEnd) > std::abs(donor->y - donor->yEnd))
        donor = &other;
    }
    if (donor != nullptr) {
      const int lo = std::min(donor->y, donor->yEnd);
      const int hi = std::max(donor->y, donor->yEnd);
      int mid = (donor->y + donor->yEnd) / 2;
      const int s = donor->gridStep;
      if (s > 1) {
        const int m = ((mid + s + 1) / s) * s;
        if (lo < m && m < hi && hi - lo > s) mid = m;
      }
      job.yEnd = donor->yEnd;
      job.dir = donor->dir;
      job.y = mid + job.dir;
      job.x = 0;
      job.interiorRun = 0;
      job.finished = 0;
      donor->yEnd = mid;
      return;
    }
  }

  job.dir = job.bandDir;
  if (job.state == kBandRefining && job.gridStep > 0) {
    job.gridStep = job.gridStep > 4 ? job.gridStep / 2 : 0;
    job.interiorRun = 0;
    job.x = 0;
    job.y = job.bandStart;
    job.yEnd = job.bandEnd;
    const int b = std::max(job.gridStep, 1);
    if (job.dir > 0) {
      job.yEnd = job.bandEnd - b + 1;
    } else {
      job.y = job.bandStart - b + 1;
    }
    job.finished = 0;
  } else if (job.state == kBandRefining && job.gridStep == 0 && settings_.AntialiasOn) {
    job.state = kBandAntialiasing;
    job.interiorRun = 0;
    job.x = 0;
    job.y = job.bandStart;
    job.yEnd = job.bandEnd;
    job.finished = 0;
  } else {
    job.state = kBandDone;
    job.finished = 0;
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
    remaining += job.bandDir > 0 ? job.bandEnd - job.y : job.y - job.bandEnd;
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

void FrameRenderer::RetirePixels(int oldLimit, int newLimit) {
  if (planes_ != nullptr) ::RetirePixels(*planes_, oldLimit, newLimit);
}

void FrameRenderer::PanView(int dx, int dy, bool shiftPlanes) {
  ::PanView(location_, referenceHeight_, planes_, dx, dy, shiftPlanes, blockSize_, origin_);
}
