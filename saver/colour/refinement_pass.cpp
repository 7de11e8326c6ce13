/*
 * Smooths the colour steps between iteration bands once a picture has come to rest. For each pixel
 * TraceBand walks in sixteen directions to the edge of its band, and RefineRows blends the edge
 * values, weighted by distance, into a fractional count that it colours from the palette table.
 * RefineTick drives this from repeated calls: it waits, handles a few rows per call in jobs, and
 * finally has the frame coloured. State, cursor and delay in display.refine carry the progress
 * between calls.
 */
#include "colour/refinement_pass.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "colour/background_shade.h"
#include "colour/colour_settings.h"
#include "colour/colourizer.h"
#include "colour/display_state.h"
#include "colour/job_runner.h"
#include "colour/packed_colour.h"
#include "colour/palette.h"
#include "engine/pixel_buffers.h"
#include "engine/render_settings.h"

namespace {

struct Direction {
  float dx;
  float dy;
};

// The eight neighbours, then eight directions halfway between them. The larger component is 1 in
// each, so a step moves one whole pixel along at least one axis.
constexpr Direction kDirections[kTraceDirections] = {
    {1, 0},     {-1, 0},    {0, -1},   {0, 1},    {-1, -1},   {1, -1},    {-1, 1},     {1, 1},
    {0.5f, -1}, {1, -0.5f}, {1, 0.5f}, {0.5f, 1}, {-0.5f, 1}, {-1, 0.5f}, {-1, -0.5f}, {-0.5f, -1},
};

// Converting NaN or a float outside the int range is undefined, so these are caught first; NaN
// fails the first comparison and gives the lower limit.
inline int TruncInt(float v) {
  if (!(v > -2e9f)) return -2000000000;
  if (v > 2e9f) return 2000000000;
  return static_cast<int>(v);
}

// Lives on RefineTick's stack and owns nothing, so the jobs must be finished before that call goes
// on.
struct RefineBatch {
  const DisplayState* display;
  ImageBitmap* image;
  const std::uint32_t* table;
  int firstRow;
  int endRow;
};

// Jobs take five rows each: from firstRow 40, job 2 gets rows 50 to 54. Their rows do not overlap,
// so they can write to the image at the same time.
void RefineJob(void* context, int job) {
  const RefineBatch& b = *static_cast<const RefineBatch*>(context);
  const int first = b.firstRow + 5 * job;
  const int end = std::min(first + 5, b.endRow);
  RefineRows(*b.display, *b.image, first, end, b.table);
}

}  // namespace

// The distance counts steps from an offset of 6, so the first step gives 7. Value is c for an edge
// towards lower counts and c + 1 towards higher ones: with c = 10, meeting 13 on the fourth step
// gives distance 10 and value 11.
BandTrace TraceBand(const PixelBuffers& planes, int x, int y, int k, std::uint32_t c) {
  const int w = planes.width;
  const int h = planes.height;
  const Direction dir = kDirections[k];
  int d = 6;
  const int limit = c < 2 ? 100 : 1000;
  float fx = static_cast<float>(x);
  float fy = static_cast<float>(y);
  std::uint32_t n = c;
  while (fx < static_cast<float>(w - 1)) {
    // Tested before the step: from inside this border a step of at most one cell still lands in
    // the plane.
    if (fx <= 1 || fy >= static_cast<float>(h - 1) || fy <= 1) break;
    fx += dir.dx;
    fy += dir.dy;
    d += 1;
    const int col = static_cast<int>(fx);
    const int row = static_cast<int>(static_cast<float>(h - 1) - fy);
    n = planes.iteration[planes.Index(col, row)] & kCountMask;
    if (n != c) break;
    if (d > limit || fx >= static_cast<float>(w - 1)) break;
  }
  BandTrace trace{0, d, false};
  // A difference above 1 right next to the pixel is reported as a jump. Farther out it counts as
  // the adjacent band. Writing n + 1 != c avoids an unsigned wrap at zero.
  if (n != c && n != c + 1 && n + 1 != c) {
    if (d == 7) {
      trace.jump = true;
    } else {
      n = n > c ? c + 1 : c - 1;
    }
  }
  // A trace that stays in count 1 gets a large distance and so hardly any weight.
  if (c == 1 && n == 1) trace.distance = 2000;
  trace.value = static_cast<int>(n < c ? n + 1 : n);
  return trace;
}

