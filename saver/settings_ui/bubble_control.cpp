/*
 * Runs a slider whose bubble is dragged, paged toward the mouse or moved by keys, as a state
 * machine on BubbleState. Input calls change the mode and position, work out the layout and ask
 * the BubbleHost for timers, capture, painting and notifications. Timer ticks come back through
 * BubbleTimer, which fades the glow or takes the next paging step. Hit tests and mouse positions
 * rest on the stored layout, so the control must be laid out before mouse input.
 */
#include "settings_ui/bubble_control.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of the range up to value. The dialog never sets an empty range;
// if one is set anyway, every position sits at the track's left end rather
// than dividing by zero.
double Share(const BubbleState& s, double value) {
  return s.max == s.min ? 0.0 : (value - s.min) / (s.max - s.min);
}

// The position under client column x.
int PositionAt(const BubbleState& s, int x) {
  const BubbleLayout& l = s.layout;
  if (l.trackWidth <= 0) return s.min;
  // Rounds to the nearest position: with the range 0..100 and a track of 200 px from 10, x = 62
  // gives 26.5, cut to 26. Columns off the track give positions outside the range, so the callers
  // limit pos themselves.
  return static_cast<int>(std::trunc((x - l.trackLeft) / l.trackWidth * (s.max - s.min) + 0.5)) +
         s.min;
}

// Full glow that then fades (a key, a repeat step, the focus).
void GlowToFull(BubbleState& s, BubbleHost& host) {
  s.glow = 1.0;
  if (!s.fadeTimerRunning) {
    host.StartTimer(kBubbleFadeTimer, kBubbleFadeMs);
    s.fadeTimerRunning = true;
  }
}

// Full glow that stays while the bubble is worked or hovered.
void GlowHeld(BubbleState& s, BubbleHost& host) {
  s.glow = 1.0;
  if (s.fadeTimerRunning) {
    host.StopTimer(kBubbleFadeTimer);
    s.fadeTimerRunning = false;
  }
}

void GlowFades(BubbleState& s, BubbleHost& host) {
  if (s.glow > 0 && !s.fadeTimerRunning) {
    host.StartTimer(kBubbleFadeTimer, kBubbleFadeMs);
    s.fadeTimerRunning = true;
  }
}

void StartRepeat(BubbleState& s, BubbleHost& host, int id, int periodMs) {
  if (s.repeatTimer != 0 && s.repeatTimer != id) host.StopTimer(s.repeatTimer);
  host.StartTimer(id, periodMs);
  s.repeatTimer = id;
}

void StopRepeat(BubbleState& s, BubbleHost& host) {
  if (s.repeatTimer != 0) host.StopTimer(s.repeatTimer);
  s.repeatTimer = 0;
}

// Layout and picture are brought up to date before Notify, because the parent answers inside that
// call and may ask for or set the position.
void Commit(BubbleState& s, BubbleHost& host) {
  LayOutBubble(s);
  host.Repaint();
  host.Notify(kBubbleThumbPosition, s.pos);
}

// One auto-repeat step toward the target; arriving under the mouse turns a
// held button into a drag.
void RepeatStep(BubbleState& s, BubbleHost& host) {
  const BubbleLayout& l = s.layout;
  const bool onTrack = l.trackLeft < s.pressX && s.pressX < l.trackLeft + l.trackWidth;
  const int step = onTrack ? s.page : s.line;
  GlowToFull(s, host);
  // The limits keep a step from passing the target: from 50 with a page of 10 and the target 43,
  // max(0, 43, 40) stops at 43.
  if (s.target <= s.pos) {
    s.pos = std::max({s.min, s.target, s.pos - step});
  } else {
    s.pos = std::min({s.target, s.max, s.pos + step});
  }
  s.trackPos = s.pos;
  if (s.pos == s.target) {
    // pressX already holds the latest mouse column, so with dragStartPos set here the drag goes on
    // from this spot without a jump.
    s.dragStartPos = s.pos;
    StopRepeat(s, host);
    s.mode = BubbleMode::Drag;
  }
  Commit(s, host);
}

}  // namespace

void LayOutBubble(BubbleState& s, double left, double top, double width, double height) {
  BubbleLayout& l = s.layout;
  l.left = left;
  l.top = top;
  l.width = width;
  l.height = height;
  LayOutBubble(s);
}

