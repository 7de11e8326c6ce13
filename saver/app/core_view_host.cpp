/*
 * Carries out the interactive view's requests on the SaverCore behind it and keeps no state of its
 * own, so a change made here is at once visible to CoreSlideshowHost. Requests that colour the
 * picture build a ColourRequest and meet in Colour, which fills the core's frame image; Repaint is
 * the separate step that puts it on the window. Calls that need the renderer, the planes or the
 * slideshow's sequencer mostly check for them first and otherwise do nothing.
 */
#include "app/core_view_host.h"

#include "app/saver_core.h"

#include "base/shared_random.h"
#include "colour/colourizer.h"
#include "colour/plane_reprojection.h"
#include "colour/screen_text.h"
#include "resources/resource_ids.h"
#include "search/julia_constant.h"

void CoreViewHost::ResetColouring() { ResetColouringState(shell_.display); }
bool CoreViewHost::Embedded() { return shell_.role().embedded; }
bool CoreViewHost::DialogRun() { return shell_.role().configureRun; }

// A snapshot by value, so it has to be fetched again after the size or offset changes. The bar
// width is the window's client width, which need not equal the render width.
ViewGeometry CoreViewHost::Geometry() {
  ViewGeometry g;
  g.renderWidth = shell_.render.width;
  g.renderHeight = shell_.render.height;
  g.offset = shell_.offset;
  g.barWidth = shell_.window().ClientWidth();
  g.referenceHeight = shell_.referenceHeight;
  g.resolutionScale = shell_.resolutionScale;
  return g;
}

std::int64_t CoreViewHost::NowMs() { return shell_.NowMs(); }

// The refresh timer belongs to the core and is stopped first, so that it restarts with the new
// period; StartRefreshTimer below skips that stop. For the others the enumerator's value is the
// window's timer number, so renumbering ViewTimer changes which timer is meant.
void CoreViewHost::SetTimer(ViewTimer timer, int periodMs) {
  if (timer == ViewTimer::kRefresh) {
    shell_.KillRefreshTimer();
    shell_.StartRefreshTimer(periodMs);
    return;
  }
  shell_.window().SetTimer(static_cast<int>(timer), periodMs);
}

void CoreViewHost::KillTimer(ViewTimer timer) {
  if (timer == ViewTimer::kRefresh) {
    shell_.KillRefreshTimer();
    return;
  }
  shell_.window().KillTimer(static_cast<int>(timer));
}
void CoreViewHost::StartRefreshTimer(int periodMs) { shell_.StartRefreshTimer(periodMs); }
void CoreViewHost::PostCommand(int id, std::intptr_t lParam) {
  // The explorer says what its key did to the slideshow; the command runs
  // next, and nothing else starts or stops the slideshow in between.
  if (id == IDM_SLIDESHOW && shell_.role().explains) {
    // The command has not run yet, so a slideshow that is running now is the one about to stop.
    SetScreenText(shell_.display.screenText,
                  shell_.SlideshowRunning() ? u"Slideshow stopped" : u"Slideshow started");
  }
  shell_.window().PostCommand(id, lParam);
}
bool CoreViewHost::AskOkCancel(std::u16string_view text, std::u16string_view caption) {
  return shell_.window().AskOkCancel(text, caption);
}
void CoreViewHost::SetCursor(ViewCursor cursor) { shell_.window().SetCursor(cursor); }
void CoreViewHost::CaptureMouse(bool capture) { shell_.window().CaptureMouse(capture); }
void CoreViewHost::Repaint() { shell_.RepaintNow(); }
void CoreViewHost::Debug(const char* line) { shell_.DebugTrace(line); }

void CoreViewHost::SetRefreshArmed(bool armed) {
  shell_.refresh.phase = armed ? kRefreshArmed : kRefreshOff;
}
void CoreViewHost::EnablePainting() { shell_.paintingEnabled = true; }
bool CoreViewHost::PlanesExist() { return !shell_.planes.Empty(); }
bool CoreViewHost::FrameComplete() { return shell_.FrameComplete(); }

// The frame is made active again after the reset, because the main loop ticks only active frames.
void CoreViewHost::ResetFrame() {
  if (!shell_.renderer) return;
  shell_.renderer->ResetFrame();
  shell_.renderer->SetFrameActive(true);
}

void CoreViewHost::ClearPlanes() {
  // The planes keep their size; the clearing is left to Resize, called with the current width and
  // height.
  if (!shell_.planes.Empty()) shell_.planes.Resize(shell_.planes.width, shell_.planes.height);
}

void CoreViewHost::RestartRenderIn(int ms) {
  if (!shell_.renderer) return;
  // The renderer is given a point in time, not a delay: at 1000 ms a call with 250 sets 1250.
  shell_.renderer->SetRestartAt(shell_.NowMs() + ms);
  // The main loop only ticks an active frame; the restart happens in a tick.
  shell_.renderer->SetFrameActive(true);
}

void CoreViewHost::PanView(int dx, int dy) {
  if (shell_.renderer) shell_.renderer->PanView(dx, dy, true);
}

