#include "colour/colourizer.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <mutex>

#include "base/elapsed_time.h"
#include "base/large_buffer.h"
#include "colour/background_shade.h"
#include "colour/colour_settings.h"
#include "colour/display_state.h"
#include "colour/job_runner.h"
#include "colour/packed_colour.h"
#include "colour/preview_rows.h"
#include "colour/palette.h"
#include "colour/row_pixels.h"
#include "engine/pixel_buffers.h"
#include "engine/render_settings.h"
#include "engine/texture_settings.h"
#include "maths/lane_maths.h"

namespace {

// alpha^1.5 as alpha * sqrt(alpha): exact for square alphas (the weights
// step through them), and the same bits everywhere, as sqrt is exact.
double SlowDissolveWeight(int alpha) {
  const double a = static_cast<double>(alpha);
  return a * std::sqrt(a);
}

enum class Path { kNormal, kRotate, kZoom };

// Everything one colouring needs, fixed before the first row so that strips
// on other threads only read it.
struct FramePlan {
  const PixelBuffers* planes;
  int width;
  int height;
  const std::uint32_t* table;        // palette layout (red low)
  const std::uint32_t* bitmapTable;  // the same colours in bitmap layout
  int length;
  int lo;
  int range;
  float loF;
  float posScale;  // 1 / (range / (L - 2))
  bool smoothing;
  bool splitShade;
  bool light3D;
  bool enhance;
  bool fine;
  float backShading;
  const std::uint8_t* blend;
  const std::int32_t* blendWide;
  Path path;
  double angle;
  double scale;
  double zoomX, zoomY, turnX, turnY;
  const ImageBitmap* source;  // previews copy from it when set
  PreviewMap map;             // where a preview's pixels come from
  bool dissolve;
  int alpha;
  const ImageBitmap* old;
};

inline void StorePixel(std::uint32_t& dst, std::uint32_t bgr) { dst = (dst & 0xFF000000u) | bgr; }

unsigned FrameFlags(const FramePlan& p) {
  unsigned flags = 0;
  if (p.smoothing) flags |= kSmooth;
  if (p.splitShade) flags |= kSplit;
  if (p.light3D) flags |= kLight;
  if (p.enhance) flags |= kEnhance;
  if (p.dissolve) flags |= kDissolve;
  return flags;
}

RowInput MakeRowInput(const FramePlan& p, int y) {
  const std::size_t base =
      static_cast<std::size_t>(p.height - 1 - y) * static_cast<std::size_t>(p.width);
  return {p.planes->iteration.data() + base,
          p.planes->smoothing.data() + base,
          p.planes->shading.data() + base,
          p.planes->coverage.data() + base,
          p.bitmapTable,
          p.blend,
          p.blendWide,
          p.loF,
          p.posScale,
          static_cast<float>(p.length - 1),
          p.length - 1,
          p.alpha};
}

void NormalRow(const FramePlan& p, int y, std::uint32_t* dst, const std::uint32_t* oldRow) {
  const RowInput in = MakeRowInput(p, y);
  const std::uint32_t bg = SwapRedBlue(BackgroundShade(p.table[0], y, p.height, p.backShading));
  NormalPixels(FrameFlags(p), in, bg, 0, p.width, dst, oldRow);
}

inline Shade16 RowBackground16(const FramePlan& p, int y) {
  const Shade16 bgPalette = BackgroundShade16(p.table[0], y, p.height, p.backShading);
  return {bgPalette.b, bgPalette.g, bgPalette.r};
}

// A row's fine values are computed a run at a time, at the width of the
// kernel mode, and then dithered in order: the error runs on from pixel to
// pixel. The runs sit on the stack.
constexpr int kFineRun = 256;

// oldRow: the old picture's row when dissolving, else null.
void FineRow(const FramePlan& p, int y, std::uint32_t* dst, const std::uint32_t* oldRow,
             Carry& carry) {
  const RowInput in = MakeRowInput(p, y);
  const Shade16 bg = RowBackground16(p, y);
  const unsigned valueFlags = FrameFlags(p) & ~kDissolve;
  std::uint32_t r[kFineRun], g[kFineRun], b[kFineRun];
  for (int x0 = 0; x0 < p.width; x0 += kFineRun) {
    const int n = std::min(kFineRun, p.width - x0);
    FinePixels(valueFlags, in, bg, x0, n, {r, g, b});
    DitherPixels(ChannelRun<std::uint32_t>{r, g, b}, n, carry, dst, oldRow, in.alpha, x0);
  }
}

// A channel value in 16 bits that dithers exactly as the value does. A
// shading plane's light level above 10000 is not limited here and lifts a
// channel past 65535; from 65280 on the stored byte is 255 whatever error
// comes in, and only the low byte still matters, for the error carried on.
inline std::uint16_t Kept16(std::uint32_t v) {
  return static_cast<std::uint16_t>(v < 65280 ? v : 65280 + (v & 255));
}

// One row's 16-bit values, kept for dithering later, a channel after
// another; adds them to the sums whose low bytes are the error the row
// carries out when it starts from 0.
void FineValueRow(const FramePlan& p, int y, std::uint16_t* out, Carry& sums) {
  const RowInput in = MakeRowInput(p, y);
  const Shade16 bg = RowBackground16(p, y);
  const unsigned valueFlags = FrameFlags(p) & ~kDissolve;
  const std::size_t w = static_cast<std::size_t>(p.width);
  std::uint32_t r[kFineRun], g[kFineRun], b[kFineRun];
  Carry s = sums;
  for (int x0 = 0; x0 < p.width; x0 += kFineRun) {
    const int n = std::min(kFineRun, p.width - x0);
    FinePixels(valueFlags, in, bg, x0, n, {r, g, b});
    std::uint16_t* at = out + x0;
    for (int k = 0; k < n; ++k) {
      at[k] = Kept16(r[k]);
      at[w + static_cast<std::size_t>(k)] = Kept16(g[k]);
      at[2 * w + static_cast<std::size_t>(k)] = Kept16(b[k]);
      s.r += r[k];
      s.g += g[k];
      s.b += b[k];
    }
  }
  sums = s;
}

// One preview pixel from plane cell (row, column) of the source position;
// memory row y gives the background.
inline std::uint32_t PreviewPixel(const FramePlan& p, int srcRow, int srcCol, std::uint32_t bg) {
  if (srcRow < 0 || srcRow >= p.height || srcCol < 0 || srcCol >= p.width) return 0;
  if (p.source) return p.source->Row(srcRow)[srcCol];
  const std::size_t i = p.planes->Index(srcCol, p.height - 1 - srcRow);
  const std::uint32_t cell = p.planes->iteration[i];
  const std::uint32_t state = cell >> 24;
  const std::uint32_t count = cell & kCountMask;
  std::uint32_t colour = bg;
  std::uint32_t cov = 255;
  if (state != kStateNotComputed && count != 0) {
    const float share =
        static_cast<float>(static_cast<int>(count) - p.lo) / static_cast<float>(p.range);
    const float scaled = share * static_cast<float>(p.length - 2);
    int index = (scaled > -1e9f && scaled < 1e9f ? static_cast<int>(scaled) : 0) + 1;
    index = std::clamp(index, 0, p.length - 1);
    if (index != 0) colour = p.table[index];
  }
  if (UsesCoverage(state)) cov = p.blend[p.planes->coverage[i]];
  return SwapRedBlue(CoverColour(bg, colour, cov));
}

// A preview row a run at a time: the sources' indices at the kernel mode's
// width, then the pixels copied whole from the source picture, or coloured
// from the planes without smoothing, light or tone.
constexpr int kPreviewRun = 512;

void PreviewRow(const FramePlan& p, int y, std::uint32_t* dst) {
  std::int32_t index[kPreviewRun];
  const std::uint32_t* source = p.source ? p.source->pixels.data() : nullptr;
  const std::uint32_t bg = source ? 0u : BackgroundShade(p.table[0], y, p.height, p.backShading);
  if (source) {
    PreviewPixels(p.map, y, 0, p.width, source, dst);
    return;
  }
  for (int x0 = 0; x0 < p.width; x0 += kPreviewRun) {
    const int n = std::min(kPreviewRun, p.width - x0);
    PreviewSources(p.map, y, x0, n, index);
    std::uint32_t* out = dst + x0;
    for (int k = 0; k < n; ++k) {
      const std::int32_t at = index[k];
      const std::uint32_t pixel = at >= 0 ? PreviewPixel(p, at / p.width, at % p.width, bg) : 0u;
      StorePixel(out[k], pixel);
    }
  }
}

void ColourPlanRows(const FramePlan& p, ImageBitmap& image, int firstRow, int endRow) {
  Carry carry;
  for (int y = firstRow; y < endRow; ++y) {
    std::uint32_t* dst = image.Row(y);
    const std::uint32_t* oldRow = p.dissolve ? p.old->Row(y) : nullptr;
    switch (p.path) {
      case Path::kNormal:
        if (p.fine) {
          FineRow(p, y, dst, oldRow, carry);
        } else {
          NormalRow(p, y, dst, oldRow);
        }
        break;
      case Path::kRotate:
      case Path::kZoom:
        PreviewRow(p, y, dst);
        break;
    }
  }
}

// The refined picture stands in for the planes only while band-distance
// smoothing is on: switching it off shows the planes' own colours again.
bool RefinedOnShow(const DisplayState& d) {
  return d.render->Smoothing != 0 && d.refine.state == kRefineComplete && d.refinedImage.Exists();
}

// The smallest non-zero and the largest count among computed cells.
struct CountSpan {
  std::uint32_t lowest = 0x3FFF0001u;  // above any count: none seen
  std::uint32_t top = 0;
};

CountSpan ScanCounts(const PixelBuffers& planes, int firstRow, int endRow) {
  CountSpan span;
  for (int y = firstRow; y < endRow; ++y) {
    const std::uint32_t* it = planes.iteration.data() + planes.Index(0, planes.height - 1 - y);
    // Selects instead of branches: a frame's worth of cells, and the tests
    // flip unpredictably along the set's edge.
    std::uint32_t lowest = span.lowest;
    std::uint32_t top = span.top;
    for (int x = 0; x < planes.width; ++x) {
      const std::uint32_t cell = it[x];
      const bool computed = cell >> 24 != kStateNotComputed;
      const std::uint32_t count = computed ? cell & kCountMask : 0u;
      const std::uint32_t low = count != 0 ? count : lowest;
      lowest = low < lowest ? low : lowest;
      top = count > top ? count : top;
    }
    span.lowest = lowest;
    span.top = top;
  }
  return span;
}

// The colour range from the counts present: the top pulled two thirds of the
// way toward the limit.
void RangeOf(const CountSpan& span, int limit, int& low, int& highest) {
  low = std::max(1, static_cast<int>(span.lowest) - 2);
  highest = static_cast<int>(span.top);
  highest += (limit - highest) * 2 / 3;
}

void MeasureRange(const DisplayState& d, int firstRow, int endRow, int& low, int& highest) {
  RangeOf(ScanCounts(*d.planes, firstRow, endRow), d.limit, low, highest);
}

PreviewMap PreviewMapOf(const FramePlan& p) {
  PreviewMap m;
  m.width = p.width;
  m.height = p.height;
  m.rotate = p.path == Path::kRotate;
  m.turned = p.angle != 0.0;
  m.sa = maths::Sin(p.angle);
  m.ca = maths::Cos(p.angle);
  m.cx = static_cast<int>(p.width * 0.5 + 0.5);
  m.cy = static_cast<int>(p.height * 0.5 + 0.5);
  m.scale = p.scale;
  m.zoomX = p.zoomX;
  m.fromTop = p.height - p.zoomY;
  m.turnX = p.turnX;
  m.turnY = p.turnY;
  return m;
}

// Steps 1 to 8 of a colouring: decides what to draw. Returns false when
// nothing is drawn (the caller then only runs the text step).
bool PrepareFrame(DisplayState& d, ImageBitmap& image, const ColourRequest& request, int& firstRow,
                  int& endRow, int* rangeLowRef, int* rangeHighRef, const std::uint32_t* table,
                  bool governorPause, FramePlan& plan) {
  const PixelBuffers* planes = d.planes;
  if (planes == nullptr || planes->Empty() || planes->iteration.empty() || d.colouringSuspended) {
    return false;
  }
  if (d.palette == nullptr || d.colour == nullptr || d.render == nullptr || d.texture == nullptr) {
    return false;
  }
  // The picture and the planes are sized together; a mismatch would read or
  // write outside one of them.
  if (image.width != planes->width || image.height != planes->height) return false;
  const int h = planes->height;
  if (firstRow == -1 || endRow == -1) {
    firstRow = 0;
    endRow = h;
  }
  firstRow = std::clamp(firstRow, 0, h);
  endRow = std::clamp(endRow, firstRow, h);
  double turnX = request.turnX;
  double turnY = request.turnY;
  if (request.angle != 0.0) {
    if (turnX < 0 && request.zoomX >= 0) turnX = request.zoomX;
    if (turnY < 0 && request.zoomY >= 0) turnY = request.zoomY;
  }
  if (governorPause && firstRow == 0 && d.host) d.host->GovernorPause();

  int* lowRef = rangeLowRef ? rangeLowRef : &d.rangeLow;
  int* highRef = rangeHighRef ? rangeHighRef : &d.rangeHigh;
  if (request.recompute || d.rangeHigh == 0) {
    int low = 0;
    int highest = 0;
    MeasureRange(d, firstRow, endRow, low, highest);
    if (highest == 0) return false;
    *lowRef = low;
    *highRef = highest;
    d.refine.state = kRefineNotStarted;
  }

  if (RefinedOnShow(d) && !d.userInteracting && !d.zoomTransition && !d.dissolveOn &&
      &image != &d.refinedImage) {
    CopyImageRows(d.refinedImage, image, firstRow, endRow);
    return false;
  }
  // A dissolve starts 150 ms after it was set up: until then the old
  // picture stays on screen as it was, and the blend has not begun.
  if (d.dissolveOn && &image != &d.cachedImage && d.cachedImage.width == image.width &&
      d.cachedImage.height == image.height && ElapsedTime(1000.0) < d.nextDissolveTime) {
    std::lock_guard<std::mutex> hold(d.cachedImage.lock);
    CopyImageRows(d.cachedImage, image, firstRow, endRow);
    return false;
  }

  int lo = *lowRef - 1;
  int hi = *highRef;
  if (!d.colour->AutoStretch) {
    lo = 1;
    hi = d.limit - 1;
  }
  const int range = hi - lo + 1;
  const int length = d.palette->length;

  plan.dissolve = false;
  plan.alpha = 0;
  plan.old = nullptr;
  if (d.dissolveOn) {
    d.dissolveAlpha += d.slideshowState == 0 ? 12 : 4;
    if (d.dissolveAlpha >= 256) {
      d.dissolveOn = false;
    } else if (d.cachedImage.width == image.width && d.cachedImage.height == image.height) {
      plan.dissolve = true;
      plan.alpha = d.slideshowState == 0
                       ? d.dissolveAlpha
                       : static_cast<int>(SlowDissolveWeight(d.dissolveAlpha) * 0.0625);
      plan.old = &d.cachedImage;
    }
  }

  plan.table = table ? table : d.palette->DisplayTable();
  // The rows work in the bitmap's channel order, so the swap happens once
  // per entry instead of once per pixel. Per thread: two threads may colour
  // through one display state, each under the picture's lock.
  thread_local std::vector<std::uint32_t> swapped;
  swapped.resize(static_cast<std::size_t>(length) + kPaletteSpare);
  for (std::size_t i = 0; i < swapped.size(); ++i) swapped[i] = SwapRedBlue(plan.table[i]);
  plan.bitmapTable = swapped.data();
  plan.planes = planes;
  plan.width = planes->width;
  plan.height = h;
  plan.length = length;
  plan.lo = lo;
  plan.range = range;
  plan.loF = static_cast<float>(lo);
  plan.posScale = 1.0f / (static_cast<float>(range) / static_cast<float>(length - 2));
  plan.smoothing = d.render->NewSmoothing != 0;
  plan.splitShade = d.texture->Texture || d.texture->Light3D;
  plan.light3D = d.texture->Light3D;
  plan.enhance = d.colour->Enhance != 0;
  plan.fine = d.fineColouring > 0;
  plan.backShading = d.colour->BackShading;
  plan.blend = d.blendTable.weight.data();
  plan.blendWide = d.blendTable.wide.data();
  plan.angle = request.angle;
  plan.scale = request.scale;
  plan.zoomX = request.zoomX >= 0 ? request.zoomX : plan.width / 2;
  plan.zoomY = request.zoomY >= 0 ? request.zoomY : h / 2;
  plan.turnX = turnX >= 0 ? turnX : plan.width / 2;
  plan.turnY = turnY >= 0 ? turnY : h / 2;
  plan.path = request.scale != 1.0   ? Path::kZoom
              : request.angle != 0.0 ? Path::kRotate
                                     : Path::kNormal;
  plan.source = nullptr;
  plan.map = PreviewMapOf(plan);
  if (plan.path != Path::kNormal) {
    plan.dissolve = false;
    if (RefinedOnShow(d) && !d.dissolveOn) {
      plan.source = &d.refinedImage;
    } else if (d.cacheIsSource && d.cachedImage.Exists()) {
      plan.source = &d.cachedImage;
    }
    if (plan.source &&
        (plan.source->width != plan.width || plan.source->height != h || plan.source == &image)) {
      plan.source = nullptr;
    }
  }
  return true;
}

void TextStep(DisplayState& d, ImageBitmap& image) {
  if (d.textPainter == nullptr) return;
  ScreenTextStep(d.screenText, *d.textPainter, image);
}

struct StripBatch {
  const FramePlan* plan;
  ImageBitmap* image;
  int strips;
};

void ColourStrip(void* context, int job) {
  const StripBatch& batch = *static_cast<const StripBatch*>(context);
  const int h = batch.plan->height;
  const int first = job * h / batch.strips;
  const int end = (job + 1) * h / batch.strips;
  ColourPlanRows(*batch.plan, *batch.image, first, end);
}

}  // namespace

