// kivsaver --bench: the cost of the path from the finished picture to the
// screen, and the rate the animated zoom's frames reach.
#include <chrono>
#include <cstdio>

#include "colour/colourizer.h"
#include "x_saver.h"

#include <X11/Xlib.h>

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int XSaver::Bench(int frames) {
  // A finished picture first, as the slideshow shows it before a zoom.
  IdleTimes times;
  const auto renderStart = std::chrono::steady_clock::now();
  while (!core_.FrameComplete() && MsSince(renderStart) < 180000) {
    while (PollAndDispatch() == Outcome::Dispatched) {
    }
    IdleStep(core_, times);
  }
  std::printf("kivsaver bench: %dx%d picture rendered in %.0f ms\n", core_.render.width,
              core_.render.height, MsSince(renderStart));

  auto repaints = [&](const char* what) {
    Paint();  // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) Paint();
    const double ms = MsSince(start) / frames;
    std::printf("kivsaver bench: repaint %dx%d through %s: %.2f ms (%d repaints)\n",
                image_->width(), image_->height(), what, ms, frames);
    return ms;
  };
  const bool shared = image_->Shared();
  const double sharedMs = shared ? repaints("XShmPutImage") : 0.0;
  if (!shared) std::printf("kivsaver bench: no MIT-SHM on this display\n");
  const int screen = DefaultScreen(x_);
  std::unique_ptr<XImageBuffer> sharedImage = std::move(image_);
  image_ = std::make_unique<XImageBuffer>(x_, XVisualIDFromVisual(DefaultVisual(x_, screen)),
                                          DefaultDepth(x_, screen), false);
  image_->Resize(windowWidth_, windowHeight_);
  const double plainMs = repaints("XPutImage");
  if (shared) {
    std::printf("kivsaver bench: XPutImage / XShmPutImage = %.2f\n", plainMs / sharedMs);
    image_ = std::move(sharedImage);
  }

  // Animation frames as the slideshow draws them: the held picture scaled
  // about a point and turned, coloured and painted.
  CacheImage(core_.display, true, nullptr);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    ColourRequest request;
    request.scale = 1.0 - 0.75 * i / frames;
    request.angle = 0.2 * i / frames;
    request.zoomX = core_.render.width * 0.4;
    request.zoomY = core_.render.height * 0.6;
    core_.ColourAnimationFrame(request);
    Paint();
  }
  const double seconds = MsSince(start) / 1000.0;
  std::printf("kivsaver bench: zoom animation %.1f frames/s (%d frames, %s)\n", frames / seconds,
              frames, image_->Shared() ? "XShmPutImage" : "XPutImage");
  return 0;
}
