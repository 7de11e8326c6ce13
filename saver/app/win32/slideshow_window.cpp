/*
 * Carries out the slideshow's requests on the shell: window timers, posted commands, recolouring
 * and repainting, palette and texture changes, and location searches. Pictures, settings and pools
 * stay in the shell and are reached through shell_; what is remembered here is the view the latest
 * zoom search began from and that one was started. A search begins in StartZoomSearch and is then
 * polled through ZoomSearchPending and ZoomTargetFound. An animated zoom runs
 * BeginAnimationFrames, DrawAnimationFrame for later poses, then EndAnimationFrames, which passes
 * its last frame to the dissolve.
 */
#include "app/win32/slideshow_window.h"

#include "app/win32/view_window.h"

#include <string>

#include "app/texture_randomiser.h"
#include "app/win32/saver_shell.h"
#include "base/diagnostics_sink.h"
#include "base/shared_random.h"
#include "colour/blend_table.h"
#include "colour/colourizer.h"
#include "colour/palette_generation.h"
#include "persist/undo_history.h"
#include "resources/resource_ids.h"
#include "search/julia_constant.h"
#include "search/location_finder.h"
#include "search/location_queue.h"

namespace {
// Palette fades: long in the saver, short while the settings dialog is open
// so a changed colour setting shows soon.
constexpr int kFadeSteps = 128;
constexpr int kDialogFadeSteps = 32;
}  // namespace

std::int64_t SlideshowWindow::NowMs() { return shell_.NowMs(); }

// SetTimer with an id already in use replaces that timer, so a second call restarts the wait with
// the new period and does not add another tick.
void SlideshowWindow::SetSlideTimer(int ms) {
  if (shell_.main != nullptr) {
    SetTimer(shell_.main, SaverShell::kSlideshowTimer, static_cast<UINT>(ms), nullptr);
  }
}

// A WM_TIMER already in the message queue survives KillTimer, so one late tick can still arrive
// after this returns.
void SlideshowWindow::KillSlideTimer() {
  if (shell_.main != nullptr) KillTimer(shell_.main, SaverShell::kSlideshowTimer);
}

// Posted, not sent: the command runs from the message loop once the current call has unwound, so
// the slideshow is not re-entered halfway through a step.
void SlideshowWindow::PostNextImage(int lParam) {
  if (shell_.main != nullptr) PostMessageW(shell_.main, WM_COMMAND, IDM_NEXT_IMAGE, lParam);
}

void SlideshowWindow::PostStartOver() {
  if (shell_.main != nullptr) PostMessageW(shell_.main, WM_COMMAND, IDM_NEW, 1);
}

void SlideshowWindow::SleepMs(int ms) { Sleep(static_cast<DWORD>(ms)); }

void SlideshowWindow::DebugLine(std::string_view line) {
  PlatformDiagnostics().DebugLine(line);
}

SlideFrame SlideshowWindow::Frame() {
  SlideFrame frame;
  frame.width = shell_.render.width;
  frame.height = shell_.render.height;
  frame.referenceHeight = shell_.referenceHeight;
  // All three conditions must hold for the strip to be kept free. Maximising a framed window with
  // marker 1, for instance, brings topOffset back to 0.
  const bool restoredTopLevel = !shell_.embedded && shell_.marker == 1 && !shell_.maximised;
  frame.topOffset = restoredTopLevel ? kTopStrip : 0;
  return frame;
}

bool SlideshowWindow::EmbeddedView() { return shell_.embedded; }

bool SlideshowWindow::FastCycling() {
  // An embedded picture qualifies in every mode but Configure, so the one shown during a
  // configuration run keeps the normal pace.
  return shell_.embedded && shell_.command.mode != RunMode::Configure;
}

bool SlideshowWindow::Interacting() { return TheView().Interacting(); }

bool SlideshowWindow::ScreenTextFading() { return shell_.ScreenTextFading(); }

void SlideshowWindow::ShowWaitCursor(bool on) {
  // The saver and the previews hide the pointer; only a framed window shows it.
  if (shell_.embedded || shell_.command.mode == RunMode::Saver) return;
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(on ? IDC_WAIT : IDC_ARROW)));
}

void SlideshowWindow::FocusWindow() {
  // A preview must not take the keyboard from its host or the dialog. Giving
  // the focus to a window that has it would still reach the input rule as an
  // activation change and drop the mouse anchor.
  if (!shell_.embedded && shell_.main != nullptr && GetFocus() != shell_.main) {
    SetFocus(shell_.main);
  }
}

bool SlideshowWindow::CheckSlowdown() { return shell_.governor.CheckSlowdown(); }
bool SlideshowWindow::SlowdownActive() { return shell_.governor.SlowdownActive(); }

