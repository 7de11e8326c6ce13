/*
 * Turns mouse gestures, keys, commands, timers and dropped files into changes of the shared
 * settings, and tells the host what to recompute and paint. A press chooses a gesture, moves
 * either apply it at once (pan, palette strip) or only preview it (turn, zoom drag), and the
 * release commits the previews and clears the gesture. Some keys act directly, others post a
 * command that comes back later through the message queue. Undo entries hold the settings as they
 * stand, so they are stored before the view is changed.
 */
#include "app/interactive_view.h"

#include <cmath>
#include <filesystem>

#include "app/deep_explorer.h"
#include "app/dropped_file.h"
#include "app/palette_strip.h"
#include "app/texture_randomiser.h"
#include "app/view_geometry.h"
#include "base/shared_random.h"
#include "persist/location_text.h"
#include "persist/settings.h"
#include "persist/undo_history.h"
#include "resources/resource_ids.h"

namespace {

constexpr char16_t kBackspace = 0x08;
constexpr std::intptr_t kWithoutAsking = 1;
// Combined with one of the modes above, which use only the two lowest bits: '+' posts 1 | 0x40 =
// 0x41, so the receiver can separate the two.
constexpr std::intptr_t kFromKey = 0x40;
constexpr int kNextImageNewLocation = 0;
constexpr int kNextImageZoomIn = 1;
constexpr int kNextImageZoomOut = 2;
constexpr int kNextImageJulia = 3;
// The interaction timer recolours once the gesture has been still this long.
constexpr int kInteractionSettleMs = 200;
constexpr int kAnimationStartMs = 40;
constexpr int kAnimationTickMs = 20;
// A zoom in restarts the frame this much later (see RestartRenderIn).
constexpr int kZoomInRestartMs = 25;

// Folds only A to Z; punctuation and other characters come back unchanged.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The colour animation's tick through the view's host.
class TickHost final : public AnimationHost {
 public:
  // The flag and the function code are copies taken when the timer fires, so the object serves one
  // tick and is built anew for the next.
  TickHost(InteractiveHost& host, bool interacting, int function)
      : host_(host), interacting_(interacting), function_(function) {}
  bool Interacting() const override { return interacting_; }
  bool FrameComplete() const override { return host_.FrameComplete(); }
  void RecolourAndRepaint() override {
    host_.Recolour(false);
    host_.Repaint();
  }
  int FunctionCode() const override { return function_; }
  bool DialogRun() const override { return host_.DialogRun(); }

 private:
  InteractiveHost& host_;
  bool interacting_;
  int function_;
};

}  // namespace

InteractiveView::InteractiveView(Settings& settings, UndoHistory& undo, SharedRandom& random,
                                 InteractiveHost& host)
    : settings_(settings), undo_(undo), random_(random), host_(host) {}

void InteractiveView::UserMoved() { settings_.app.UserMoved = true; }

double InteractiveView::RotateSpeed() const { return settings_.colour.RotateSpeed; }

// --- Mouse -------------------------------------------------------------------

bool InteractiveView::Press(MouseButton button, bool shift, bool ctrl, int x, int y) {
  if (!host_.Embedded()) return false;
  if (button == MouseButton::kMiddle) return true;
  // Taken as handled but without starting a gesture, so the matching release finds kGestureNone.
  if (host_.ZoomAnimationRunning()) return true;
  host_.CaptureMouse(true);
  stripShown = false;  // the gesture's own preview shows now
  pressX = x;
  pressY = y;
  pressTime = host_.NowMs();
  mouseX = x;
  mouseY = y;
  // Stays off for the whole gesture; Release switches it on again.
  host_.SetFineColouring(false);
  if (y <= kPaletteStripRows) {
    PressStrip(button, shift, ctrl, x, y);
  } else {
    PressPicture(button, shift, ctrl, x, y);
  }
  return true;
}

