/*
 * Runs the slideshow as a state machine on a timer: TimerStep handles the current state, and the
 * handlers choose the next state and the next delay. New pictures are requested by posting to the
 * host and are set up by NextImage, which either shows the new view directly or begins a zoom
 * animation. ZoomAnimationStep then draws that animation, and ShowStep does nothing until
 * FinishZoomAnimation has ended it. The timer states and NextImage share the start of the showing
 * time, the hold flag, the zoom count and the flag for a missing location.
 */
#include "app/slideshow.h"

#include <cstdio>

#include "app/slideshow_host.h"
#include "base/shared_random.h"
#include "base/short_random.h"
#include "persist/settings.h"

namespace {
constexpr int kShowTickMs = 50;         // colours shift 20 times a second
constexpr int kPausedTickMs = 1000;     // paused, or the user is busy
constexpr int kPausedFadeTickMs = 200;  // paused while the screen text fades
constexpr int kFirstShowTickMs = 3000;  // after a new view was asked for
constexpr int kStartTickMs = 5000;      // the start-up picture
constexpr int kQuickTickMs = 100;
constexpr int kTargetWaitMs = 100;
constexpr double kFollowSearchSpeed = 0.15;  // the next target is searched slowly
constexpr int kJuliaPassGrid = 16;

// Antialiasing progress above which a picture whose time is up may finish,
// and at or below which the next step waits for it to advance.
constexpr int kLetFinishAbove = 33;
constexpr int kStalledAtOrBelow = 1;
}  // namespace

Slideshow::Slideshow(Settings& settings, SlideshowHost& host, SharedRandom& random)
    : settings_(settings), host_(host), random_(random) {}

// In milliseconds: 40 seconds plus a random part below 90 seconds.
std::int64_t Slideshow::NextPaletteDelay() { return 40000 + ShortRandom::Next() % 90000; }

void Slideshow::DrawCycling() {
  cycling_.direction = (ShortRandom::Next() & 1) != 0 ? -1 : +1;
  DrawCycleRates(cycling_, random_, host_.PaletteLength(), settings_.colour.RotateSpeed);
  if (host_.FastCycling()) {
    cycling_.cycleRateR *= 4;
    cycling_.cycleRateG *= 4;
    cycling_.cycleRateB *= 4;
  }
}

void Slideshow::RestartShowingTime() { stateStart_ = host_.NowMs(); }

void Slideshow::ScaleCyclingRates(double factor) {
  cycling_.cycleRateR *= factor;
  cycling_.cycleRateG *= factor;
  cycling_.cycleRateB *= factor;
}

// Clearing noLocation_ stops ShowStep from asking for a queued location again and again over the
// new view.
void Slideshow::ShowNewViewFor(std::int64_t startMs) {
  stateStart_ = startMs;
  noLocation_ = false;
}

void Slideshow::StartFollowingSearch() {
  host_.StartZoomSearch(settings_.location, searchGrid_, kFollowSearchSpeed, true);
}

// A running slideshow is stopped whatever lParam is. When it is off, 1 starts with the picture
// already on screen and other values fetch a new location first.
void Slideshow::StartStop(std::intptr_t lParam) {
  if (state_ != kOff) {
    host_.KillSlideTimer();
    state_ = kOff;
    return;
  }
  if (lParam != 1) {
    state_ = kNewLocation;
    host_.SetSlideTimer(50);
    return;
  }
  const std::int64_t now = host_.NowMs();
  state_ = kShow;
  const int zooms = settings_.app.SlideZooms;
  // With SlideZooms 5 the count starts at 3, so NextStep makes one zoom (4 < 5) and then goes on
  // to the Julia pass.
  if (host_.EmbeddedView() || zooms < 3) {
    // The previews reach their Julia pass sooner.
    zoomCount_ = zooms - 2;
  } else {
    zoomCount_ = 0;
    StartFollowingSearch();
    nextPaletteTime_ = now + NextPaletteDelay();
  }
  stateStart_ = now;
  DrawCycling();
  hold_ = settings_.app.LetFinish;
  host_.SetSlideTimer(kStartTickMs);
}

void Slideshow::TimerStep() {
  const std::int64_t now = host_.NowMs();
  // Pausing and interaction are tested before the state, so state_ stays as it is and the same
  // step runs afterwards.
  if (paused_) {
    if (host_.ScreenTextFading()) {
      host_.RecolourAndRepaint();
      host_.SetSlideTimer(kPausedFadeTickMs);
    } else {
      host_.SetSlideTimer(kPausedTickMs);
    }
    return;
  }
  // Unlike a pause, this branch does not move stateStart_, so the showing time keeps running.
  if (host_.Interacting()) {
    host_.SetSlideTimer(kPausedTickMs);
    return;
  }
  switch (state_) {
    case kOff:
      break;
    case kNewLocation:
      BeginLocation();
      break;
    case kShow:
      ShowStep(now);
      break;
    case kFinalColouring:
      FinalColouring();
      break;
    case kNextStep:
      NextStep(now);
      break;
  }
}

