#include "app/progressive_refresh.h"

RefreshTickResult RefreshTick(RefreshState& state, bool planesExist, bool minimised,
                              bool dissolveRunning) {
  RefreshTickResult result;
  if (state.phase == kRefreshOff || !planesExist) return result;
  if (state.phase == kRefreshArmed) {
    // The counter passes its threshold on every tick, so an armed tick always
    // becomes due: the picture is repainted on every second tick.
    state.counter += 5000;
    if (state.counter > 2499) {
      state.counter = 0;
      if (!minimised) state.phase = kRefreshDue;
    }
  } else if (state.phase == kRefreshDue) {
    state.phase = kRefreshArmed;
    result.enablePainting = true;
    result.recolourAndPaint = !dissolveRunning;
  }
  return result;
}

int RefreshPeriod(bool frameComplete, bool zoomAnimation, bool colourAnimationOrSlideshow) {
  if (frameComplete && !zoomAnimation) return 0;
  if (zoomAnimation) return kRefreshZoomMs;
  return colourAnimationOrSlideshow ? kRefreshAnimatedMs : kRefreshIdleMs;
}
