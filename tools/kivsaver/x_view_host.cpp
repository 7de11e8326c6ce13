/*
 * Lets the interactive view act on the shell's planes, renderer, timers and slideshow. Gestures
 * move the existing planes or preview a transform, and the renderer is reset or told to restart
 * for the real frame. Recolour, RedrawWithOverlays and PreviewTransform all end in Colour, which
 * fills the frame image but does not put it on the window; Repaint does that. Calls that need the
 * renderer or the sequencer check for it first, as either pointer may be null.
 */
#include "x_view_host.h"

#include "base/shared_random.h"
#include "colour/colourizer.h"
#include "colour/plane_reprojection.h"
#include "search/julia_constant.h"
#include "x_saver.h"

void XViewHost::ResetColouring() { ResetColouringState(shell_.display); }
bool XViewHost::Embedded() { return shell_.embedded(); }

ViewGeometry XViewHost::Geometry() {
  ViewGeometry g;
  g.renderWidth = shell_.render.width;
  g.renderHeight = shell_.render.height;
  g.offset = shell_.offset;
  g.barWidth = shell_.ClientWidth();
  g.referenceHeight = shell_.referenceHeight;
  g.resolutionScale = shell_.resolutionScale;
  return g;
}

std::int64_t XViewHost::NowMs() { return shell_.NowMs(); }

void XViewHost::SetTimer(ViewTimer timer, int periodMs) {
  if (timer == ViewTimer::kRefresh) {
    // The refresh timer has its own start path in the shell, so it is stopped and restarted
    // through that.
    shell_.KillRefreshTimer();
    shell_.StartRefreshTimer(periodMs);
    return;
  }
  // The cast holds only while ViewTimer's values equal the shell's timer numbers; KillTimer relies
  // on the same match.
  shell_.SetTimer(static_cast<int>(timer), periodMs);
}

void XViewHost::KillTimer(ViewTimer timer) { shell_.KillTimer(static_cast<int>(timer)); }
void XViewHost::StartRefreshTimer(int periodMs) { shell_.StartRefreshTimer(periodMs); }
void XViewHost::PostCommand(int id, std::intptr_t lParam) { shell_.PostCommand(id, lParam); }
void XViewHost::Repaint() { shell_.RepaintNow(); }
void XViewHost::Debug(const char* line) { shell_.DebugTrace(line); }

void XViewHost::SetRefreshArmed(bool armed) {
  shell_.refresh.phase = armed ? kRefreshArmed : kRefreshOff;
}
void XViewHost::EnablePainting() { shell_.paintingEnabled = true; }
bool XViewHost::PlanesExist() { return !shell_.planes.Empty(); }
bool XViewHost::FrameComplete() { return shell_.FrameComplete(); }

void XViewHost::ResetFrame() {
  if (!shell_.renderer) return;
  shell_.renderer->ResetFrame();
  // FrameComplete takes an inactive frame for a finished one, so a reset frame must be made active
  // to be rendered.
  shell_.renderer->SetFrameActive(true);
}

void XViewHost::ClearPlanes() {
  // The size stays the same on purpose: the call is made for what Resize does to the contents, so
  // a Resize that skipped equal sizes would break this.
  if (!shell_.planes.Empty()) shell_.planes.Resize(shell_.planes.width, shell_.planes.height);
}

void XViewHost::RestartRenderIn(int ms) {
  if (!shell_.renderer) return;
  // The renderer gets a point in time, not a delay: at 5000 ms on the shell's clock, a wait of 200
  // is stored as 5200.
  shell_.renderer->SetRestartAt(shell_.NowMs() + ms);
  // The main loop only ticks an active frame; the restart happens in a tick.
  shell_.renderer->SetFrameActive(true);
}

void XViewHost::PanView(int dx, int dy) {
  if (shell_.renderer) shell_.renderer->PanView(dx, dy, true);
}

void XViewHost::ZoomPlanes(float x0, float y0, float x1, float y1, bool zoomIn) {
  ::ZoomPlanes(shell_.planes, x0, y0, x1, y1, zoomIn, shell_.engineRunning);
}

void XViewHost::RotatePlanes(double angle) {
  if (!shell_.planes.Empty()) ::RotatePlanes(shell_.planes, angle);
}

// Freezes the picture only; unlike XSlideshowHost::HoldPicture it leaves the refresh timer and
// phase alone.
void XViewHost::HoldPicture() { CacheImage(shell_.display, true, nullptr); }
void XViewHost::DissolveFromPicture() {
  CacheImage(shell_.display, false, &shell_.display.frameImage);
}
void XViewHost::EndDissolve() { shell_.display.dissolveOn = false; }

void XViewHost::PreviewTransform(double angle, double scale, double cx, double cy) {
  ColourRequest request;
  request.angle = angle;
  request.scale = scale;
  // A pure rotation keeps the request's default centre: scale 1.0 ignores cx and cy, while 1.25
  // uses them.
  if (scale != 1.0) {
    request.zoomX = cx;
    request.zoomY = cy;
  }
  Colour(request);
}

void XViewHost::Recolour(bool newRange) {
  ColourRequest request;
  request.recompute = newRange;
  Colour(request);
}

void XViewHost::RedrawWithOverlays() { Colour(ColourRequest{}); }
void XViewHost::ResetRefinement() { shell_.display.refine = RefineState{}; }
void XViewHost::SetFineColouring(bool fine) { shell_.display.fineColouring = fine ? 1 : 0; }

int XViewHost::ChooseLimit(int lowest, int range, double zoom) {
  // Without a renderer the present Limit is returned, so a caller that stores the result changes
  // nothing.
  return shell_.renderer ? shell_.renderer->ChooseLimit(lowest, range, zoom)
                         : shell_.settings.location.Limit;
}

bool XViewHost::PickJuliaConstant(double pct, double aspect) {
  if (!shell_.renderer) return false;
  FractalLocation& l = shell_.settings.location;
  // Zoom is the view height for referenceHeight pixels, so it is scaled to the rows rendered: Zoom
  // 3 with 540 rows against a reference of 1080 gives 1.5. The chosen constant goes straight into
  // the settings through l.
  const double h = l.Zoom * shell_.render.height / shell_.referenceHeight;
  return ::PickJuliaConstant(shell_.renderer->Evaluator(), l.AValue, l.BValue, l.Rotate, h, pct,
                             aspect, l.Limit, l.Function, l.xJulia, l.yJulia, TheSharedRandom());
}

void XViewHost::SyncEvaluator() {
  if (shell_.renderer) shell_.renderer->SyncEvaluator();
}

bool XViewHost::SlideshowRunning() { return shell_.SlideshowRunning(); }
bool XViewHost::ZoomAnimationRunning() { return shell_.ZoomAnimationRunning(); }
void XViewHost::FinishZoomAnimation() {
  if (shell_.sequencer) shell_.sequencer->FinishZoomAnimation();
}

// This member hides the class of the same name, hence ::Slideshow in the body.
void XViewHost::Slideshow(SlideshowNote note) {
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
      show->PauseSlideshow(-1);
      break;
    // A key step also ends a pause; kSearchGridForKey changes the grid alone.
    case SlideshowNote::kKeyStep:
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

void XViewHost::ResetGovernor() { shell_.governor.ResetGovernor(); }

void XViewHost::Colour(const ColourRequest& request) {
  if (shell_.planes.Empty()) return;
  // The display state must be synchronised before ColourFrame reads it. With empty planes the
  // method has already returned, and the frame image stays as it was.
  shell_.SyncDisplay();
  ColourFrame(shell_.display, shell_.display.frameImage, request);
}
