/*
 * Carries out what the slideshow asks for by acting on the SaverCore behind it, so nearly every
 * method works on state that CoreViewHost changes too. The only state kept here is the view the
 * last zoom search started from: StartZoomSearch records it, and the three zoom search queries
 * answer from it and from the finder. An animated zoom is a bracket: BeginAnimationFrames freezes
 * the picture, DrawAnimationFrame draws poses of it, and EndAnimationFrames dissolves out of the
 * last one. The renderer, the location queue and the zoom finder can each be null, and the methods
 * that use them then return a neutral answer or do nothing.
 */
#include "app/core_slideshow_host.h"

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
#include "app/saver_core.h"
#include "search/julia_constant.h"

namespace {
// Palette fades: long in the saver, short while the settings dialog is open
// so a changed colour setting shows soon.
constexpr int kFadeSteps = 128;
constexpr int kDialogFadeSteps = 32;
}  // namespace

std::int64_t CoreSlideshowHost::NowMs() { return shell_.NowMs(); }
void CoreSlideshowHost::SetSlideTimer(int ms) {
  shell_.window().SetTimer(SaverCore::kSlideshowTimer, ms);
}
void CoreSlideshowHost::KillSlideTimer() { shell_.window().KillTimer(SaverCore::kSlideshowTimer); }
void CoreSlideshowHost::PostNextImage(int lParam) {
  shell_.window().PostCommand(IDM_NEXT_IMAGE, lParam);
}
void CoreSlideshowHost::PostStartOver() { shell_.window().PostCommand(IDM_NEW, 1); }
void CoreSlideshowHost::SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
void CoreSlideshowHost::DebugLine(std::string_view line) {
  // The copy supplies the terminating zero that a string_view need not have; it lives until the
  // call returns.
  shell_.DebugTrace(std::string(line).c_str());
}

SlideFrame CoreSlideshowHost::Frame() {
  SlideFrame frame;
  frame.width = shell_.render.width;
  frame.height = shell_.render.height;
  frame.referenceHeight = shell_.referenceHeight;
  frame.topOffset = shell_.window().TopOffset();
  return frame;
}

bool CoreSlideshowHost::EmbeddedView() { return shell_.role().slideshowAsPreview; }
bool CoreSlideshowHost::FastCycling() { return shell_.role().fastCycling; }
void CoreSlideshowHost::ShowWaitCursor(bool on) { shell_.window().ShowWaitCursor(on); }
void CoreSlideshowHost::FocusWindow() { shell_.window().FocusWindow(); }

bool CoreSlideshowHost::Interacting() { return shell_.view->Interacting(); }
bool CoreSlideshowHost::ScreenTextFading() { return shell_.ScreenTextFading(); }
bool CoreSlideshowHost::CheckSlowdown() { return shell_.governor.CheckSlowdown(); }
bool CoreSlideshowHost::SlowdownActive() { return shell_.governor.SlowdownActive(); }
bool CoreSlideshowHost::FrameComplete() { return shell_.FrameComplete(); }

int CoreSlideshowHost::FrameProgress() {
  // With nothing to render the answer is 100, not 0, so a caller waiting for a percentage is not
  // held up.
  if (shell_.renderer == nullptr || shell_.planes.Empty()) return 100;
  return static_cast<int>(shell_.renderer->FrameProgress());
}

bool CoreSlideshowHost::DissolveRunning() { return shell_.display.dissolveOn; }
void CoreSlideshowHost::RecolourAndRepaint() { shell_.RecolourAndPaint(); }

void CoreSlideshowHost::RedrawWithOverlays() {
  shell_.Recolour();
  shell_.window().InvalidatePicture();
}

void CoreSlideshowHost::StartDissolve() {
  CacheImage(shell_.display, false, &shell_.display.frameImage);
}

void CoreSlideshowHost::KillRefreshTimer() { shell_.KillRefreshTimer(); }
void CoreSlideshowHost::StartRefreshTimer(int ms) { shell_.StartRefreshTimer(ms); }

// Stops the timer and also takes the phase out of kRefreshArmed, the state EndAnimationFrames
// leaves behind.
void CoreSlideshowHost::HoldPicture() {
  shell_.KillRefreshTimer();
  shell_.refresh.phase = kRefreshOff;
}

