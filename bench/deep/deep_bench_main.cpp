// kivdeep-bench: the time a user waits for a deep frame, against the plain
// frame of the same view where double still resolves it.
//
//   kivdeep-bench RE IM ZOOM LIMIT [WxH] [THREADS] [unlit] [scaled]
//
// ZOOM is the plane height of ReferenceHeight (784) pixels, as in a location
// file; below 1e-300 (or at any depth with "scaled") its power of ten is kept
// apart and the kernel takes scaled deltas. At ZOOM >= 1e-13 the plain frame is drawn first and its
// adapted limit is the one the perturbed frame takes. Antialiasing is off; the texture and the
// relief light are on (the default) unless "unlit" is given. Prints the times, the reference
// orbit's share and its memory.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "deep_render.h"
#include "engine/bilinear_skip.h"
#include "frame_render.h"
#include "palette_seed.h"
#include "reference_orbit.h"

namespace {

double Ms(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: kivdeep-bench RE IM ZOOM LIMIT [WxH] [THREADS] [unlit] [scaled]\n");
    return 2;
  }
  const char* re = argv[1];
  const char* im = argv[2];
  const double zoom = std::strtod(argv[3], nullptr);
  bool unlit = false, scaled = false;
  for (int i = 7; i < argc; ++i) {
    unlit = unlit || std::string(argv[i]) == "unlit";
    scaled = scaled || std::string(argv[i]) == "scaled";
  }
  // The zoom's digits and its power of ten apart.
  const std::string zoomText = argv[3];
  const std::size_t e = zoomText.find_first_of("eE");
  const double zoomDigits = std::strtod(zoomText.substr(0, e).c_str(), nullptr);
  const int zoomExponent = e == std::string::npos ? 0 : std::atoi(zoomText.c_str() + e + 1);
  scaled = (scaled || zoom < kMinDeepZoom) && zoomExponent != 0;
  int limit = std::atoi(argv[4]);
  int width = 1920, height = 1080;
  if (argc > 5) std::sscanf(argv[5], "%dx%d", &width, &height);
  const int threads = argc > 6 ? std::atoi(argv[6]) : 0;
  double centreRe = 0.0, centreIm = 0.0;
  if (!DecimalAsDouble(re, centreRe) || !DecimalAsDouble(im, centreIm) ||
      !(scaled ? zoomDigits > 0.0 : zoom > 0.0)) {
    std::fprintf(stderr, "kivdeep-bench: RE, IM and ZOOM must be numbers\n");
    return 2;
  }

  Scene base;
  ApplyGeneratedPalette(base, 7);
  base.settings.render.AntialiasOn = false;
  if (unlit) {
    base.settings.texture.Texture = false;
    base.settings.texture.Light3D = false;
  }
  FrameRequest request;
  request.size = {width, height};
  request.threads = threads;

  if (zoom >= kMinZoom) {
    Scene plain = base;
    FractalLocation& l = plain.settings.location;
    l.Zoom = zoom;
    l.Limit = limit;
    const PixelSteps steps = ComputePixelSteps(l, request.referenceHeight);
    l.AValue = centreRe - (width / 2) * steps.column.re - (height / 2) * steps.row.re;
    l.BValue = centreIm - (width / 2) * steps.column.im - (height / 2) * steps.row.im;
    FrameStorage storage;
    RenderFrame(plain, request, {}, &storage);  // settles the limit, warms the storage
    limit = plain.settings.location.Limit;
    Scene again = plain;
    const auto t0 = std::chrono::steady_clock::now();
    FrameResult frame = RenderFrame(again, request, {}, &storage);
    std::printf("plain frame        %9.1f ms  (limit %d)\n", Ms(t0), limit);
  }

  Scene deep = base;
  deep.settings.deep.centreRe = re;
  deep.settings.deep.centreIm = im;
  deep.settings.deep.zoom = scaled ? zoomDigits : zoom;
  deep.settings.deep.zoomExponent = scaled ? zoomExponent : 0;
  deep.settings.location.Limit = limit;
  FrameStorage storage;
  DeepFigures f;
  {
    // Warms the storage and the caches; the skipping frame is the quick one.
    Scene warm = deep;
    RenderDeep(warm, request, {}, storage, &f, true);
  }
  for (const bool skip : {false, true}) {
    Scene run = deep;
    RenderDeep(run, request, {}, storage, &f, skip);
    std::printf("perturbation frame %9.1f ms  (limit %d, %d bits, %s)\n", f.totalMs, limit,
                f.precisionBits,
                !skip       ? "every iteration"
                : f.skipped ? "skipping iterations"
                            : "too shallow to skip");
    std::printf("  reference orbit  %9.1f ms  %5.1f%% of the frame, %zu entries, %.1f MB, %s %d\n",
                f.orbitMs, 100.0 * f.orbitMs / f.totalMs, f.orbitEntries,
                static_cast<double>(f.orbitEntries) * 2 * sizeof(double) / 1e6,
                f.nucleusPeriod > 0 ? "at the nucleus of period" : "at the centre",
                f.nucleusPeriod);
    if (skip) std::printf("  table of skips   %9.1f ms\n", f.tableMs);
    std::printf("  pixels           %9.1f ms  (%lld rebases)\n", f.pixelsMs,
                static_cast<long long>(f.rebases));
  }
  // The table holds one run per reference entry (a binary tree without its
  // leaves) and one index; an orbit of one period (a nucleus reference, at
  // most 20001 entries) a second run from every index.
  const double run = static_cast<double>(sizeof(BilinearTable::Step));
  const double index = static_cast<double>(sizeof(std::int32_t));
  std::printf(
      "memory per million reference iterations: orbit %.0f MB, table of skips %.0f MB "
      "(%.0f MB for one period of a nucleus)\n",
      2.0 * sizeof(double), run + index, 2.0 * run + index);
  return 0;
}
