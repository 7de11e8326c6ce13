// The planes of a finished frame do not depend on how many threads render
// it, how many bands it is cut into, how the slices fall, which kernel mode
// runs, or what else the machine is doing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/elapsed_time.h"
#include "engine/frame_harness.h"
#include "engine/frame_views.h"
#include "engine/kernel_mode.h"
#include "support/plane_compare.h"

namespace {

// Boundaries, filaments and inside areas of every map (degree 2 to 9), and
// Julia sets.
const TestView kViews[] = {
    {"whole set", -2.4, -1.3, 2.6, 0, false, 0.0, 0.0},
    {"seahorse valley", -0.80, 0.10, 0.08, 0, false, 0.0, 0.0},
    {"cubic", -1.3, -1.3, 2.6, 1, false, 0.0, 0.0},
    {"quartic", -1.3, -1.3, 2.6, 2, false, 0.0, 0.0},
    {"quintic", -1.3, -1.3, 2.6, 3, false, 0.0, 0.0},
    {"degree six", -1.2, -1.2, 2.4, 4, false, 0.0, 0.0},
    {"degree seven", -1.2, -1.2, 2.4, 5, false, 0.0, 0.0},
    {"degree eight", -1.2, -1.2, 2.4, 6, false, 0.0, 0.0},
    {"degree nine", -1.2, -1.2, 2.4, 7, false, 0.0, 0.0},
    {"julia", -1.6, -1.2, 2.4, 0, true, -0.12, 0.75},
    {"cubic julia", -1.4, -1.2, 2.4, 1, true, 0.4, 0.1},
};

struct Look {
  const char* name;
  bool antialias, texture, light;
};
const Look kLooks[] = {
    {"antialiased, textured, lit", true, true, true},
    {"antialiased, lit", true, false, true},
    {"textured, lit, no antialiasing", false, true, true},
};

constexpr int kWidth = 96;
constexpr int kHeight = 64;

void Apply(FrameHarness& h, const TestView& v, const Look& look) {
  ApplyView(h, v);
  h.settings.AntialiasOn = look.antialias;
  h.texture.Texture = look.texture;
  h.texture.Light3D = look.light;
}

::testing::AssertionResult SameFrame(const FrameHarness& want, const FrameHarness& got) {
  if (want.location.Limit != got.location.Limit) {
    return ::testing::AssertionFailure()
           << "limit " << want.location.Limit << " expected, " << got.location.Limit << " got";
  }
  const PixelBuffers& a = want.planes;
  const PixelBuffers& b = got.planes;
  for (const auto& result : {SamePlane("iteration", a.iteration, b.iteration, a.width),
                             SamePlane("smoothing", a.smoothing, b.smoothing, a.width),
                             SamePlane("shading", a.shading, b.shading, a.width),
                             SamePlane("coverage", a.coverage, b.coverage, a.width)}) {
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

// How a frame is rendered: threads, bands, and whether slices are short
// real-time ones (bands then stop and hand over work wherever the clock says).
struct RenderRun {
  const char* name;
  int threads;
  int bands;
  bool sliced;
  bool busyNeighbours;
};

// Other threads spinning beside the render, so the scheduler moves the
// bands' threads around and slices end at unpredictable cells.
class BusyThreads {
 public:
  explicit BusyThreads(int count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        unsigned x = 1;
        while (!stop_.load(std::memory_order_relaxed)) x = x * 1664525u + 1013904223u;
        sink_.fetch_add(x, std::memory_order_relaxed);
      });
    }
  }
  ~BusyThreads() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> sink_{0};
  std::vector<std::thread> threads_;
};

void RenderWith(FrameHarness& h, const RenderRun& run) {
  if (!run.sliced) {
    h.RenderFrame();
    return;
  }
  h.renderer->SetUnlimitedSlices(false);
  h.renderer->SetClock(&ElapsedTime);
  h.renderer->StartFrame();
  while (h.renderer->FrameActive()) h.renderer->RenderTick(RenderSlice{.ms = 1});
}

