#pragma once

// Timer 1 of the main window keeps the picture on screen up to date while a
// frame is being computed: it recolours the planes through the palette and
// repaints on every second tick, and re-arms itself at a period that depends
// on what is running.
enum RefreshPhase : int {
  kRefreshOff = 0,
  kRefreshArmed = 1,
  kRefreshDue = 2,
};

struct RefreshState {
  int phase = kRefreshOff;
  int counter = 0;
};

struct RefreshTickResult {
  bool enablePainting = false;
  bool recolourAndPaint = false;  // recolour the frame and repaint the window
};

// One tick of timer 1 (after the timer has been killed): armed ticks become
// due on every second tick unless the window is minimised; a due tick
// repaints, unless a dissolve is drawing the picture itself.
RefreshTickResult RefreshTick(RefreshState& state, bool planesExist, bool minimised,
                              bool dissolveRunning);

// The period to start timer 1 with again, or 0 to leave it stopped (the
// frame is complete and no zoom animation runs).
inline constexpr int kRefreshZoomMs = 40;
inline constexpr int kRefreshAnimatedMs = 100;
inline constexpr int kRefreshIdleMs = 175;
int RefreshPeriod(bool frameComplete, bool zoomAnimation, bool colourAnimationOrSlideshow);