bool SlideshowWindow::FrameComplete() { return shell_.FrameComplete(); }

int SlideshowWindow::FrameProgress() {
  // With nothing to compute the frame counts as done, in step with FrameComplete, so a caller
  // waiting for progress is not held up.
  if (shell_.renderer == nullptr || shell_.planes.Empty()) return 100;
  return static_cast<int>(shell_.renderer->FrameProgress());
}

bool SlideshowWindow::DissolveRunning() { return shell_.display.dissolveOn; }

void SlideshowWindow::RecolourAndRepaint() { shell_.RecolourAndPaint(); }

void SlideshowWindow::RedrawWithOverlays() {
  shell_.Recolour();
  // This only marks the window; the paint follows with a later WM_PAINT, unlike the immediate
  // RepaintNow. FALSE leaves the background unerased, which avoids a flash.
  if (shell_.main != nullptr) InvalidateRect(shell_.main, nullptr, FALSE);
}

void SlideshowWindow::StartDissolve() {
  // Takes the frame image as it stands for the old side of the dissolve, so call this before the
  // new picture is coloured over it.
  CacheImage(shell_.display, false, &shell_.display.frameImage);
}

void SlideshowWindow::KillRefreshTimer() { shell_.KillRefreshTimer(); }
void SlideshowWindow::StartRefreshTimer(int ms) { shell_.StartRefreshTimer(ms); }

void SlideshowWindow::HoldPicture() {
  shell_.KillRefreshTimer();
  shell_.refresh.phase = kRefreshOff;
}

// The leading :: selects the free function; without it the name would resolve to this member,
// which takes no arguments.
void SlideshowWindow::PushUndo() { ::PushUndo(shell_.undo, shell_.settings); }

void SlideshowWindow::StartNewFrame() { shell_.StartNewFrame(); }

void SlideshowWindow::ShowNewPicture() {
  // Colouring comes first so the repaint shows the new picture; the 10 ms timer then carries on
  // with the refresh.
  shell_.Recolour();
  shell_.RepaintNow();
  shell_.StartRefreshTimer(10);
}

void SlideshowWindow::AdjustFineColouring(int delta) { shell_.display.fineColouring += delta; }

void SlideshowWindow::BlendingChanged() {
  // The table is derived from BlackBlending, so a change to that setting has no effect on it until
  // it is rebuilt here.
  BuildBlendTable(shell_.display.blendTable, shell_.settings.colour.BlackBlending);
}

void SlideshowWindow::RandomiseTexture(bool lightingOnly) {
  Settings& s = shell_.settings;
  ::RandomiseTexture(lightingOnly, {s.location.Function, s.render.IterationRange},
                     TheSharedRandom(), s.texture, s.colour.Enhance);
}

void SlideshowWindow::NewPalette(bool fade) {
  Settings& s = shell_.settings;
  // 32 steps against 128: at the same step rate a fade ends in a quarter of the time. The clock
  // value passed below is cut to 32 bits and wraps after about 49.7 days.
  const int steps = shell_.command.mode == RunMode::Configure ? kDialogFadeSteps : kFadeSteps;
  ::NewPalette(s.palette, TheSharedRandom(), s.colour, s.location.Function,
               static_cast<std::uint32_t>(NowMs()), fade, steps);
}

void SlideshowWindow::GeneratePalette() {
  Settings& s = shell_.settings;
  s.palette.GeneratePalette(TheSharedRandom(), s.colour.Random, s.colour.Maximize);
  s.palette.dirty = true;
}

void SlideshowWindow::StopColourAnimation() {
  if (shell_.main != nullptr) KillTimer(shell_.main, SaverShell::kColourAnimationTimer);
}

void SlideshowWindow::HoldFade(bool hold) { shell_.settings.palette.HoldFade(hold); }

void SlideshowWindow::ShiftPalette(double r, double g, double b) {
  // The recolouring below is skipped during an animated zoom, which draws its own frames.
  shell_.settings.palette.ShiftPalette(std::nullopt, r, g, b);
  // While the frame renders the refresh timer recolours it; a finished one is
  // recoloured here so the colours keep moving.
  if (shell_.FrameComplete() && !shell_.ZoomAnimationRunning()) shell_.RecolourAndPaint();
}

int SlideshowWindow::PaletteLength() { return shell_.settings.palette.length; }