// The track is shorter than the control by the bubble's diameter plus 2, which leaves room for the
// bubble at both ends. A 200 x 24 area at 0 gives a diameter of 20.5, a track of 177.5 from 11.25,
// and centres from 11 to 188 once trunc puts them on whole pixels.
void LayOutBubble(BubbleState& s) {
  BubbleLayout& l = s.layout;
  l.trackHeight = 5.0;
  const double cy = l.height * 0.5 + l.top + 1;
  l.trackTop = cy - 2;
  const double d = std::min(l.height, l.width) - 3.5;
  const double r = d / 2;
  l.thumbSize = d;
  l.trackWidth = l.width - (d + 2);
  l.trackLeft = l.left + r + 1;
  l.thumbTop = cy - r;
  const double centre = std::trunc(Share(s, s.pos) * l.trackWidth + l.trackLeft);
  l.thumbLeft = centre - r;
}

bool InBubbleThumb(const BubbleLayout& l, int x, int y) {
  return x >= l.thumbLeft && x < l.thumbLeft + l.thumbSize && y >= l.thumbTop &&
         y < l.thumbTop + l.thumbSize;
}

int BubbleGetPos(const BubbleState& s) { return s.mode == BubbleMode::Drag ? s.trackPos : s.pos; }

// Sends no notification and leaves trackPos alone; in a drag, BubbleButtonUp writes trackPos over
// whatever was set here.
void BubbleSetPos(BubbleState& s, BubbleHost& host, bool redraw, int position) {
  if (position != s.pos) {
    s.pos = position;
    LayOutBubble(s);
  }
  if (redraw) host.Repaint();
}

void BubbleSetRange(BubbleState& s, BubbleHost& host, bool redraw, int min, int max) {
  s.min = min;
  s.max = max;
  LayOutBubble(s);
  if (redraw) host.Repaint();
}

void BubbleMouseMove(BubbleState& s, BubbleHost& host, int x, int y) {
  s.currentX = x;
  s.currentY = y;
  const BubbleLayout& l = s.layout;
  switch (s.mode) {
    case BubbleMode::Drag: {
      if (l.trackWidth <= 0) return;
      // Measured from where the drag began, so a bubble gripped off its middle does not jump to
      // the mouse: from 50 on a 200 px track, 30 px to the right give 130 / 200 x 100 = 65.
      const double moved = (x - s.pressX) + Share(s, s.dragStartPos) * l.trackWidth;
      int next = static_cast<int>(std::trunc(moved / l.trackWidth * (s.max - s.min) + 0.5 + s.min));
      next = std::clamp(next, std::min(s.min, s.max), std::max(s.min, s.max));
      if (next != s.trackPos) {
        s.trackPos = next;
        host.Notify(kBubbleThumbTrack, s.trackPos);
        LayOutBubble(s);
        host.Repaint();
      }
      break;
    }
    case BubbleMode::Paging:
      s.pressX = x;
      s.pressY = y;
      s.target = PositionAt(s, x);
      break;
    case BubbleMode::Idle:
      if (InBubbleThumb(l, x, y)) {
        s.mode = BubbleMode::Hover;
        GlowHeld(s, host);
        // With the capture held, the move that leaves the bubble is reported even outside the
        // window, and that move ends the hover.
        host.CaptureMouse(true);
        host.Repaint();
      }
      break;
    case BubbleMode::Hover:
      if (!InBubbleThumb(l, x, y)) {
        s.mode = BubbleMode::Idle;
        GlowFades(s, host);
        host.CaptureMouse(false);
        host.Repaint();
      }
      break;
  }
}