void ColourRows(DisplayState& display, ImageBitmap& image, const ColourRequest& request,
                int firstRow, int endRow, bool noText, int* rangeLowRef, int* rangeHighRef,
                const std::uint32_t* table) {
  FramePlan plan;
  if (PrepareFrame(display, image, request, firstRow, endRow, rangeLowRef, rangeHighRef, table,
                   true, plan)) {
    ColourPlanRows(plan, image, firstRow, endRow);
  }
  if (!noText) TextStep(display, image);
}

namespace {

// Rows first..end-1 of strip k of n over h rows.
int StripStart(int k, int n, int h) { return k * h / n; }

struct RangeStrips {
  const PixelBuffers* planes;
  int strips;
  std::vector<CountSpan> spans;
};

void ScanStrip(void* context, int job) {
  RangeStrips& r = *static_cast<RangeStrips*>(context);
  const int h = r.planes->height;
  r.spans[static_cast<std::size_t>(job)] =
      ScanCounts(*r.planes, StripStart(job, r.strips, h), StripStart(job + 1, r.strips, h));
}

// The fine colouring in strips. Step one: strip 0 is dithered at once from
// an error of 0; every other strip keeps its 16-bit values and sums them.
// Step two: each of those strips is dithered from the error carried out of
// all strips above it.
struct FineStrips {
  const FramePlan* plan;
  ImageBitmap* image;
  int strips;
  std::uint16_t* values;       // the rows of strips 1 and on, one after another
  std::vector<Carry> carries;  // strip 0's error out, the others' sums, then errors in
};

// Row y's values: the scratch holds the rows from strip 1 to the bottom,
// each row as three channels of its width.
std::uint16_t* RowValues(const FineStrips& f, int y) {
  const int firstKept = StripStart(1, f.strips, f.plan->height);
  return f.values +
         3 * static_cast<std::size_t>(y - firstKept) * static_cast<std::size_t>(f.plan->width);
}

void FineStripValues(void* context, int job) {
  FineStrips& f = *static_cast<FineStrips*>(context);
  const FramePlan& p = *f.plan;
  const int first = StripStart(job, f.strips, p.height);
  const int end = StripStart(job + 1, f.strips, p.height);
  Carry& carry = f.carries[static_cast<std::size_t>(job)];
  carry = Carry{};
  for (int y = first; y < end; ++y) {
    if (job == 0) {
      FineRow(p, y, f.image->Row(y), p.dissolve ? p.old->Row(y) : nullptr, carry);
    } else {
      FineValueRow(p, y, RowValues(f, y), carry);
    }
  }
}

void FineStripDither(void* context, int job) {
  FineStrips& f = *static_cast<FineStrips*>(context);
  const FramePlan& p = *f.plan;
  const int strip = job + 1;
  const int first = StripStart(strip, f.strips, p.height);
  const int end = StripStart(strip + 1, f.strips, p.height);
  Carry carry = f.carries[static_cast<std::size_t>(strip)];
  for (int y = first; y < end; ++y) {
    std::uint32_t* dst = f.image->Row(y);
    const std::uint16_t* values = RowValues(f, y);
    const std::size_t w = static_cast<std::size_t>(p.width);
    DitherPixels(ChannelRun<std::uint16_t>{values, values + w, values + 2 * w}, p.width, carry, dst,
                 p.dissolve ? p.old->Row(y) : nullptr, p.alpha, 0);
  }
}

}  // namespace