// With both modifiers on the left button Shift wins, and the light stays where it is. The right
// button with a modifier matches no branch, so no gesture starts and no undo entry is stored.
void InteractiveView::PressPicture(MouseButton button, bool shift, bool ctrl, int x, int y) {
  const ViewGeometry g = host_.Geometry();
  if (button == MouseButton::kLeft && !shift && !ctrl) {
    BeginInteraction(true, false);
    StoreUndo();
    gesture = kGesturePan;
  } else if (button == MouseButton::kLeft) {
    // Until the release the turn is only a preview of the held picture, so refreshing stops here
    // and ReleaseTurn arms it again.
    host_.KillTimer(ViewTimer::kRefresh);
    host_.SetRefreshArmed(false);
    StoreUndo();
    host_.HoldPicture();
    gesture = shift ? kGestureTurn : kGestureTurnWithLight;
    BeginInteraction(true, false);
    startAngle = PressAngle(x, y, g.renderWidth, g.renderHeight);
    dragAngle = 0.0;
  } else if (!shift && !ctrl) {
    host_.HoldPicture();
    BeginInteraction(true, false);
    dragFactor = 1.0;
    host_.KillTimer(ViewTimer::kRefresh);
    host_.SetRefreshArmed(false);
    StoreUndo();
    gesture = kGestureZoomDrag;
  }
}

void InteractiveView::PressStrip(MouseButton button, bool shift, bool ctrl, int x, int y) {
  const ViewGeometry g = host_.Geometry();
  const BarButton barButton = button == MouseButton::kLeft ? BarButton::kLeft : BarButton::kRight;
  BeginInteraction(true, false);
  gesture = PaletteBarPress(bar, settings_.palette, settings_.colour, barButton, shift, ctrl, x, y,
                            g.barWidth, g.renderWidth);
  if (gesture == kDragSplit) host_.SetCursor(ViewCursor::kSizeWestEast);
  // This pick takes effect on the press itself, so the picture is coloured now and does not wait
  // for a move.
  if (gesture == kDragBackgroundPick) {
    host_.Recolour(false);
    host_.Repaint();
  }
}

bool InteractiveView::Move(int x, int y) {
  if (!host_.Embedded()) return false;
  const int dx = x - mouseX;
  const int dy = y - mouseY;
  mouseX = x;
  mouseY = y;
  const bool strip = StripShows(x, y, gesture != kGestureNone);
  // Repaints only when the strip appears or goes, so plain pointer moves cost no painting.
  if (strip != stripShown) {
    stripShown = strip;
    host_.Repaint();
  }
  const ViewGeometry g = host_.Geometry();
  switch (gesture) {
    case kGesturePan:
      // A move message without motion would otherwise reset the frame for nothing.
      if (dx == 0 && dy == 0) break;
      // The planes scroll with the view, so no slice may be running: it would write its results to
      // places that have just moved.
      host_.WaitRenderIdle();
      host_.PanView(dx, dy);
      host_.EnablePainting();
      host_.SetRefreshArmed(true);
      host_.Recolour(false);
      host_.Repaint();
      UserMoved();
      host_.ResetFrame();
      host_.StartRefreshTimer(100);
      break;
    case kGestureTurnWithLight:
    case kGestureTurn:
      // Measured from the press, not from the last move, so rounding does not add up. The location
      // itself stays untouched until the release.
      dragAngle = AngleAboutCentre(x, y, g.renderWidth, g.renderHeight) - startAngle;
      host_.PreviewTransform(dragAngle, 1.0, g.renderWidth / 2, g.renderHeight / 2);
      host_.Repaint();
      UserMoved();
      break;
    case kGestureZoomDrag:
      // The factor is the whole drag's, from the row of the press. Zoom is not changed during the
      // drag, so each move computes it from the same start.
      dragFactor = DragZoomFactor(pressY, y, settings_.location.Zoom, zoomFloor);
      host_.PreviewTransform(0.0, dragFactor, pressX, pressY);
      host_.Repaint();
      UserMoved();
      break;
    default:
      // The palette drags are recognised by a range of codes, so their values must stay together
      // and no picture gesture may fall between them.
      if (gesture >= kDragShift && gesture <= kDragSplit &&
          PaletteBarMove(bar, settings_.palette, x, y, g.barWidth, g.renderWidth)) {
        host_.ResetRefinement();
        host_.Recolour(true);
        host_.Repaint();
      }
      break;
  }
  return true;
}