const RenderRun kRuns[] = {
    {"2 threads, 2 bands", 2, 2, false, false},
    {"5 threads, 5 bands", 5, 5, false, false},
    {"2 threads, 5 bands", 2, 5, false, false},
    {"2 threads, 1 ms slices, busy neighbours", 2, 2, true, true},
    {"5 threads, 7 bands, 1 ms slices, busy neighbours", 5, 7, true, true},
};

class KernelModeScope {
 public:
  explicit KernelModeScope(KernelMode mode) { SetKernelMode(mode); }
  ~KernelModeScope() { SetKernelMode(KernelMode::Auto); }
};

}  // namespace

TEST(ThreadIndependence, EveryRunGivesTheOneThreadPlanes) {
  for (const Look& look : kLooks) {
    for (const TestView& v : kViews) {
      SCOPED_TRACE(testing::Message() << v.name << ", " << look.name);
      FrameHarness reference(kWidth, kHeight, 1);
      Apply(reference, v, look);
      reference.RenderFrame();
      for (const RenderRun& run : kRuns) {
        SCOPED_TRACE(run.name);
        FrameHarness h(kWidth, kHeight, run.threads, run.bands);
        Apply(h, v, look);
        {
          const BusyThreads busy(run.busyNeighbours ? 2 : 0);
          RenderWith(h, run);
        }
        ASSERT_TRUE(SameFrame(reference, h));
      }
    }
  }
}

TEST(ThreadIndependence, EveryKernelModeGivesTheSamePlanesOnAnyThreadCount) {
  std::vector<KernelMode> modes{KernelMode::Scalar};
  if (KernelModeAvailable(KernelMode::Avx2)) modes.push_back(KernelMode::Avx2);
  if (KernelModeAvailable(KernelMode::Avx512)) modes.push_back(KernelMode::Avx512);
  const Look& look = kLooks[0];
  for (const TestView& v : {kViews[0], kViews[1], kViews[5], kViews[9]}) {
    SCOPED_TRACE(v.name);
    FrameHarness reference(kWidth, kHeight, 1);
    Apply(reference, v, look);
    {
      const KernelModeScope scalar(KernelMode::Scalar);
      reference.RenderFrame();
    }
    for (const KernelMode mode : modes) {
      for (const RenderRun& run : {kRuns[1], kRuns[3]}) {
        SCOPED_TRACE(testing::Message() << KernelModeName(mode) << ", " << run.name);
        FrameHarness h(kWidth, kHeight, run.threads, run.bands);
        Apply(h, v, look);
        {
          const KernelModeScope scope(mode);
          const BusyThreads busy(run.busyNeighbours ? 2 : 0);
          RenderWith(h, run);
        }
        ASSERT_TRUE(SameFrame(reference, h));
      }
    }
  }
}

// Inside areas are filled in squares without iterating them. Which squares
// are filled must not depend on where the bands meet: a wrongly filled cell
// (an escaping point between the square's border samples) would otherwise
// change with the band count, and with it the count range that stretches
// the palette over the whole picture.
TEST(ThreadIndependence, TheBandCountDoesNotMoveTheInteriorFill) {
  // Large enough that the seahorse valley holds a wrongly fillable square.
  constexpr int kWide = 640;
  constexpr int kHigh = 360;
  for (const TestView& v : {kViews[0], kViews[1], kViews[9]}) {
    SCOPED_TRACE(v.name);
    FrameHarness reference(kWide, kHigh, 2, 2);
    Apply(reference, v, kLooks[2]);
    reference.RenderFrame();
    for (const int bands : {3, 8, 13, 32}) {
      SCOPED_TRACE(testing::Message() << bands << " bands");
      FrameHarness h(kWide, kHigh, 2, bands);
      Apply(h, v, kLooks[2]);
      h.RenderFrame();
      ASSERT_TRUE(SameFrame(reference, h));
    }
  }
}