void Slideshow::BeginLocation() {
  firstPicture_ = false;
  // What every new location starts from; the exit save stores these.
  settings_.colour.BlackBlending = 0.7;
  settings_.render.MaxIterations = settings_.render.IterationRange * 10;
  settings_.render.AntialiasOn = true;
  settings_.colour.AutoStretch = true;
  settings_.render.Smoothing = 0;
  settings_.render.NewSmoothing = 1;
  settings_.colour.Maximize = false;
  host_.BlendingChanged();
  // A nonzero value makes NextImage generate the palette just before it shows the next picture
  // without a zoom, and it is cleared there.
  palettePending_ = 2;
  host_.NewPalette(false);
  host_.StopColourAnimation();
  DrawCycling();
  host_.PostNextImage(0);
  state_ = kShow;
  host_.SetSlideTimer(kFirstShowTickMs);
  stateStart_ = host_.NowMs();
  // NextImage sets the start time and the hold again once it gets a location; these values serve
  // until then.
  hold_ = settings_.app.LetFinish;
}

void Slideshow::ShowStep(std::int64_t now) {
  if (animation_.running) return;
  const bool slowed = host_.CheckSlowdown();
  const std::int64_t showing =
      static_cast<std::int64_t>(settings_.app.SlideTime) * (slowed ? 2 : 1);
  const std::int64_t share = ShowingShare(showing, settings_.location.Zoom);
  // The hold keeps the picture in this branch however late it is, until the frame is complete.
  if (now < stateStart_ + share || hold_) {
    if (now > nextPaletteTime_) {
      host_.NewPalette(true);
      nextPaletteTime_ = now + NextPaletteDelay();
    }
    host_.ShiftPalette(cycling_.cycleRateR, cycling_.cycleRateG, cycling_.cycleRateB);
    if (host_.FrameComplete() && host_.FrameProgress() == 100) {
      // Example without LetFinish, SlideTime 12000 and no slow-down: stateStart_ becomes now -
      // 8000. A share of 12000 then ends 4000 ms from now, while a share of 6000 is already over.
      if (hold_) {
        // The picture has finished: with LetFinish it gets its share of the
        // time from now; without, a deep picture (share = T) moves on a third
        // of SlideTime later, shallower ones at once.
        stateStart_ = settings_.app.LetFinish ? now : now + settings_.app.SlideTime / 3 - showing;
      }
      host_.RecolourAndRepaint();
      hold_ = false;
    }
    host_.SetSlideTimer(kShowTickMs);
  } else {
    // The time is up. With a location present, progress 34 to 99 sets the hold, 2 to 33 or 100
    // goes on to the final colouring, and 0 or 1 changes nothing in this tick.
    const int progress = host_.FrameProgress();
    if (noLocation_) {
      if (now - noLocationTime_ > kNoLocationRetryMs) {
        noLocationTime_ = now;
        host_.PostNextImage(0);
      }
    } else if (progress > kLetFinishAbove && progress < 100) {
      hold_ = true;
    } else if (progress > kStalledAtOrBelow) {
      state_ = kFinalColouring;
      host_.SetSlideTimer(kQuickTickMs);
    }
  }
  // Set on the first show tick with neither a dissolve nor a zoom running; the frame need not be
  // complete.
  if (!firstPicture_ && !host_.DissolveRunning() && !animation_.running) firstPicture_ = true;
}

void Slideshow::FinalColouring() {
  host_.FocusWindow();
  if (settings_.render.Smoothing != 0) {
    // The state changes to kNextStep below, so this delay is how long the coloured picture stays
    // before the next step.
    host_.SetSlideTimer(settings_.app.SlideTimeF * (host_.SlowdownActive() ? 2 : 1));
  } else {
    host_.SetSlideTimer(kQuickTickMs);
  }
  state_ = kNextStep;
  host_.RecolourAndRepaint();
}

