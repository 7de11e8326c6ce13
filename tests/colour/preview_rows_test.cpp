#include "colour/preview_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "colour/colourizer.h"
#include "colour_scene.h"
#include "engine/kernel_mode.h"
#include "maths/lane_maths.h"

namespace {

struct ModeGuard {
  ~ModeGuard() { SetKernelMode(KernelMode::Auto); }
};

std::vector<KernelMode> EveryMode() {
  std::vector<KernelMode> modes{KernelMode::Scalar};
  if (KernelModeAvailable(KernelMode::Avx2)) modes.push_back(KernelMode::Avx2);
  if (KernelModeAvailable(KernelMode::Avx512)) modes.push_back(KernelMode::Avx512);
  return modes;
}

// The per-pixel previews as the colourizer's rules state them, written out
// here on their own: positions truncated after clamping, black outside.
int Trunc(double v) {
  if (!(v > -1e9)) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(v);
}

struct Case {
  double angle;
  double scale;
  double zoomX, zoomY;  // negative: the middle
  double turnX, turnY;
};

// The source (column, row) of memory pixel (x, y), or (-1, -1) outside.
std::pair<int, int> RuleSource(const Case& c, int w, int h, int x, int y) {
  const double sa = maths::Sin(c.angle);
  const double ca = maths::Cos(c.angle);
  int row = 0;
  int col = 0;
  if (c.scale == 1.0) {
    const int cx = static_cast<int>(w * 0.5 + 0.5);
    const int cy = static_cast<int>(h * 0.5 + 0.5);
    const double dx = x - cx;
    const double dy = y - cy;
    row = Trunc(dx * sa + 0.5 + dy * ca + cy);
    col = Trunc(dx * ca + 0.5 - dy * sa + cx);
  } else {
    const double zoomX = c.zoomX >= 0 ? c.zoomX : w / 2;
    const double zoomY = c.zoomY >= 0 ? c.zoomY : h / 2;
    const double turnX = c.turnX >= 0 ? c.turnX : (c.zoomX >= 0 ? c.zoomX : w / 2);
    const double turnY = c.turnY >= 0 ? c.turnY : (c.zoomY >= 0 ? c.zoomY : h / 2);
    double px = x;
    double py = y;
    if (c.angle != 0.0) {
      px = (x - turnX) * ca - (y - turnY) * sa + turnX;
      py = (x - turnX) * sa + (y - turnY) * ca + turnY;
    }
    col = Trunc((px - zoomX) * c.scale + zoomX + 0.5);
    row = Trunc((py - (h - zoomY)) * c.scale + (h - zoomY) + 0.5);
  }
  if (row < 0 || row >= h || col < 0 || col >= w) return {-1, -1};
  return {col, row};
}

std::vector<Case> Cases(int w, int h) {
  std::vector<Case> cases;
  const double off[][2] = {{-1, -1}, {w * 0.3 + 0.25, h * 0.7 - 0.5}, {3.0, h - 2.0}};
  for (double angle : {0.0, 0.3, std::numbers::pi}) {
    for (double scale : {0.25, 1.0, 4.0}) {
      if (scale == 1.0 && angle == 0.0) continue;  // the normal picture
      for (const auto& centre : off) {
        cases.push_back({angle, scale, centre[0], centre[1], -1, -1});
      }
    }
  }
  cases.push_back({0.3, 0.25, w * 0.6, h * 0.4, w * 0.2, 5.5});  // turned about another point
  return cases;
}

std::string Name(const Case& c, KernelMode mode) {
  return std::string(KernelModeName(mode)) + " angle " + std::to_string(c.angle) + " scale " +
         std::to_string(c.scale) + " centre " + std::to_string(c.zoomX) + "," +
         std::to_string(c.zoomY);
}

// An odd size, so rows end in a partial vector in every mode.
constexpr int kW = 101;
constexpr int kH = 67;

}  // namespace

