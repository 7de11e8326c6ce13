/*
 * Carries out the slideshow logic's requests on the shell: timers and commands, recolouring,
 * palette changes, location searches and the animated zoom. Nearly all state lives in XSaver; this
 * class keeps just the view the last zoom search started from and whether one was started. A
 * search goes through StartZoomSearch, ZoomSearchPending and ZoomTargetFound, while ZoomSearchFrom
 * tells whether it belongs to a given view. An animated zoom goes through BeginAnimationFrames,
 * DrawAnimationFrame for each pose and EndAnimationFrames, which passes its last frame on to the
 * dissolve.
 */
#include "x_slideshow_host.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/texture_randomiser.h"
#include "base/shared_random.h"
#include "colour/blend_table.h"
#include "colour/colourizer.h"
#include "colour/palette_generation.h"
#include "persist/undo_history.h"
#include "resources/resource_ids.h"
#include "search/julia_constant.h"
#include "x_saver.h"

namespace {
constexpr int kFadeSteps = 128;
}  // namespace

std::int64_t XSlideshowHost::NowMs() { return shell_.NowMs(); }
void XSlideshowHost::SetSlideTimer(int ms) { shell_.SetTimer(XSaver::kSlideshowTimer, ms); }
void XSlideshowHost::KillSlideTimer() { shell_.KillTimer(XSaver::kSlideshowTimer); }
void XSlideshowHost::PostNextImage(int lParam) { shell_.PostCommand(IDM_NEXT_IMAGE, lParam); }
void XSlideshowHost::PostStartOver() { shell_.PostCommand(IDM_NEW, 1); }
// Blocks the calling thread, so on the main thread no event or timer is dispatched until it
// returns.
void XSlideshowHost::SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
// A string_view need not end in a null character, so the text is copied first. The copy dies with
// this statement, so the pointer is good only during the call.
void XSlideshowHost::DebugLine(std::string_view line) {
  shell_.DebugTrace(std::string(line).c_str());
}

SlideFrame XSlideshowHost::Frame() {
  SlideFrame frame;
  frame.width = shell_.render.width;
  frame.height = shell_.render.height;
  frame.referenceHeight = shell_.referenceHeight;
  frame.topOffset = 0;
  return frame;
}

bool XSlideshowHost::Interacting() { return shell_.view->Interacting(); }
bool XSlideshowHost::ScreenTextFading() { return shell_.ScreenTextFading(); }
bool XSlideshowHost::CheckSlowdown() { return shell_.governor.CheckSlowdown(); }
bool XSlideshowHost::SlowdownActive() { return shell_.governor.SlowdownActive(); }
bool XSlideshowHost::FrameComplete() { return shell_.FrameComplete(); }

int XSlideshowHost::FrameProgress() {
  // Nothing to render counts as finished, in agreement with FrameComplete, which returns true in
  // the same two cases.
  if (shell_.renderer == nullptr || shell_.planes.Empty()) return 100;
  return static_cast<int>(shell_.renderer->FrameProgress());
}

bool XSlideshowHost::DissolveRunning() { return shell_.display.dissolveOn; }
void XSlideshowHost::RecolourAndRepaint() { shell_.RecolourAndPaint(); }

void XSlideshowHost::RedrawWithOverlays() {
  shell_.Recolour();
  shell_.RepaintNow();
}

void XSlideshowHost::StartDissolve() {
  CacheImage(shell_.display, false, &shell_.display.frameImage);
}

void XSlideshowHost::KillRefreshTimer() { shell_.KillRefreshTimer(); }
void XSlideshowHost::StartRefreshTimer(int ms) { shell_.StartRefreshTimer(ms); }

void XSlideshowHost::HoldPicture() {
  // Killing the timer alone would leave the phase at its old value, so both change together.
  // EndAnimationFrames is where this class arms the phase again.
  shell_.KillRefreshTimer();
  shell_.refresh.phase = kRefreshOff;
}

// The leading :: is needed: inside the class the plain name finds this member, which takes no
// arguments.
void XSlideshowHost::PushUndo() { ::PushUndo(shell_.undo, shell_.settings); }
void XSlideshowHost::StartNewFrame() { shell_.StartNewFrame(); }

void XSlideshowHost::ShowNewPicture() {
  shell_.Recolour();
  shell_.RepaintNow();
  shell_.StartRefreshTimer(10);
}

// A relative step, so callers have to balance their calls: from 0, +1 and then -1 gives 0 again.
// XViewHost::SetFineColouring writes 0 or 1 outright instead.
void XSlideshowHost::AdjustFineColouring(int delta) { shell_.display.fineColouring += delta; }

void XSlideshowHost::BlendingChanged() {
  // The table is derived from BlackBlending, so the setting must hold its new value before this
  // call.
  BuildBlendTable(shell_.display.blendTable, shell_.settings.colour.BlackBlending);
}

void XSlideshowHost::RandomiseTexture(bool lightingOnly) {
  Settings& s = shell_.settings;
  ::RandomiseTexture(lightingOnly, {s.location.Function, s.render.IterationRange},
                     TheSharedRandom(), s.texture, s.colour.Enhance);
}

// The time is cut to 32 bits and wraps about every 49.7 days, so it is no absolute time.
void XSlideshowHost::NewPalette(bool fade) {
  Settings& s = shell_.settings;
  ::NewPalette(s.palette, TheSharedRandom(), s.colour, s.location.Function,
               static_cast<std::uint32_t>(NowMs()), fade, kFadeSteps);
}

void XSlideshowHost::GeneratePalette() {
  Settings& s = shell_.settings;
  s.palette.GeneratePalette(TheSharedRandom(), s.colour.Random, s.colour.Maximize);
  s.palette.dirty = true;
}