bool SlideshowWindow::PickJuliaConstant(double pct, double& xJulia, double& yJulia) {
  // The height is a divisor below, so zero must be turned away. On false the two outputs are left
  // as they were.
  if (shell_.renderer == nullptr || shell_.render.height <= 0) return false;
  const FractalLocation& view = shell_.settings.location;
  // The cast to double precedes the division: 1920 by 1080 gives about 1.78, where integer
  // division would give 1.
  return ::PickJuliaConstant(shell_.renderer->Evaluator(), view.AValue, view.BValue, view.Rotate,
                             view.Zoom, pct,
                             static_cast<double>(shell_.render.width) / shell_.render.height,
                             view.Limit, view.Function, xJulia, yJulia, TheSharedRandom());
}

void SlideshowWindow::SetJuliaConstant(double, double) {
  // The evaluator takes the constant from the location, which the sequencer
  // has already set.
  if (shell_.renderer != nullptr) shell_.renderer->SyncEvaluator();
}

bool SlideshowWindow::HasLocationQueue() { return shell_.queue != nullptr; }

bool SlideshowWindow::QueueReady(int function) {
  return shell_.queue != nullptr && shell_.queue->EnsureSearch(function);
}

std::optional<QueuedLocation> SlideshowWindow::TakeLocation(int function) {
  if (shell_.queue == nullptr) return std::nullopt;
  return shell_.queue->TakeLocation(function, shell_.render.width, shell_.render.height,
                                    static_cast<int>(shell_.referenceHeight));
}

void SlideshowWindow::StartZoomSearch(const FractalLocation& view, int grid, double speed,
                                      bool slow) {
  LocationFinder* finder = shell_.zoomFinder.get();
  if (finder == nullptr) return;
  // Size, grid, speed and any Julia constant are set before StartSearch, so the search starts with
  // the values of this request.
  finder->SetSearchSize(shell_.render.width, shell_.render.height,
                        static_cast<int>(shell_.referenceHeight));
  finder->SetGrid(grid);
  finder->SetSearchSpeed(speed);
  if (view.Julia) finder->SetJuliaConstant(view.xJulia, view.yJulia);
  finder->StartSearch(false, view.Function, view.Julia, view.AValue, view.BValue, view.Zoom,
                      view.Rotate, slow, view.Limit, shell_.settings.render.IterationRange);
  // Kept so that ZoomSearchFrom can later tell whether a result still belongs to the current view.
  searchFrom_ = view;
  searchStarted_ = true;
}

bool SlideshowWindow::ZoomSearchPending() {
  const LocationFinder* finder = shell_.zoomFinder.get();
  if (finder == nullptr || !searchStarted_ || !finder->ThreadRunning()) return false;
  // A result that has been found still counts as pending: Searching false and Found true gives
  // true as long as the thread runs.
  return finder->Searching() || finder->Found();
}

bool SlideshowWindow::ZoomSearchFrom(const FractalLocation& view) {
  // Exact equality is enough because searchFrom_ holds the very values the search was given; the
  // slightest change of AValue, BValue or Zoom ends the match.
  return searchStarted_ && searchFrom_.AValue == view.AValue && searchFrom_.BValue == view.BValue &&
         searchFrom_.Zoom == view.Zoom && searchFrom_.Julia == view.Julia &&
         searchFrom_.Function == view.Function;
}

std::optional<SearchView> SlideshowWindow::ZoomTargetFound() {
  const LocationFinder* finder = shell_.zoomFinder.get();
  // An empty result means either no search or no target yet; ZoomSearchPending tells whether
  // waiting is worthwhile.
  if (finder == nullptr || !searchStarted_) return std::nullopt;
  SearchView found;
  if (!finder->GetSearchResult(found.x, found.y, found.h)) return std::nullopt;
  return found;
}

void SlideshowWindow::BeginAnimationFrames() {
  DisplayState& d = shell_.display;
  // The old picture is frozen before the first frame is drawn, since the animation frames are made
  // from it. The timers stop next so that no refresh tick recolours between them.
  CacheImage(d, true, nullptr);
  shell_.KillRefreshTimer();
  if (shell_.main != nullptr) KillTimer(shell_.main, SaverShell::kInteractionTimer);
  d.dissolveOn = false;
  DrawAnimationFrame(AnimationPose{});
}

void SlideshowWindow::DrawAnimationFrame(const AnimationPose& pose) {
  ColourRequest request;
  request.angle = pose.turn;
  request.scale = pose.scale;
  request.zoomX = pose.centreX;
  request.zoomY = pose.centreY;
  shell_.ColourAnimationFrame(request);
  shell_.RepaintNow();
}

void SlideshowWindow::EndAnimationFrames() {
  DisplayState& d = shell_.display;
  // The last frame is the old side of the dissolve into the new picture.
  CacheImage(d, false, &d.frameImage);
  shell_.paintingEnabled = true;
  // Only the phase is armed; the refresh and interaction timers stopped in BeginAnimationFrames
  // are not restarted here.
  shell_.refresh.phase = kRefreshArmed;
}