// A preview copied from the frozen picture is, pixel for pixel, the rule's
// nearest source pixel or black, in every kernel mode.
TEST(PreviewRows, CopiedPreviewsFollowThePerPixelRuleInEveryMode) {
  ModeGuard guard;
  for (KernelMode mode : EveryMode()) {
    SetKernelMode(mode);
    for (const Case& c : Cases(kW, kH)) {
      ColourScene s(kW, kH);
      s.Set(0, 0, 10, kStateExact);  // something to measure a range from
      s.display.cacheIsSource = true;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          s.display.cachedImage.Row(y)[x] = 0x5A000000u | static_cast<std::uint32_t>(y << 8 | x);
        }
      }
      ColourRequest request;
      request.angle = c.angle;
      request.scale = c.scale;
      request.zoomX = c.zoomX;
      request.zoomY = c.zoomY;
      request.turnX = c.turnX;
      request.turnY = c.turnY;
      ColourFrame(s.display, s.display.frameImage, request, true);
      int wrong = 0;
      for (int y = 0; y < kH && wrong < 3; ++y) {
        for (int x = 0; x < kW && wrong < 3; ++x) {
          const auto [sx, sy] = RuleSource(c, kW, kH, x, y);
          const std::uint32_t want = sx < 0 ? 0u : s.display.cachedImage.Row(sy)[sx];
          const std::uint32_t got = s.display.frameImage.Row(y)[x];
          if (got != want) {
            ++wrong;
            ADD_FAILURE() << Name(c, mode) << " at " << x << "," << y << ": " << std::hex << got
                          << " != " << want;
          }
        }
      }
    }
  }
}

// Coloured from the planes (no frozen picture), every wide mode draws the
// scalar mode's preview, background rows and the fourth byte included.
TEST(PreviewRows, PlanePreviewsAreTheSameInEveryMode) {
  ModeGuard guard;
  for (const Case& c : Cases(kW, kH)) {
    std::vector<std::uint32_t> first;
    for (KernelMode mode : EveryMode()) {
      SetKernelMode(mode);
      ColourScene s(kW, kH);
      s.colour.BackShading = 0.5f;
      s.palette.SetBackground(0x204060);
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          if ((x + 3 * y) % 7 == 0) continue;  // some cells not computed
          s.Set(x, y, static_cast<std::uint32_t>((x * 13 + y * 7) % 300),
                (x + y) % 5 == 0 ? kStateFinal : kStateExact, 0.0f, -1.0f,
                static_cast<std::uint8_t>(x * 2 + y));
        }
      }
      for (std::uint32_t& p : s.display.frameImage.pixels) p = 0x77000000u;
      ColourRequest request;
      request.angle = c.angle;
      request.scale = c.scale;
      request.zoomX = c.zoomX;
      request.zoomY = c.zoomY;
      ColourFrame(s.display, s.display.frameImage, request, true);
      if (first.empty()) {
        first = s.display.frameImage.pixels;
        continue;
      }
      EXPECT_EQ(s.display.frameImage.pixels, first) << Name(c, mode);
    }
  }
}

// Runs that start anywhere in a row give the per-pixel indices, far
// positions and a huge scale included.
TEST(PreviewRows, SourcesOfAnyRunMatchThePlainForm) {
  ModeGuard guard;
  PreviewMap far;
  far.width = kW;
  far.height = kH;
  far.scale = 1e12;
  far.zoomX = 50.5;
  far.fromTop = 20.0;
  PreviewMap turned = far;
  turned.scale = 0.7;
  turned.turned = true;
  turned.sa = maths::Sin(2.0);
  turned.ca = maths::Cos(2.0);
  turned.turnX = 40.0;
  turned.turnY = 30.0;
  PreviewMap rotate = turned;
  rotate.rotate = true;
  rotate.cx = 51;
  rotate.cy = 34;
  for (KernelMode mode : EveryMode()) {
    SetKernelMode(mode);
    for (const PreviewMap& m : {far, turned, rotate}) {
      for (int y : {0, 20, kH - 1}) {
        for (int x0 : {0, 1, 7, 93}) {
          std::vector<std::int32_t> got(static_cast<std::size_t>(kW - x0));
          PreviewSources(m, y, x0, kW - x0, got.data());
          for (int k = 0; k < kW - x0; ++k) {
            ASSERT_EQ(got[static_cast<std::size_t>(k)], PreviewSourcePlain(m, y, x0 + k))
                << KernelModeName(mode) << " row " << y << " column " << x0 + k;
          }
        }
      }
    }
  }
}