void Slideshow::NextStep(std::int64_t now) {
  FractalLocation& view = settings_.location;
  if (zoomCount_ + 1 < settings_.app.SlideZooms) {
    ++zoomCount_;
    state_ = kShow;
    stateStart_ = now;
    hold_ = settings_.app.LetFinish;
    searchGrid_ = (view.Julia ? 15 : 8) + ShortRandom::Next() % 5;
    // Zooming out multiplies Zoom by 4, so the 0.2 limit keeps the result below 0.8.
    const bool zoomOut = ShortRandom::Next() % 4 == 1 && view.Zoom < 0.2;
    host_.PostNextImage(zoomOut ? 2 | kRandomTurn : 1);
    host_.SetSlideTimer(kFirstShowTickMs);
  } else if (!view.Julia && settings_.app.JuliaZooms) {
    // The Julia pass: the Julia set of the last view, and one more step after it.
    --zoomCount_;
    // With SlideZooms 5 the count arrives at 4 and is now 3, which leaves room for one zoom inside
    // the Julia set. After that view.Julia is true, so NextStep goes to a new location.
    searchGrid_ = kJuliaPassGrid;
    stateStart_ = now;
    hold_ = settings_.app.LetFinish;
    EnterJuliaForm();
    host_.SetJuliaConstant(view.xJulia, view.yJulia);
    state_ = kShow;
    host_.StartDissolve();
    host_.PostStartOver();
    host_.SetSlideTimer(kFirstShowTickMs);
  } else {
    // If this stayed true, the next location would count as a Julia view and its own Julia pass
    // would be skipped.
    view.Julia = false;
    state_ = kNewLocation;
    host_.SetSlideTimer(kQuickTickMs);
  }
  host_.FocusWindow();
}

void Slideshow::EnterJuliaForm() {
  // Somewhere between a fifth of the way up from the lowest count and the
  // deepest point sampled: each pass finds a different kind of Julia set.
  FractalLocation& view = settings_.location;
  const double pct = random_.NextUnit() * 80.0 + 20.0;
  // The locals start from the current constant, so a pick that leaves them unchanged keeps it.
  double xJulia = view.xJulia;
  double yJulia = view.yJulia;
  host_.PickJuliaConstant(pct, xJulia, yJulia);
  view.xJulia = xJulia;
  view.yJulia = yJulia;
  view.Julia = true;
}

bool Slideshow::WaitForZoomTarget(SearchView& target) {
  const FractalLocation& view = settings_.location;
  // A pending search is reused only if it started from this view; otherwise a new one starts at
  // speed 1.0 instead of the slow following speed.
  if (!host_.ZoomSearchPending() || !host_.ZoomSearchFrom(view)) {
    host_.StartZoomSearch(view, searchGrid_, 1.0, false);
  }
  for (;;) {
    // The target is asked for before the pending test, so one that has been found is taken even if
    // no search is pending any more.
    if (const std::optional<SearchView> found = host_.ZoomTargetFound()) {
      target = *found;
      return true;
    }
    // A search that ended without a target will not deliver one: waiting on
    // would hang the window.
    if (!host_.ZoomSearchPending()) return false;
    host_.SleepMs(kTargetWaitMs);
  }
}