void ColourFineRowsInStrips(DisplayState& display, ImageBitmap& image, JobRunner& runner,
                            FineScratch& scratch) {
  const PixelBuffers* planes = display.planes;
  // What one call needs before it measures anything; without it, one call
  // draws nothing and leaves the range alone.
  const bool ready = planes != nullptr && !planes->Empty() && !planes->iteration.empty() &&
                     image.width == planes->width && image.height == planes->height &&
                     display.palette != nullptr && display.colour != nullptr &&
                     display.render != nullptr && display.texture != nullptr;
  const int strips = ready ? std::clamp(runner.ThreadCount(), 1, planes->height) : 1;
  if (strips < 2 || display.fineColouring <= 0) {
    ColourRows(display, image, ColourRequest{}, -1, -1, true);
    return;
  }
  // The range, measured over all rows at once as one call would measure it.
  if (display.rangeHigh == 0 && !display.colouringSuspended) {
    RangeStrips r{planes, strips, std::vector<CountSpan>(static_cast<std::size_t>(strips))};
    runner.RunJobs(&ScanStrip, &r, strips);
    CountSpan all;
    for (const CountSpan& span : r.spans) {
      all.lowest = std::min(all.lowest, span.lowest);
      all.top = std::max(all.top, span.top);
    }
    int low = 0;
    int highest = 0;
    RangeOf(all, display.limit, low, highest);
    if (highest == 0) return;  // nothing to draw, as one call would find
    display.rangeLow = low;
    display.rangeHigh = highest;
    display.refine.state = kRefineNotStarted;
  }
  int first = -1;
  int end = -1;
  FramePlan plan;
  if (!PrepareFrame(display, image, ColourRequest{}, first, end, nullptr, nullptr, nullptr, true,
                    plan)) {
    return;
  }
  if (plan.path != Path::kNormal || !plan.fine) {
    ColourPlanRows(plan, image, first, end);
    return;
  }
  const std::size_t kept =
      static_cast<std::size_t>(plan.height - StripStart(1, strips, plan.height)) *
      static_cast<std::size_t>(plan.width);
  if (scratch.size < kept) {
    // Left unwritten here: the strips touch their own pages first, in parallel.
    scratch.values.reset();
    scratch.values.reset(new std::uint16_t[3 * kept]);
    scratch.size = kept;
    PrepareLargeBuffer(scratch.values.get(), 3 * kept * sizeof(std::uint16_t));
  }
  FineStrips f{&plan, &image, strips, scratch.values.get(),
               std::vector<Carry>(static_cast<std::size_t>(strips))};
  runner.RunJobs(&FineStripValues, &f, strips);
  // The error into strip k: what strip 0 carried out plus the sums of the
  // strips between, in the low byte.
  Carry in = f.carries[0];
  for (int k = 1; k < strips; ++k) {
    const Carry sums = f.carries[static_cast<std::size_t>(k)];
    f.carries[static_cast<std::size_t>(k)] = in;
    in = {(in.r + sums.r) & 255, (in.g + sums.g) & 255, (in.b + sums.b) & 255};
  }
  runner.RunJobs(&FineStripDither, &f, strips - 1);
}

