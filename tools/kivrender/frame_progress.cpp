/*
 * Works out how far a frame has come from the state of the renderer's bands. PassOf numbers the
 * pass each band is in, and SnapshotOf reports the lowest number with a name and a fraction.
 * ShareWalked then refines that fraction by counting cell states, and it picks what to count by
 * the pass name, so the names in both functions must match.
 */
#include "frame_progress.h"

#include <algorithm>
#include <cstdlib>

#include "engine/frame_view.h"

namespace {

// Refinement passes for a first grid of side b: b, b/2 while above 4, ..., 4,
// then every cell (gridStep 0).
int RefinementPasses(int blockSize) {
  int passes = 1;  // every cell
  // A first grid of 8 gives steps 8 and 4 plus the final pass, 3 in all; 16 gives 4.
  for (int step = blockSize; step > 0; step = step > 4 ? step / 2 : 0) ++passes;
  return passes;
}

// Follows the same steps as RefinementPasses: with a first grid of 8, gridStep 8 is pass 0, 4 is
// pass 1 and 0 is pass 2. Antialiasing takes the next number, and a finished band gives -1.
int PassOf(const BandJob& job, int blockSize) {
  if (job.state == kBandDone) return -1;
  if (job.state == kBandAntialiasing) return RefinementPasses(blockSize);
  int pass = 0;
  for (int step = blockSize; step > 0 && step != job.gridStep; step = step > 4 ? step / 2 : 0) {
    ++pass;
  }
  return pass;
}

constexpr const char* kGridNames[] = {"grid 8", "grid 4", "grid 2", "grid 1"};

}  // namespace

ProgressSnapshot SnapshotOf(const FrameRenderer& renderer, bool antialiasOn, double seconds) {
  const int blockSize = std::max(renderer.BlockSize(), 1);
  const int refinement = RefinementPasses(blockSize);
  ProgressSnapshot s;
  s.passCount = refinement + (antialiasOn ? 1 : 0);
  s.seconds = seconds;

  // Starts past the last pass, so the frame counts as done when no band lowers it.
  int pass = s.passCount;
  for (int k = 0; k < renderer.BandCount(); ++k) {
    const int p = PassOf(renderer.Band(k), blockSize);
    if (p >= 0) pass = std::min(pass, p);
  }
  s.pass = pass;
  if (pass >= s.passCount) {
    s.passName = "done";
    return s;
  }
  if (pass == refinement) {
    s.passName = "antialiasing";
    s.passFraction = renderer.FrameProgress() / 100.0;
    return s;
  }
  s.passName = pass == refinement - 1       ? "every pixel"
               : blockSize == 8 && pass < 2 ? kGridNames[pass]
                                            : "coarse grid";
  const PixelBuffers* planes = renderer.Planes();
  const int h = planes ? planes->height : 0;
  if (h > 0) {
    long remaining = 0;
    for (int k = 0; k < renderer.BandCount(); ++k) {
      const BandJob& job = renderer.Band(k);
      // Bands already in a later pass add nothing. Both end rows count and abs allows either
      // direction: y 10 to yEnd 5 is 6 rows.
      if (PassOf(job, blockSize) == pass && !job.finished)
        remaining += std::abs(job.yEnd - job.y) + 1;
    }
    s.passFraction = std::clamp(1.0 - static_cast<double>(remaining) / h, 0.0, 1.0);
  }
  return s;
}

double ShareWalked(const PixelBuffers& planes, const ProgressSnapshot& s, int rowStep) {
  const bool antialiasing = s.passName == "antialiasing";
  if (!antialiasing && s.passName != "every pixel") return s.passFraction;
  const int step = std::max(rowStep, 1);
  // Both counts cover just the sampled rows, so the share needs no scaling: a rowStep of 4 reads
  // 270 of 1080 rows.
  long done = 0;
  long seen = 0;
  for (int y = 0; y < planes.height; y += step) {
    const std::uint32_t* row = planes.iteration.data() + planes.Index(0, y);
    for (int x = 0; x < planes.width; ++x) {
      const std::uint8_t state = CellState(LoadCell(row[x]));
      // Later states count too, since a cell that antialiasing has already reached was computed
      // before.
      done += antialiasing
                  ? (state == kStateChecked || state == kStateFinal)
                  : (state == kStateExact || state == kStateChecked || state == kStateFinal);
    }
    seen += planes.width;
  }
  return seen > 0 ? static_cast<double>(done) / seen : 0.0;
}