// The leading :: is needed here and in the methods below that share a free function's name: inside
// the class the plain name finds the member instead.
void CoreSlideshowHost::PushUndo() { ::PushUndo(shell_.undo, shell_.FiledSettings()); }
void CoreSlideshowHost::StartNewFrame() { shell_.StartNewFrame(); }

// The order matters: the picture is recoloured before it is painted, or the old colours would show
// once more. The timer then takes over the later refreshes.
void CoreSlideshowHost::ShowNewPicture() {
  shell_.Recolour();
  shell_.RepaintNow();
  shell_.StartRefreshTimer(10);
}

// Adds to a count, so a caller that raises it has to lower it by the same amount.
// CoreViewHost::SetFineColouring overwrites the same field with 0 or 1.
void CoreSlideshowHost::AdjustFineColouring(int delta) { shell_.display.fineColouring += delta; }

void CoreSlideshowHost::BlendingChanged() {
  BuildBlendTable(shell_.display.blendTable, shell_.settings.colour.BlackBlending);
}

void CoreSlideshowHost::RandomiseTexture(bool lightingOnly) {
  Settings& s = shell_.settings;
  ::RandomiseTexture(lightingOnly, {s.location.Function, s.render.IterationRange},
                     TheSharedRandom(), s.texture, s.colour.Enhance);
}

// The clock is cut to its low 32 bits, which wrap after 4294967296 ms, about 49.7 days. The fade
// length follows the role: 32 steps in a configuration run, otherwise 128.
void CoreSlideshowHost::NewPalette(bool fade) {
  Settings& s = shell_.settings;
  ::NewPalette(s.palette, TheSharedRandom(), s.colour, s.location.Function,
               static_cast<std::uint32_t>(NowMs()), fade,
               shell_.role().configureRun ? kDialogFadeSteps : kFadeSteps);
}

void CoreSlideshowHost::GeneratePalette() {
  Settings& s = shell_.settings;
  s.palette.GeneratePalette(TheSharedRandom(), s.colour.Random, s.colour.Maximize);
  // Marked after generating, so that users of the palette see that it has changed.
  s.palette.dirty = true;
}

void CoreSlideshowHost::StopColourAnimation() {
  shell_.window().KillTimer(SaverCore::kColourAnimationTimer);
}
void CoreSlideshowHost::HoldFade(bool hold) { shell_.settings.palette.HoldFade(hold); }

// During a zoom animation nothing is recoloured here, because DrawAnimationFrame colours and
// paints those frames itself.
void CoreSlideshowHost::ShiftPalette(double r, double g, double b) {
  shell_.settings.palette.ShiftPalette(std::nullopt, r, g, b);
  // While the frame renders the refresh timer recolours it; a finished one is
  // recoloured here so the colours keep moving.
  if (shell_.FrameComplete() && !shell_.ZoomAnimationRunning()) shell_.RecolourAndPaint();
}

int CoreSlideshowHost::PaletteLength() { return shell_.settings.palette.length; }

// Returns false before touching xJulia and yJulia when there is no renderer or no picture height;
// the height check also guards the division. The width is cast first to keep the fraction: 1920 by
// 1080 gives 1.78, where integer division would give 1.
bool CoreSlideshowHost::PickJuliaConstant(double pct, double& xJulia, double& yJulia) {
  if (shell_.renderer == nullptr || shell_.render.height <= 0) return false;
  const FractalLocation& view = shell_.settings.location;
  return ::PickJuliaConstant(shell_.renderer->Evaluator(), view.AValue, view.BValue, view.Rotate,
                             view.Zoom, pct,
                             static_cast<double>(shell_.render.width) / shell_.render.height,
                             view.Limit, view.Function, xJulia, yJulia, TheSharedRandom());
}

void CoreSlideshowHost::SetJuliaConstant(double, double) {
  // The evaluator takes the constant from the location, which the sequencer
  // has already set.
  if (shell_.renderer != nullptr) shell_.renderer->SyncEvaluator();
}

bool CoreSlideshowHost::HasLocationQueue() { return shell_.queue != nullptr; }

bool CoreSlideshowHost::QueueReady(int function) {
  return shell_.queue != nullptr && shell_.queue->EnsureSearch(function);
}