void CoreViewHost::ZoomPlanes(float x0, float y0, float x1, float y1, bool zoomIn) {
  ::ZoomPlanes(shell_.planes, x0, y0, x1, y1, zoomIn, shell_.engineRunning);
}

void CoreViewHost::RotatePlanes(double angle) {
  if (!shell_.planes.Empty()) ::RotatePlanes(shell_.planes, angle);
}

// The same CacheImage call that freezes the picture for the slideshow's animated zoom;
// DissolveFromPicture makes the one that ends it.
void CoreViewHost::HoldPicture() { CacheImage(shell_.display, true, nullptr); }
void CoreViewHost::DissolveFromPicture() {
  CacheImage(shell_.display, false, &shell_.display.frameImage);
}
void CoreViewHost::EndDissolve() { shell_.display.dissolveOn = false; }

void CoreViewHost::PreviewTransform(double angle, double scale, double cx, double cy) {
  ColourRequest request;
  request.angle = angle;
  request.scale = scale;
  // The centre is passed on only for a real zoom. At a scale of exactly 1.0, a plain turn, the
  // request keeps its default centre.
  if (scale != 1.0) {
    request.zoomX = cx;
    request.zoomY = cy;
  }
  Colour(request);
}

void CoreViewHost::Recolour(bool newRange) {
  ColourRequest request;
  request.recompute = newRange;
  Colour(request);
}

void CoreViewHost::RedrawWithOverlays() { Colour(ColourRequest{}); }
void CoreViewHost::ResetRefinement() { shell_.display.refine = RefineState{}; }
// Sets the count outright, so it also discards what CoreSlideshowHost::AdjustFineColouring has
// added.
void CoreViewHost::SetFineColouring(bool fine) { shell_.display.fineColouring = fine ? 1 : 0; }

// Without a renderer the present Limit comes back, so a caller that stores the result changes
// nothing.
int CoreViewHost::ChooseLimit(int lowest, int range, double zoom) {
  return shell_.renderer ? shell_.renderer->ChooseLimit(lowest, range, zoom)
                         : shell_.settings.location.Limit;
}

// Writes the constant straight into the current location, where the slideshow's version hands it
// back to its caller. The evaluator is not told here: SyncEvaluator has to follow before it uses
// the new constant.
bool CoreViewHost::PickJuliaConstant(double pct, double aspect) {
  if (!shell_.renderer) return false;
  FractalLocation& l = shell_.settings.location;
  // The zoom itself, as the slideshow's pick passes it.
  return ::PickJuliaConstant(shell_.renderer->Evaluator(), l.AValue, l.BValue, l.Rotate, l.Zoom,
                             pct, aspect, l.Limit, l.Function, l.xJulia, l.yJulia,
                             TheSharedRandom());
}

void CoreViewHost::SyncEvaluator() {
  if (shell_.renderer) shell_.renderer->SyncEvaluator();
}

bool CoreViewHost::SlideshowRunning() { return shell_.SlideshowRunning(); }
bool CoreViewHost::ZoomAnimationRunning() { return shell_.ZoomAnimationRunning(); }
void CoreViewHost::FinishZoomAnimation() { shell_.slideshow->FinishZoomAnimation(); }

// Inside this class the plain name Slideshow means this method, hence ::Slideshow for the type. A
// note without a case has no effect.
void CoreViewHost::Slideshow(SlideshowNote note) {
  ::Slideshow* show = shell_.sequencer.get();
  if (show == nullptr) return;  // before start-up or after shut-down
  switch (note) {
    case SlideshowNote::kRestartShowingTime:
      show->RestartShowingTime();
      break;
    case SlideshowNote::kZoomCountReset:
      show->ResetZoomCount();
      break;
    case SlideshowNote::kTogglePause:
      // Set before the toggle: pausing redraws the picture with it.
      if (shell_.role().explains) {
        // paused() still gives the state before the toggle, so true means the slideshow is about
        // to resume.
        SetScreenText(shell_.display.screenText,
                      show->paused() ? u"Slideshow resumed" : u"Slideshow paused");
      }
      show->PauseSlideshow(-1);
      break;
    case SlideshowNote::kKeyStep:
      // A key step also ends a pause, while kSearchGridForKey below sets the same grid and leaves
      // the pause as it is.
      show->ClearPaused();
      show->SetSearchGrid(::Slideshow::kKeySearchGrid);
      break;
    case SlideshowNote::kSearchGridForKey:
      show->SetSearchGrid(::Slideshow::kKeySearchGrid);
      break;
    case SlideshowNote::kLocationWanted:
      show->ClearNoLocation();
      break;
  }
}

void CoreViewHost::ResetGovernor() { shell_.governor.ResetGovernor(); }

// Without planes the frame image stays as it was. SyncDisplay has to run first: ColourFrame is
// given only the display state, so changes in the core must have reached it by then.
void CoreViewHost::Colour(const ColourRequest& request) {
  if (shell_.planes.Empty()) return;
  shell_.SyncDisplay();
  ColourFrame(shell_.display, shell_.display.frameImage, request);
}