void XSlideshowHost::StopColourAnimation() { shell_.KillTimer(XSaver::kColourAnimationTimer); }
void XSlideshowHost::HoldFade(bool hold) { shell_.settings.palette.HoldFade(hold); }

void XSlideshowHost::ShiftPalette(double r, double g, double b) {
  shell_.settings.palette.ShiftPalette(std::nullopt, r, g, b);
  // While the frame renders the refresh timer recolours it; a finished one is
  // recoloured here so the colours keep moving.
  if (shell_.FrameComplete() && !shell_.ZoomAnimationRunning()) shell_.RecolourAndPaint();
}

int XSlideshowHost::PaletteLength() { return shell_.settings.palette.length; }

bool XSlideshowHost::PickJuliaConstant(double pct, double& xJulia, double& yJulia) {
  // The height is the divisor of the aspect ratio below, so zero must be turned away. On false
  // both outputs keep their old values. The cast there keeps the fraction: 1920 by 1080 gives
  // 1.78, where integer division would give 1.
  if (shell_.renderer == nullptr || shell_.render.height <= 0) return false;
  const FractalLocation& view = shell_.settings.location;
  return ::PickJuliaConstant(shell_.renderer->Evaluator(), view.AValue, view.BValue, view.Rotate,
                             view.Zoom, pct,
                             static_cast<double>(shell_.render.width) / shell_.render.height,
                             view.Limit, view.Function, xJulia, yJulia, TheSharedRandom());
}

void XSlideshowHost::SetJuliaConstant(double, double) {
  // The evaluator takes the constant from the location, which the sequencer
  // has already set.
  if (shell_.renderer != nullptr) shell_.renderer->SyncEvaluator();
}

bool XSlideshowHost::HasLocationQueue() { return shell_.queue != nullptr; }

bool XSlideshowHost::QueueReady(int function) {
  return shell_.queue != nullptr && shell_.queue->EnsureSearch(function);
}

std::optional<QueuedLocation> XSlideshowHost::TakeLocation(int function) {
  if (shell_.queue == nullptr) return std::nullopt;
  return shell_.queue->TakeLocation(function, shell_.render.width, shell_.render.height,
                                    static_cast<int>(shell_.referenceHeight));
}

void XSlideshowHost::StartZoomSearch(const FractalLocation& view, int grid, double speed,
                                     bool slow) {
  LocationFinder* finder = shell_.zoomFinder.get();
  if (finder == nullptr) return;
  // Size, grid, speed and Julia constant are handed over before StartSearch, so that the search
  // starts with this view's values and not those of the previous one.
  finder->SetSearchSize(shell_.render.width, shell_.render.height,
                        static_cast<int>(shell_.referenceHeight));
  finder->SetGrid(grid);
  finder->SetSearchSpeed(speed);
  if (view.Julia) finder->SetJuliaConstant(view.xJulia, view.yJulia);
  finder->StartSearch(false, view.Function, view.Julia, view.AValue, view.BValue, view.Zoom,
                      view.Rotate, slow, view.Limit, shell_.settings.render.IterationRange);
  // Noted only after the search was started; a request dropped for want of a finder leaves the
  // earlier record alone. searchStarted_ is not cleared again.
  searchFrom_ = view;
  searchStarted_ = true;
}

bool XSlideshowHost::ZoomSearchPending() {
  const LocationFinder* finder = shell_.zoomFinder.get();
  if (finder == nullptr || !searchStarted_ || !finder->ThreadRunning()) return false;
  // A found target still counts as pending, so the caller goes on to collect it with
  // ZoomTargetFound. Once the thread has stopped the answer is false.
  return finder->Searching() || finder->Found();
}

bool XSlideshowHost::ZoomSearchFrom(const FractalLocation& view) {
  // The doubles are compared exactly, which works because searchFrom_ is a plain copy: a view left
  // alone matches, and the smallest pan or zoom does not.
  return searchStarted_ && searchFrom_.AValue == view.AValue && searchFrom_.BValue == view.BValue &&
         searchFrom_.Zoom == view.Zoom && searchFrom_.Julia == view.Julia &&
         searchFrom_.Function == view.Function;
}

std::optional<SearchView> XSlideshowHost::ZoomTargetFound() {
  const LocationFinder* finder = shell_.zoomFinder.get();
  if (finder == nullptr || !searchStarted_) return std::nullopt;
  SearchView found;
  if (!finder->GetSearchResult(found.x, found.y, found.h)) return std::nullopt;
  return found;
}

void XSlideshowHost::BeginAnimationFrames() {
  DisplayState& d = shell_.display;
  // The picture is frozen first, since the frames that follow are drawn from it. The two timers
  // then stop, so that their ticks cannot come between the animation's own paints.
  CacheImage(d, true, nullptr);
  shell_.KillRefreshTimer();
  shell_.KillTimer(XSaver::kInteractionTimer);
  d.dissolveOn = false;
  // A default pose puts the first frame up before the sequencer sends any movement.
  DrawAnimationFrame(AnimationPose{});
}

void XSlideshowHost::DrawAnimationFrame(const AnimationPose& pose) {
  ColourRequest request;
  request.angle = pose.turn;
  request.scale = pose.scale;
  request.zoomX = pose.centreX;
  request.zoomY = pose.centreY;
  shell_.ColourAnimationFrame(request);
  shell_.RepaintNow();
}

void XSlideshowHost::EndAnimationFrames() {
  DisplayState& d = shell_.display;
  // The last frame is the old side of the dissolve into the new picture.
  CacheImage(d, false, &d.frameImage);
  // Painting is allowed and the phase armed again, but no timer starts here; ShowNewPicture and
  // StartRefreshTimer do that.
  shell_.paintingEnabled = true;
  shell_.refresh.phase = kRefreshArmed;
}