std::optional<QueuedLocation> CoreSlideshowHost::TakeLocation(int function) {
  if (shell_.queue == nullptr) return std::nullopt;
  return shell_.queue->TakeLocation(function, shell_.render.width, shell_.render.height,
                                    static_cast<int>(shell_.referenceHeight));
}

// Size, grid, speed and, for a Julia view, the constant are handed over before StartSearch, so
// that the search begins with them. The iteration range comes from the current settings,
// everything else about the picture from the view passed in. Without a finder nothing is recorded,
// and the queries below go on answering as before.
void CoreSlideshowHost::StartZoomSearch(const FractalLocation& view, int grid, double speed,
                                        bool slow) {
  LocationFinder* finder = shell_.zoomFinder.get();
  if (finder == nullptr) return;
  finder->SetSearchSize(shell_.render.width, shell_.render.height,
                        static_cast<int>(shell_.referenceHeight));
  finder->SetGrid(grid);
  finder->SetSearchSpeed(speed);
  if (view.Julia) finder->SetJuliaConstant(view.xJulia, view.yJulia);
  finder->StartSearch(false, view.Function, view.Julia, view.AValue, view.BValue, view.Zoom,
                      view.Rotate, slow, view.Limit, shell_.settings.render.IterationRange);
  // A copy, since the caller's view may move on while the search runs; ZoomSearchFrom compares
  // against it later.
  searchFrom_ = view;
  searchStarted_ = true;
}

// A target that has been found counts as pending too, so the caller keeps waiting for it and can
// fetch it with ZoomTargetFound. searchStarted_ stays true after the first search, so from then on
// the finder's own state decides.
bool CoreSlideshowHost::ZoomSearchPending() {
  const LocationFinder* finder = shell_.zoomFinder.get();
  if (finder == nullptr || !searchStarted_ || !finder->ThreadRunning()) return false;
  return finder->Searching() || finder->Found();
}

// The compare is exact, also for the floating-point values, which works because searchFrom_ is an
// unchanged copy. Limit is left out: the renderer adapts it, and a view that differs in that alone
// still matches.
bool CoreSlideshowHost::ZoomSearchFrom(const FractalLocation& view) {
  return searchStarted_ && searchFrom_.AValue == view.AValue && searchFrom_.BValue == view.BValue &&
         searchFrom_.Zoom == view.Zoom && searchFrom_.Julia == view.Julia &&
         searchFrom_.Function == view.Function;
}

std::optional<SearchView> CoreSlideshowHost::ZoomTargetFound() {
  const LocationFinder* finder = shell_.zoomFinder.get();
  if (finder == nullptr || !searchStarted_) return std::nullopt;
  SearchView found;
  // No result yet gives nullopt, the same answer as no finder or no search.
  if (!finder->GetSearchResult(found.x, found.y, found.h)) return std::nullopt;
  return found;
}

// The picture is frozen first, since each pose is drawn from that copy. The refresh and
// interaction timers are stopped and a running dissolve is dropped so that they do not interfere
// with the animation's frames. The default pose is then drawn as the first frame.
void CoreSlideshowHost::BeginAnimationFrames() {
  DisplayState& d = shell_.display;
  CacheImage(d, true, nullptr);
  shell_.KillRefreshTimer();
  shell_.window().KillTimer(SaverCore::kInteractionTimer);
  d.dissolveOn = false;
  DrawAnimationFrame(AnimationPose{});
}

// A pose is relative to the frozen picture, not to the frame before it, so poses do not add up:
// turning to 10 and then to 20 degrees means passing 10 and then 20, in the unit the colourizer
// takes.
void CoreSlideshowHost::DrawAnimationFrame(const AnimationPose& pose) {
  ColourRequest request;
  request.angle = pose.turn;
  request.scale = pose.scale;
  request.zoomX = pose.centreX;
  request.zoomY = pose.centreY;
  request.animationFrame = true;
  shell_.ColourAnimationFrame(request);
  shell_.RepaintNow();
}

void CoreSlideshowHost::EndAnimationFrames() {
  DisplayState& d = shell_.display;
  // The last frame is the old side of the dissolve into the new picture.
  CacheImage(d, false, &d.frameImage);
  // Painting is allowed again and the phase is armed, but the refresh timer stopped in
  // BeginAnimationFrames is not started here.
  shell_.paintingEnabled = true;
  shell_.refresh.phase = kRefreshArmed;
}
