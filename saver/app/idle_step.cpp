/*
 * Gives each pass at most one animation or fade to serve, then spends the rest of it on the frame,
 * its refinement and the location queue. The returned flag decides whether the loop blocks or
 * polls next. Work left unreported on a complete frame would therefore stall until a message
 * arrives.
 */
#include "app/idle_step.h"

bool IdleStep(IdleHost& host, IdleTimes& times) {
  bool busy = false;
  int slice = 0;
  if (host.ZoomAnimationStep()) {
    slice = kZoomAnimationSliceMs;
    busy = true;
  } else if (host.DissolveRunning()) {
    slice = kDissolveSliceMs;
    busy = true;
    const std::int64_t now = host.NowMs();
    // A redraw that is not due yet still counts as busy, so the loop keeps polling until it is.
    if (now - times.lastDissolveFrame > kDissolveFrameMs) {
      host.RecolourAndPaint();
      times.lastDissolveFrame = now;
    }
  } else if (host.ScreenTextFading()) {
    busy = true;
    const std::int64_t now = host.NowMs();
    if (now - times.lastTextFrame > kTextFrameMs) {
      host.RecolourAndPaint();
      times.lastTextFrame = now;
    }
  } else if (host.FrameComplete() && host.PaletteFadeWaiting()) {
    busy = true;
    const std::int64_t now = host.NowMs();
    if (now - times.lastFadeFrame > kDissolveFrameMs) {
      host.RecolourAndPaint();
      times.lastFadeFrame = now;
    }
  } else if (host.SlideshowRunning()) {
    slice = kSlideshowSliceMs;
  }
  if (!host.FrameComplete()) {
    host.RenderTick(slice);
    host.GovernorPause();
  }
  // Asked afresh, not as an else: the slice above may have just completed the frame.
  if (host.FrameComplete()) {
    if (host.RefinementStep()) busy = true;
    host.GovernorPause();
  }
  if (host.ZoomAnimationRunning()) {
    host.HoldQueue();
  } else {
    host.QueueTick();
  }
  return busy;
}

int RunMainLoop(MessagePump& pump, IdleHost& host) {
  IdleTimes times;
  bool busy = false;
  for (;;) {
    const bool wait = host.FrameComplete() && !busy && !host.ZoomAnimationRunning();
    const MessagePump::Outcome outcome = wait ? pump.WaitAndDispatch() : pump.PollAndDispatch();
    if (outcome == MessagePump::Outcome::Quit) return pump.QuitCode();
    busy = IdleStep(host, times);
  }
}
