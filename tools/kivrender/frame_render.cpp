#include "frame_render.h"

#include <chrono>

// Interim frame: plain escape counts in grey, until the saver's renderer and
// colourizer are linked in.
FrameResult RenderFrame(Scene& scene, const FrameRequest& request, const ProgressReport& progress) {
  FrameResult result;
  FramePicture& p = result.picture;
  p.width = request.size.width;
  p.height = request.size.height;
  p.stride = p.width * 4;
  p.pixels.assign(static_cast<std::size_t>(p.stride) * static_cast<std::size_t>(p.height), 0);
  const auto start = std::chrono::steady_clock::now();
  const PixelSteps steps = ComputePixelSteps(scene.location, request.referenceHeight);
  const int limit = scene.location.Limit;
  for (int y = 0; y < p.height; ++y) {
    std::uint8_t* row = p.pixels.data() + static_cast<std::size_t>(p.height - 1 - y) * p.stride;
    for (int x = 0; x < p.width; ++x) {
      const Complex2 c = PixelToComplex(scene.location, steps, x, y);
      double zr = c.re, zi = c.im;
      int n = 0;
      while (n < limit && zr * zr + zi * zi <= 4.0) {
        const double t = zr * zr - zi * zi + c.re;
        zi = 2.0 * zr * zi + c.im;
        zr = t;
        ++n;
      }
      result.kernelIterations += n;
      const auto grey = static_cast<std::uint8_t>(n >= limit ? 0 : (n * 255) / limit);
      row[x * 4 + 0] = grey;
      row[x * 4 + 1] = grey;
      row[x * 4 + 2] = grey;
    }
    if (progress && (y % 64 == 0 || y == p.height - 1)) {
      ProgressSnapshot s;
      s.pass = 0;
      s.passCount = 1;
      s.passFraction = static_cast<double>(y + 1) / p.height;
      s.passName = "every pixel";
      s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      progress(s);
    }
  }
  return result;
}