void InteractiveView::ReleaseTurn(int x, int y) {
  const ViewGeometry g = host_.Geometry();
  // Ends the interaction early; the same call at the end of Release then finds nothing to change.
  BeginInteraction(false, false);
  // Started before the location turns, so that it begins from the picture still on show.
  host_.DissolveFromPicture();
  // The opposite sign of dragAngle: pressed at 0.2 and released at 0.5, the preview turned by 0.3
  // while the location turns by -0.3. Subtracting that delta moves RotateLight by +0.3.
  const double delta = startAngle - AngleAboutCentre(x, y, g.renderWidth, g.renderHeight);
  TurnAboutCentre(settings_.location, g.referenceHeight, g.renderWidth, g.renderHeight, delta);
  if (gesture == kGestureTurnWithLight) settings_.texture.RotateLight -= delta;
  host_.ResetFrame();
  host_.RotatePlanes(delta);
  host_.SetRefreshArmed(true);
  host_.StartRefreshTimer(50);
}

bool InteractiveView::Release(MouseButton button, int x, int y) {
  if (!host_.Embedded()) return false;
  if (button == MouseButton::kMiddle) return true;
  host_.CaptureMouse(false);
  host_.SetFineColouring(true);
  const ViewGeometry g = host_.Geometry();
  switch (gesture) {
    case kGestureTurnWithLight:
    case kGestureTurn:
      ReleaseTurn(x, y);
      break;
    case kGestureZoomDrag:
      dragFactor = DragZoomFactor(pressY, y, settings_.location.Zoom, zoomFloor);
      // ZoomAbout takes its fixed point from mouseX and mouseY. The preview scaled about the press
      // point, so the pointer is put back there, or the picture would jump on release.
      mouseX = pressX;
      mouseY = pressY;
      // No redraw is asked for here, because Release recolours and repaints after the switch.
      ZoomAbout(dragFactor, false);
      host_.SetRefreshArmed(true);
      host_.StartRefreshTimer(30);
      break;
    case kGesturePan:
      // Each move has already shifted the location, so only the computation starts again.
      host_.ResetFrame();
      host_.SetRefreshArmed(true);
      break;
    // Keeps a release without a gesture, such as after a press during a zoom animation, away from
    // the palette code below.
    case kGestureNone:
      break;
    default:
      PaletteBarRelease(bar, settings_.palette, x, g.barWidth);
      host_.SetCursor(ViewCursor::kArrow);
      break;
  }
  host_.Recolour(false);
  host_.Repaint();
  BeginInteraction(false, false);
  pressX = -1;
  pressY = -1;
  // Cleared last, since ReleaseTurn still reads it to tell whether the light turns too.
  gesture = kGestureNone;
  return true;
}

bool InteractiveView::Wheel(int delta) {
  if (!host_.Embedded()) return false;
  host_.KillTimer(ViewTimer::kRefresh);
  host_.SetRefreshArmed(false);
  // The message brings no position here, so the zoom is about the last point that Press, Move or a
  // finished zoom drag left. At a limit of the range nothing moves, and the view does not count as
  // moved by the user.
  if (ZoomAbout(WheelZoomFactor(delta), true)) UserMoved();
  host_.StartRefreshTimer(10);
  return true;
}

// Turns the pointer's client position into render pixels. The deep zoom keys already have render
// pixels and call ZoomAboutRenderPixel directly.
bool InteractiveView::ZoomAbout(double f, bool redraw) {
  const ViewGeometry g = host_.Geometry();
  return ZoomAboutRenderPixel(mouseX + g.offset.x + 0.5, mouseY + g.offset.y - g.offset.top - 0.5,
                              f, redraw);
}