void RefineRows(const DisplayState& display, ImageBitmap& image, int firstRow, int endRow,
                const std::uint32_t* table) {
  const PixelBuffers* planes = display.planes;
  if (planes == nullptr || planes->Empty() || display.rangeHigh == 0 || table == nullptr ||
      display.palette == nullptr || display.colour == nullptr || display.render == nullptr) {
    return;
  }
  if (image.width != planes->width || image.height != planes->height) return;
  const int w = planes->width;
  const int h = planes->height;
  const int length = display.palette->length;
  // Range mapped onto the palette: the measured one with AutoStretch, otherwise 1 to limit - 1.
  int lo = display.rangeLow - 1;
  int hi = display.rangeHigh;
  if (!display.colour->AutoStretch) {
    lo = 1;
    hi = display.limit - 1;
  }
  const float loF = static_cast<float>(lo);
  // Counts per palette entry: lo 0, hi 99 and length 202 give 0.5, so count 50 lands on index 101.
  const float scale = static_cast<float>(hi - lo + 1) / static_cast<float>(length - 2);
  const float spread = std::sqrt(static_cast<float>(display.rangeHigh - display.rangeLow));
  const float rangeShare = static_cast<float>(display.render->IterationRange) / 96.0f;
  const bool enhance = display.colour->Enhance != 0;
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, h);
  for (int y = firstRow; y < endRow; ++y) {
    const std::uint32_t bg = BackgroundShade(table[0], y, h, display.colour->BackShading);
    // Image rows and plane rows run in opposite directions, hence h - 1 - y.
    const std::size_t base = planes->Index(0, h - 1 - y);
    std::uint32_t* dst = image.Row(y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t cell = planes->iteration[base + static_cast<std::size_t>(x)];
      const std::uint32_t c = cell & kCountMask;
      std::uint32_t cov = 255;
      if (UsesCoverage(cell >> 24))
        cov = display.blendTable.weight[planes->coverage[base + static_cast<std::size_t>(x)]];
      int index = 0;
      std::uint32_t t = 0;
      if (c != 0) {
        float v = static_cast<float>(c);
        if (x > 2 && x < w - 2 && y > 2 && y < h - 2) {
          float sum = 0.0f;
          float weights = 0.0f;
          bool jump = false;
          for (int k = 0; k < kTraceDirections; ++k) {
            const BandTrace trace = TraceBand(*planes, x, y, k, c);
            if (trace.jump) {
              jump = true;
              break;
            }
            // Near edges dominate: distance 7 weighs 1/42, distance 21 only 1/420. The first step
            // always happens here, so span is not zero.
            const float span =
                static_cast<float>(trace.distance) * static_cast<float>(trace.distance - 1);
            sum += static_cast<float>(trace.value) / span;
            weights += 1.0f / span;
          }
          if (!jump) {
            v = sum / weights;
            // Reverses the fraction within the band and stretches it by k, which grows with the
            // count. At whole = rangeLow, k is 1 and 10.25 becomes 10.75.
            if (enhance) {
              const float whole = std::trunc(v);
              const float f = v - whole;
              const float k =
                  std::sqrt(whole - static_cast<float>(display.rangeLow)) * rangeShare / spread +
                  1.0f;
              v = whole + k - f * k;
            }
          }
        }
        const int i0 = TruncInt((v - loF) / scale);
        index = std::clamp(i0 + 1, 0, length - 1);
        // Position between two entries as 0 to 255: with scale 0.5 and lo 0, v = 50.125 gives i0 =
        // 100 and t = 63.
        t = static_cast<std::uint32_t>(
                TruncInt((v - (static_cast<float>(i0) * scale + loF)) * 255.0f / scale)) &
            255u;
      }
      std::uint32_t a = index == 0 ? bg : table[index];
      // Index can reach length - 1, so the table must also hold an entry at length.
      std::uint32_t b = table[index + 1];
      if (cov != 255) {
        if (cov == 0) {
          a = b = bg;
        } else {
          a = MixPacked(bg, a, cov);
          b = MixPacked(bg, b, cov);
        }
      }
      const std::uint32_t px = SwapRedBlue(MixPacked(a, b, t));
      // The top byte of the destination pixel is kept.
      dst[x] = (dst[x] & 0xFF000000u) | px;
    }
  }
}

// Returns true while it wants further calls. The early return leaves state and cursor alone, so an
// interrupted pass can go on where it stopped.
bool RefineTick(DisplayState& display, std::int64_t nowMs) {
  if (display.userInteracting || display.zoomTransition || display.render == nullptr ||
      display.render->Smoothing == 0 || display.refine.state >= kRefineComplete ||
      !display.refinedImage.Exists() || display.slideshowState == 2 || display.palette == nullptr) {
    return false;
  }
  RefineState& r = display.refine;
  if (r.state == kRefineNotStarted) {
    r.state = kRefineWaiting;
    r.cursor = 0;
    r.delayUntil = nowMs + 250;
    // The jobs must all see one fixed table.
    display.palette->StartFade(false, 128);
    return true;
  }
  if (r.state == kRefineWaiting) {
    if (nowMs <= r.delayUntil) return true;
    r.state = kRefineRunning;
  }
  const int h = display.refinedImage.height;
  const std::uint32_t* table = display.palette->DisplayTable();
  const int jobs = std::max(1, display.renderJobs);
  // Limits the work per call: 4 jobs cover 20 rows, so 1080 rows take 54 calls.
  const int rows = std::min(h - r.cursor, 5 * jobs);
  if (rows > 0) {
    RefineBatch batch{&display, &display.refinedImage, table, r.cursor, r.cursor + rows};
    // Rounded up: 17 rows make 4 jobs, the last with 2 rows.
    const int count = (rows + 4) / 5;
    // Held until the whole batch is done. RefineRows must not take this lock itself, or the batch
    // would deadlock.
    std::lock_guard<std::mutex> hold(display.refinedImage.lock);
    if (count == 1 || display.renderPool == nullptr) {
      for (int j = 0; j < count; ++j) RefineJob(&batch, j);
    } else {
      display.renderPool->RunJobs(&RefineJob, &batch, count);
    }
    r.cursor += rows;
  }
  if (r.cursor >= h) {
    // Set first, so that ColourFrame and the host already find the pass complete.
    r.state = kRefineComplete;
    ColourFrame(display, display.frameImage, ColourRequest{});
    if (display.host) display.host->RefinedPictureShown();
    return false;
  }
  return true;
}