void BubbleButtonDown(BubbleState& s, BubbleHost& host, int x, int y) {
  // Taking the focus comes first: it can bring on BubbleFocus, which starts a fade, and GlowHeld
  // further down then stops it again.
  host.TakeFocus();
  s.pressX = x;
  s.pressY = y;
  if (s.mode == BubbleMode::Hover) host.CaptureMouse(false);
  s.target = PositionAt(s, x);
  const BubbleLayout& l = s.layout;
  const bool atBubbleHeight = y >= l.thumbTop && y < l.thumbTop + l.thumbSize;
  if (InBubbleThumb(l, x, y)) {
    s.mode = BubbleMode::Drag;
    GlowHeld(s, host);
    s.dragStartPos = s.pos;
    s.trackPos = s.pos;
    host.CaptureMouse(true);
    return;
  }
  const bool right = atBubbleHeight && x >= l.thumbLeft + l.thumbSize + 1;
  const bool left = atBubbleHeight && x >= l.left && x <= l.thumbLeft - 1;
  if (!right && !left) {
    if (s.mode == BubbleMode::Hover) s.mode = BubbleMode::Idle;
    return;
  }
  // The first step is taken at once and the timers bring the rest. With pos 50, a page of 10 and a
  // press at 75, pos is 60 now, 70 after 250 ms and 75 after 50 ms more, where RepeatStep turns to
  // dragging.
  StartRepeat(s, host, kBubbleFirstRepeatTimer, kBubbleFirstRepeatMs);
  s.mode = BubbleMode::Paging;
  GlowHeld(s, host);
  if (right) {
    const int step = x >= l.trackLeft + l.trackWidth ? s.line : s.page;
    const int toward = std::min(s.target, s.max);
    s.pos = toward < s.pos + step ? toward : s.pos + step;
  } else {
    const int step = x <= l.trackLeft ? s.line : s.page;
    const int toward = std::max(s.target, s.min);
    s.pos = toward > s.pos - step ? toward : s.pos - step;
  }
  s.trackPos = s.pos;
  Commit(s, host);
}

void BubbleButtonUp(BubbleState& s, BubbleHost& host) {
  if (s.mode == BubbleMode::Drag) {
    s.pos = s.trackPos;
    LayOutBubble(s);
    host.Notify(kBubbleThumbPosition, s.pos);
    host.Notify(kBubbleEndTrack, 0);
  } else if (s.mode == BubbleMode::Paging) {
    // Each paging step was already notified by Commit, so no further notification is due here.
    StopRepeat(s, host);
    s.pos = s.trackPos;
    LayOutBubble(s);
  }
  if (s.mode == BubbleMode::Idle) return;
  host.CaptureMouse(false);
  s.mode = BubbleMode::Idle;
  GlowFades(s, host);
  host.Repaint();
}

void BubbleKeyDown(BubbleState& s, BubbleHost& host, BubbleKey key) {
  switch (key) {
    case BubbleKey::PageUp:
      s.pos = std::max(s.pos - s.page, s.min);
      break;
    case BubbleKey::PageDown:
      s.pos = std::min(s.pos + s.page, s.max);
      break;
    case BubbleKey::End:
      s.pos = s.max;
      break;
    case BubbleKey::Home:
      s.pos = s.min;
      break;
    case BubbleKey::Left:
    case BubbleKey::Up:
      s.pos = std::max(s.pos - s.line, s.min);
      break;
    case BubbleKey::Right:
    case BubbleKey::Down:
      s.pos = std::min(s.pos + s.line, s.max);
      break;
    case BubbleKey::Other:
      return;
  }
  LayOutBubble(s);
  GlowToFull(s, host);
  host.Repaint();
  host.Notify(kBubbleThumbPosition, s.pos);
}

void BubbleFocus(BubbleState& s, BubbleHost& host, bool focused) {
  s.focused = focused;
  if (focused) GlowToFull(s, host);
  host.Repaint();
}

void BubbleTimer(BubbleState& s, BubbleHost& host, int id) {
  switch (id) {
    case kBubbleFadeTimer:
      // From 1.0 the glow takes 25 ticks, about 2.5 s; the 0.01 limit swallows the rounding left
      // after them, so the test for exactly zero holds.
      s.glow -= 0.04;
      if (s.glow <= 0.01) s.glow = 0.0;
      if (s.glow == 0.0) {
        host.StopTimer(kBubbleFadeTimer);
        s.fadeTimerRunning = false;
      }
      host.Repaint();
      break;
    case kBubbleFirstRepeatTimer:
      // The quick timer starts before the step, since a step that arrives stops the repeat; the
      // other way round it would run on after arrival.
      StartRepeat(s, host, kBubbleRepeatTimer, kBubbleRepeatMs);
      RepeatStep(s, host);
      break;
    case kBubbleRepeatTimer:
      RepeatStep(s, host);
      break;
    default:
      break;
  }
}

BubbleStrength BubbleStrengthOf(const BubbleState& s) {
  if (s.mode != BubbleMode::Idle) return {255, 150};
  if (s.glow > 0) {
    return {static_cast<int>(std::trunc(s.glow * 65 + 0.5)) + 190,
            static_cast<int>(std::trunc(s.glow * 100 + 0.5)) + 50};
  }
  return {190, 50};
}