bool InteractiveView::ZoomAboutRenderPixel(double ax, double ay, double f, bool redraw) {
  const ViewGeometry g = host_.Geometry();
  const double applied =
      ZoomAboutPixel(settings_.location, g.referenceHeight, ax, ay, f, zoomFloor);
  if (applied == 1.0) {
    // At a limit of the zoom range: nothing moved.
    host_.SetRefreshArmed(true);
    return false;
  }
  // Uses the factor that was applied, not the one asked for: the two can differ near a limit, and
  // planes scaled by f would then no longer fit the location.
  const PlaneScale scale = PlaneScaleFor(ax, ay, g.renderWidth, g.renderHeight, applied);
  host_.ZoomPlanes(scale.x0, scale.y0, scale.x1, scale.y1, scale.zoomIn);
  if (scale.zoomIn) {
    host_.SetRefreshArmed(true);
    host_.RestartRenderIn(kZoomInRestartMs);
  } else {
    host_.ResetFrame();
    host_.SetRefreshArmed(true);
  }
  if (redraw) {
    host_.Recolour(false);
    host_.Repaint();
  }
  return true;
}

// --- Interactions and restarts ----------------------------------------------------

void InteractiveView::BeginInteraction(bool on, bool keepRefinement) {
  // Only a change of state does anything. Repeated begins or ends within one gesture are harmless,
  // but the calls do not nest: the first end closes the interaction.
  if (interacting_ == on) return;
  if (on) {
    // A dissolve or animated zoom still playing is brought to its end before the gesture starts to
    // work on the picture.
    host_.EndDissolve();
    host_.FinishZoomAnimation();
    host_.Slideshow(SlideshowNote::kLocationWanted);
    if (!keepRefinement) host_.ResetRefinement();
    host_.Slideshow(SlideshowNote::kRestartShowingTime);
    interacting_ = true;
    return;
  }
  interacting_ = false;
  // The colouring for the settled picture is left to InteractionTimer, 200 ms later. A caller that
  // kept the refinement needs no such pass.
  if (!keepRefinement) host_.SetTimer(ViewTimer::kInteraction, kInteractionSettleMs);
}

void InteractiveView::InteractionTimer() {
  host_.KillTimer(ViewTimer::kInteraction);
  if (host_.ZoomAnimationRunning()) return;
  interacting_ = false;
  // With Smoothing at 0 no second colouring is made, and the picture stays as the gesture left it.
  if (settings_.render.Smoothing != 0) {
    host_.Recolour(false);
    host_.Repaint();
  }
}

// The begin and end are there for their side effects: a dissolve and a zoom animation end, the
// refinement starts over, the showing time restarts and the settle timer is set.
void InteractiveView::ShortInteractionRedraw() {
  BeginInteraction(true, false);
  host_.RedrawWithOverlays();
  BeginInteraction(false, false);
}

// For a location that was replaced as a whole: the old planes show other points, so they are
// cleared, not scrolled or scaled. Refreshing is off meanwhile, and the caller must have put the
// new location in place first.
void InteractiveView::RestartFrame() {
  host_.SetRefreshArmed(false);
  host_.ResetFrame();
  host_.ClearPlanes();
  host_.SetRefreshArmed(true);
  host_.StartRefreshTimer(50);
  host_.Repaint();
}

void InteractiveView::StoreUndo() {
  if (deep == nullptr || !deep->Active()) {
    PushUndo(undo_, settings_);
    return;
  }
  // A deep view is undone from its deep lines: the local frame means
  // nothing once the centre has moved on.
  const ViewGeometry g = host_.Geometry();
  PushUndo(undo_, deep->Filed(settings_, g.renderWidth, g.renderHeight, g.referenceHeight));
}

void InteractiveView::RestartPicture(bool lightingOnly) {
  StoreUndo();
  RandomiseTexture(lightingOnly, {settings_.location.Function, settings_.render.IterationRange},
                   random_, settings_.texture, settings_.colour.Enhance);
  host_.Slideshow(SlideshowNote::kRestartShowingTime);
  // This pair has to come before DissolveFromPicture: beginning an interaction ends any dissolve,
  // so afterwards it would stop the new one at once.
  BeginInteraction(true, false);
  BeginInteraction(false, false);
  host_.DissolveFromPicture();
  host_.ResetRefinement();
  host_.ResetFrame();
  host_.ClearPlanes();
  host_.SetRefreshArmed(true);
  host_.Repaint();
}

