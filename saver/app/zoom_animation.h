#pragma once
#include <cstdint>

#include "app/slideshow_geometry.h"

// The animated zoom from the old picture into the next view: the old picture
// is scaled and turned onto the target rectangle while the new frame renders
// behind it. Frames are timed by the wall clock, 40 a second: when rendering
// is slow, frames are skipped, so the zoom never takes longer than planned.
inline constexpr int kZoomInFrames = 160;
inline constexpr int kZoomOutFrames = 80;
inline constexpr int kAnimationFrameMs = 25;

struct ZoomAnimation {
  bool running = false;
  bool started = false;  // the new frame has been started; frames are timed from then
  std::int64_t startMs = 0;
  int totalFrames = 0;
  int lastIndex = 0;  // frame index shown last
  int framesDrawn = 0;
  TargetRect target;
  double startAngle = 0.0;  // minus the turn of the new view
};

// What the animation wants at `nowMs`.
struct ZoomFrameTick {
  enum class Kind { kWait, kDraw, kFinished } kind = Kind::kWait;
  AnimationPose pose;  // for kDraw
};

// Sets up a fresh animation (not started: its clock starts with the frame).
void BeginZoomAnimation(ZoomAnimation& animation, int totalFrames, const TargetRect& target,
                        double turn);

// Advances the frame index from the clock: a frame index not above the last
// one shown waits; one up to the total is drawn (and counted); beyond the
// total the animation is over. An animation not yet started waits.
ZoomFrameTick NextAnimationTick(ZoomAnimation& animation, std::int64_t nowMs, int width,
                                int height);