void Slideshow::NextImage(int lParam) {
  const bool randomTurn = (lParam & kRandomTurn) != 0;
  // Removing the flags leaves the mode: 0x22 is mode 2 with a random turn, 0x40 is mode 0 from a
  // key.
  const int mode = lParam & ~(kRandomTurn | kFromKey);
  host_.KillRefreshTimer();
  const std::int64_t now = host_.NowMs();
  FractalLocation& view = settings_.location;
  const SlideFrame frame = host_.Frame();

  const bool fromQueue = mode == 0 && host_.HasLocationQueue();
  const int wanted = settings_.app.RandomFunction ? -1 : view.Function;
  // Leaves before the view, the undo list or the dissolve is touched. ShowStep posts mode 0 again
  // after kNoLocationRetryMs.
  if (fromQueue && !host_.QueueReady(wanted)) {
    noLocation_ = true;
    noLocationTime_ = now;
    return;
  }
  SearchView target;
  // The wait comes before the dissolve and the undo step, so a failed search leaves the view as it
  // was and only restarts the refresh timer stopped above.
  if (mode == 1 && !WaitForZoomTarget(target)) {
    host_.DebugLine("No zoom target found\n");
    host_.StartRefreshTimer(50);
    return;
  }
  noLocation_ = false;
  host_.StartDissolve();
  host_.ShowWaitCursor(true);
  // view refers to the settings themselves and is changed in place below, so the undo step has to
  // come first.
  host_.PushUndo();
  host_.HoldPicture();

  double span = 2.5;
  // These values serve mode 0 when no location is taken. The random number is drawn in every mode,
  // so moving it into one case would shift the later draws from random_.
  Complex2 corner{-2.1, random_.NextUnit() * 0.2 - 1.35};
  double turn = 0.0;
  double newZoom = view.Zoom;
  switch (mode) {
    case 0: {
      zoomCount_ = 0;
      view.Rotate = 0.0;
      stateStart_ = now;
      hold_ = settings_.app.LetFinish;
      host_.HoldFade(false);
      paused_ = false;
      const std::optional<QueuedLocation> taken =
          fromQueue ? host_.TakeLocation(wanted) : std::nullopt;
      if (taken) {
        corner = {taken->x, taken->y};
        span = taken->h;
        view.Function = taken->function;
      } else {
        host_.DebugLine("Help!!!! Couldn't find any!!!!\n");
      }
      firstPicture_ = false;
      host_.RandomiseTexture(false);
      break;
    }
    case 1:
      corner = {target.x, target.y};
      span = target.h;
      break;
    case 2:
      // Zoom is the height for referenceHeight pixels: Zoom 0.1 with height 1200 and reference 600
      // gives a span of 0.8. Mode 1 converts the other way below.
      span = view.Zoom * 4.0 * frame.height / frame.referenceHeight;
      corner = ZoomOutCorner(view, frame, span);
      break;
    case 3: {
      // A view already in Julia form keeps its constant.
      if (!view.Julia) EnterJuliaForm();
      host_.SetJuliaConstant(view.xJulia, view.yJulia);
      const JuliaFrame whole = WholeJuliaFrame(frame, view.Rotate);
      view.Zoom = whole.Zoom;
      corner = {whole.AValue, whole.BValue};
      break;
    }
    default:
      break;
  }

  if (mode == 1 || mode == 2) {
    newZoom = ClampZoom(mode == 1 ? frame.referenceHeight / frame.height * span : 4.0 * view.Zoom);
    const TargetRect rect = ZoomTarget(view, frame, corner, newZoom);
    turn = ZoomTurnAngle(mode == 1, randomTurn, view.Zoom, view.Rotate, random_.NextUnit());
    if (!animation_.running) {
      BeginZoomAnimation(animation_, mode == 1 ? kZoomInFrames : kZoomOutFrames, rect, turn);
      host_.BeginAnimationFrames();
    }
    // The rectangle and the turn are worked out from the old view, so view may be replaced only
    // now.
    view = ViewOfRectangle(view, frame, rect, turn);
  }
  host_.ShowWaitCursor(false);
  if (mode == 0 || mode == 3) {
    view.AValue = corner.re;
    view.BValue = corner.im;
    if (mode == 0) {
      view.Zoom = ClampZoom(frame.referenceHeight / frame.height * span);
      // The search needs the final view, so it starts after the corner and Zoom are stored. After
      // an animated zoom, FinishZoomAnimation starts it instead.
      if (state_ != kOff) StartFollowingSearch();
    }
  }

  host_.StartNewFrame();
  if (animation_.running) {
    host_.ChooseLimit();
    animation_.started = true;
    // The clock is read after the new frame has been set up, so that work does not use up
    // animation time.
    animation_.startMs = host_.NowMs();
    return;
  }
  if (palettePending_ != 0) {
    host_.GeneratePalette();
    palettePending_ = 0;
  }
  host_.ChooseLimit();
  host_.ShowNewPicture();
}

// Returns true while the animation still runs, even if no frame was due, and false when there is
// none or it has just ended.
bool Slideshow::ZoomAnimationStep() {
  if (!animation_.running) return false;
  const SlideFrame frame = host_.Frame();
  const ZoomFrameTick tick =
      NextAnimationTick(animation_, host_.NowMs(), frame.width, frame.height);
  switch (tick.kind) {
    case ZoomFrameTick::Kind::kWait:
      return true;
    case ZoomFrameTick::Kind::kDraw:
      host_.DrawAnimationFrame(tick.pose);
      return true;
    case ZoomFrameTick::Kind::kFinished:
      break;
  }
  FinishZoomAnimation();
  return false;
}

void Slideshow::FinishZoomAnimation() {
  // Makes a second call harmless: the search and the refresh timer are not started again.
  if (!animation_.running) return;
  host_.EndAnimationFrames();
  animation_.running = false;
  animation_.lastIndex = 0;
  if (state_ != kOff) StartFollowingSearch();
  char line[64];
  std::snprintf(line, sizeof line, "Did %d of %d frames\n", animation_.framesDrawn,
                animation_.totalFrames);
  host_.DebugLine(line);
  host_.StartRefreshTimer(80);
}

void Slideshow::PauseSlideshow(int mode) {
  const bool pause = mode == -1 ? !paused_ : mode != 0;
  // Without this, a repeated pause would adjust the fine colouring twice and overwrite pauseTime_.
  if (pause == paused_) return;
  const std::int64_t now = host_.NowMs();
  if (pause) {
    host_.HoldFade(true);
    pauseTime_ = now;
    host_.AdjustFineColouring(+1);
    paused_ = true;
    host_.RedrawWithOverlays();
    return;
  }
  host_.AdjustFineColouring(-1);
  host_.HoldFade(false);
  paused_ = false;
  const std::int64_t paused = now - pauseTime_;
  // A state begun at 1000, paused at 5000 and resumed at 9000 now counts from 5000, so 4000 ms
  // have been shown, as before the pause.
  stateStart_ += paused;
  nextPaletteTime_ += paused;
  host_.SetSlideTimer(kQuickTickMs);
}