void InteractiveView::StartOver() {
  host_.KillTimer(ViewTimer::kRefresh);
  StoreUndo();
  host_.SetRefreshArmed(false);
  host_.Slideshow(SlideshowNote::kZoomCountReset);
  const ViewGeometry g = host_.Geometry();
  StartOverInputs in;
  in.width = g.renderWidth;
  in.height = g.renderHeight;
  in.top = g.offset.top;
  in.referenceHeight = g.referenceHeight;
  in.resolutionScale = g.resolutionScale;
  in.slideshowRunning = host_.SlideshowRunning();
  // The draw is made only where it is used, so other keys keep the stream.
  if (settings_.location.Julia && in.slideshowRunning) in.unit = random_.NextUnit();
  // Receives the location and the iteration range to start from, so the texture draw and the
  // choice of the limit below must follow it to work with the new view's values.
  StartOverView(settings_.location, settings_.render.IterationRange, in);
  host_.ResetFrame();
  host_.ClearPlanes();
  host_.SetRefreshArmed(true);
  RandomiseTexture(false, {settings_.location.Function, settings_.render.IterationRange}, random_,
                   settings_.texture, settings_.colour.Enhance);
  settings_.location.Limit =
      host_.ChooseLimit(1, settings_.render.IterationRange, settings_.location.Zoom);
  host_.RedrawWithOverlays();
  host_.Repaint();
  host_.Slideshow(SlideshowNote::kRestartShowingTime);
  host_.StartRefreshTimer(100);
}

// --- Keys ------------------------------------------------------------------

bool InteractiveView::Character(char16_t c) {
  if (c == kBackspace) {
    BeginInteraction(true, false);
    // With an empty history nothing is popped, and the frame on show is left alone.
    if (PopUndo(undo_, settings_, &host_)) RestartFrame();
    BeginInteraction(false, false);
    return true;
  }
  switch (Lower(c)) {
    case u't':
      RestartPicture(false);
      return true;
    case u'l':
      RestartPicture(true);
      return true;
    case u'a':
      host_.PostCommand(IDM_ANIMATE_PALETTE, 0);
      return true;
    case u's':
      host_.PostCommand(IDM_SLIDESHOW, 1);
      return true;
    case u'n':
      host_.ResetGovernor();
      host_.Slideshow(SlideshowNote::kRestartShowingTime);
      host_.PostCommand(IDM_NEW_PALETTE, 0);
      return true;
    case u'f':
      host_.Slideshow(SlideshowNote::kTogglePause);
      return true;
    case u'+':
    case u'.':
    case u',':
    case u'=':
    case u'-':
      ZoomKey(c);
      return true;
    case u'm':
      host_.ResetGovernor();
      // Saved only when leaving an ordinary view. Pressing the key again on a Julia set keeps the
      // place that 'j' goes back to.
      if (!settings_.location.Julia) {
        const FractalLocation& l = settings_.location;
        savedView = {true, l.Rotate, l.AValue, l.BValue, l.Zoom};
      }
      ShortInteractionRedraw();
      host_.Slideshow(SlideshowNote::kSearchGridForKey);
      host_.PostCommand(IDM_NEXT_IMAGE, kNextImageJulia);
      return true;
    case u'j':
      host_.ResetGovernor();
      JuliaToggle();
      return true;
    case u'p':
      return true;  // the key-down already saved the picture
    case u'!': {
      const ViewGeometry g = host_.Geometry();
      SampleHistogram(histogram, settings_.location, g.referenceHeight, g.renderWidth,
                      g.renderHeight);
      host_.Repaint();
      return true;
    }
    default:
      return false;
  }
}