void ColourPictureForSaving(DisplayState& display) {
  if (display.colourPool == nullptr || display.stripCount < 2) {
    ColourRows(display, display.frameImage, ColourRequest{}, -1, -1, true);
    return;
  }
  // Freed again at once: saving is rare, and a frame's 16-bit values are
  // several megabytes.
  FineScratch scratch;
  ColourFineRowsInStrips(display, display.frameImage, *display.colourPool, scratch);
}

void ColourFrame(DisplayState& display, ImageBitmap& image, const ColourRequest& request,
                 bool noOverlay) {
  ColourRequest req = request;
  if (display.rangeHigh == 0) req.recompute = true;
  {
    std::lock_guard<std::mutex> hold(image.lock);
    JobRunner* pool = display.colourPool;
    int strips = display.stripCount;
    if (req.animationFrame && display.animationPool != nullptr) {
      pool = display.animationPool;
      strips = pool->ThreadCount();
    }
    if (pool != nullptr && !req.recompute && strips > 1) {
      int first = -1;
      int end = -1;
      FramePlan plan;
      if (PrepareFrame(display, image, req, first, end, nullptr, nullptr, nullptr, true, plan)) {
        StripBatch batch{&plan, &image, std::min(strips, std::max(1, plan.height))};
        pool->RunJobs(&ColourStrip, &batch, batch.strips);
      }
    } else {
      ColourRows(display, image, req, -1, -1, true);
    }
  }
  if (!noOverlay) TextStep(display, image);
}

