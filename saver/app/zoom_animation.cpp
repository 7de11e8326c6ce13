/*
 * Turns clock time into frame numbers and poses for an animated zoom. Setup leaves the clock
 * stopped; ticks wait until the caller has set startMs and started.
 */
#include "app/zoom_animation.h"

void BeginZoomAnimation(ZoomAnimation& animation, int totalFrames, const TargetRect& target,
                        double turn) {
  animation = ZoomAnimation{};
  animation.running = true;
  animation.totalFrames = totalFrames;
  animation.target = target;
  animation.startAngle = -turn;
}

ZoomFrameTick NextAnimationTick(ZoomAnimation& animation, std::int64_t nowMs, int width,
                                int height) {
  ZoomFrameTick tick;
  if (!animation.running || !animation.started) return tick;
  const std::int64_t index = (nowMs - animation.startMs) / kAnimationFrameMs;
  if (index <= animation.lastIndex) return tick;
  // The cap keeps the cast within int. With 80 frames, 2000 ms gives index 80, which is drawn, and
  // 2025 ms gives 81, which finishes.
  animation.lastIndex =
      static_cast<int>(index > animation.totalFrames + 1 ? animation.totalFrames + 1 : index);
  if (index > animation.totalFrames) {
    tick.kind = ZoomFrameTick::Kind::kFinished;
    return tick;
  }
  tick.kind = ZoomFrameTick::Kind::kDraw;
  tick.pose = ZoomAnimationPose(animation.lastIndex, animation.totalFrames, animation.startAngle,
                                animation.target, width, height);
  ++animation.framesDrawn;
  return tick;
}