void InteractiveView::ZoomKey(char16_t c) {
  host_.ResetGovernor();
  const FractalLocation& l = settings_.location;
  const bool in = c == u'+' || c == u'.';
  // A smaller Zoom is a deeper view, so a step in is a quarter. The key '=' gets 4.0 as well but
  // does not use it.
  const double f = in ? 0.25 : 4.0;
  // Taken when the step would cross kMinZoom, or when the view is already a local frame: from 3 x
  // kMinZoom, '+' leads to 0.75 x kMinZoom and comes here, while '-' leads to 12 x kMinZoom and
  // does not. Inside a local frame both directions come here.
  if (c != u'=' && zoomFloor < kMinZoom && l.Function == 0 && !l.Julia &&
      (l.Zoom * f < kMinZoom || DeepExplorer::IsLocalFrame(l))) {
    // Past double's depth the slideshow's animated zoom, which searches the
    // plane in double for its target, cannot follow: a step about the
    // picture's centre instead.
    const ViewGeometry g = host_.Geometry();
    if (ZoomAboutRenderPixel(g.renderWidth / 2, g.renderHeight / 2, f, true)) {
      UserMoved();
      // At once, whatever state the frame was in: a key gives no mouse
      // events that would start it again.
      host_.ResetFrame();
      host_.SetRefreshArmed(true);
    }
    host_.StartRefreshTimer(10);
    return;
  }
  if (c != u'=') host_.Slideshow(SlideshowNote::kRestartShowingTime);
  settings_.palette.HoldFade(false);
  host_.Slideshow(SlideshowNote::kKeyStep);
  ShortInteractionRedraw();
  int mode = kNextImageNewLocation;
  if (c == u'=') {
    // While the slideshow runs, a new location is looked for outside the Julia set. The evaluator
    // is told at once, so that it agrees with the location before the posted command is handled.
    if (host_.SlideshowRunning() && settings_.location.Julia) {
      settings_.location.Julia = false;
      host_.SyncEvaluator();
    }
  } else if (c == u'+' || c == u'.') {
    mode = kNextImageZoomIn;
  } else {
    mode = kNextImageZoomOut;
  }
  // Posted, not called, so the search begins only after this key has been dealt with and the
  // redraw above is done.
  host_.PostCommand(IDM_NEXT_IMAGE, mode | kFromKey);
}

void InteractiveView::JuliaToggle() {
  FractalLocation& l = settings_.location;
  if (l.Julia) {
    l.Julia = false;
    host_.SyncEvaluator();
    // Without a saved view there is no place to return to, and the location keeps its centre, zoom
    // and turn.
    if (savedView.valid) {
      l.Rotate = savedView.Rotate;
      l.AValue = savedView.AValue;
      l.BValue = savedView.BValue;
      l.Zoom = savedView.Zoom;
      ShortInteractionRedraw();
      RestartFrame();
    }
    return;
  }
  host_.Slideshow(SlideshowNote::kRestartShowingTime);
  const ViewGeometry g = host_.Geometry();
  const double aspect =
      g.renderHeight > 0 ? static_cast<double>(g.renderWidth) / g.renderHeight : 1.0;
  // Searches near the current view, so it has to run before the posted IDM_NEW replaces that view.
  host_.PickJuliaConstant(100.0, aspect);
  l.Julia = true;
  host_.SyncEvaluator();
  // Also has to happen before IDM_NEW is handled, as starting over moves the centre and zoom that
  // the next 'j' restores.
  savedView = {true, l.Rotate, l.AValue, l.BValue, l.Zoom};
  ShortInteractionRedraw();
  host_.PostCommand(IDM_NEW, kWithoutAsking);
}

// --- Commands ----------------------------------------------------------------