void CacheImage(DisplayState& display, bool freeze, const ImageBitmap* source) {
  if (!display.cachedImage.Exists()) return;
  if (freeze) {
    const ImageBitmap& shown = RefinedOnShow(display) ? display.refinedImage : display.frameImage;
    std::lock_guard<std::mutex> hold(display.cachedImage.lock);
    CopyImageRows(shown, display.cachedImage, 0, display.cachedImage.height);
  } else if (source != nullptr) {
    {
      std::lock_guard<std::mutex> hold(display.cachedImage.lock);
      if (source != &display.cachedImage) {
        CopyImageRows(*source, display.cachedImage, 0, display.cachedImage.height);
      }
    }
    display.dissolveAlpha = 0;
    display.dissolveOn = true;
    display.nextDissolveTime = ElapsedTime(1000.0) + 150;
  }
  display.cacheIsSource = freeze;
}

void ColourProgressivePicture(DisplayState& display) {
  ColourRequest request;
  request.recompute = true;
  ColourFrame(display, display.frameImage, request);
}

void ColourFinalPicture(DisplayState& display, bool smoothing) {
  ColourRequest request;
  if (smoothing) {
    // Keeps the range the first colouring measured, and with it a refined
    // picture that is already complete.
    ColourFrame(display, display.frameImage, request);
    return;
  }
  // A fresh range from the planes alone; the refinement pass starts over.
  request.recompute = true;
  ColourFrame(display, display.frameImage, request);
}

void RestartProgressiveColouring(DisplayState& display) { ResetColouringState(display); }

void ResetColouringState(DisplayState& display) {
  display.rangeLow = 0;
  display.rangeHigh = 0;
  display.refine.state = kRefineNotStarted;
}