bool InteractiveView::Command(int id, std::intptr_t lParam) {
  switch (id) {
    case IDM_NEW:
      // Code that posts the command itself passes 1 to skip the question. A refusal still returns
      // true: the command was dealt with, only nothing changed.
      if (lParam != kWithoutAsking &&
          !host_.AskOkCancel(u"Are you sure you want to zoom all the way out restart from the top?",
                             u"Start Over New")) {
        return true;
      }
      StartOver();
      return true;
    case IDM_ANIMATE_PALETTE:
      ToggleAnimation();
      return true;
    case IDM_UNDO:
      if (PopUndo(undo_, settings_, &host_)) RestartFrame();
      return true;
    case IDM_NEW_PALETTE:
      NewPaletteCommand();
      return true;
    default:
      // Also the answer for IDM_SLIDESHOW and IDM_NEXT_IMAGE, which keys here post but this switch
      // does not handle; false leaves them to the caller.
      return false;
  }
}

void InteractiveView::NewPaletteCommand() {
  ::NewPaletteCommand(animation, settings_.palette, random_, settings_.colour,
                      settings_.location.Function, static_cast<std::uint32_t>(host_.NowMs()));
  // The fade runs one step per colouring, so a finished frame is coloured
  // here too: otherwise the new palette would not show until the next
  // gesture.
  if (host_.PlanesExist()) {
    // Refinement steps made with the old palette are discarded before the frame is coloured again.
    host_.ResetRefinement();
    host_.RedrawWithOverlays();
  }
  host_.Repaint();
}

void InteractiveView::ToggleAnimation() {
  // The :: picks the free function, as the method of the same name would hide it. Its answer says
  // whether to start the timer; any other value stops it.
  if (::ToggleAnimation(animation, settings_.palette, random_, RotateSpeed()) ==
      AnimationTimer::kStart40ms) {
    host_.SetTimer(ViewTimer::kColourAnimation, kAnimationStartMs);
  } else {
    host_.KillTimer(ViewTimer::kColourAnimation);
  }
}

void InteractiveView::ColourAnimationTimer() {
  // A timer message can still arrive after the animation was switched off; it stops the timer and
  // colours nothing.
  if (!animation.animating) {
    host_.KillTimer(ViewTimer::kColourAnimation);
    return;
  }
  TickHost tick(host_, interacting_, settings_.location.Function);
  // Only the low 32 bits of the time are passed on; they wrap after about 49.7 days.
  AnimationTick(animation, settings_.palette, random_, settings_.colour, tick,
                static_cast<std::uint32_t>(host_.NowMs()));
  // Set again after each tick, which also replaces the first period of 40 ms by 20 ms.
  host_.SetTimer(ViewTimer::kColourAnimation, kAnimationTickMs);
}

ViewMenuState InteractiveView::MenuState() {
  return {host_.SlideshowRunning(), animation.animating, CanUndo(undo_)};
}

// --- Dropped files -----------------------------------------------------------

void InteractiveView::DropFiles(const std::vector<std::u16string>& names) {
  host_.KillTimer(ViewTimer::kRefresh);
  // The first file that can be read wins and the rest are ignored. Names that stand for no
  // location file are skipped before anything is stored.
  for (const std::u16string& name : names) {
    const std::optional<std::u16string> kiv = LocationFileForDrop(name);
    if (!kiv) continue;
    // An unchanged view is not stored twice; only an entry made here may be
    // taken back when the file cannot be read.
    const bool stores = !CanUndo(undo_) || undo_.slots[static_cast<std::size_t>(undo_.newest)] !=
                                               FormatLocationText(settings_);
    // Stored before reading, because a successful read overwrites the settings.
    StoreUndo();
    const std::filesystem::path file(*kiv);
    if (ReadLocationText(settings_, &file, nullptr, &host_)) {
      FractalLocation& l = settings_.location;
      // An ordinary view carries no Julia constant, so it is zeroed before the evaluator is given
      // the location's values.
      if (!l.Julia) {
        l.xJulia = 0.0;
        l.yJulia = 0.0;
      }
      host_.SyncEvaluator();
      RestartFrame();
      break;
    }
    // Takes back only the entry made for this file; without the check a failed read could remove
    // an older view from the history.
    if (stores) DropNewestUndo(undo_);
  }
  // Runs even when no file was read, since the timer was stopped at the top.
  host_.StartRefreshTimer(50);
}
