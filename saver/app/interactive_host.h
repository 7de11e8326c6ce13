#pragma once
#include <cstdint>
#include <string_view>

#include "app/picture_layout.h"
#include "persist/colouring_reset.h"

// Everything the interactive view asks of the window it lives in. The Win32
// main window implements it over the saver shell; tests implement it with a
// fake that records calls and a clock they set by hand.

// The main window's timers the view arms (the slideshow's timer 3 is not
// the view's).
enum class ViewTimer : int { kRefresh = 1, kInteraction = 2, kColourAnimation = 4 };

enum class ViewCursor { kArrow, kSizeWestEast };

// What the keys and gestures tell the slideshow besides its commands.
enum class SlideshowNote {
  kRestartShowingTime,  // the current picture's showing time starts now
  kZoomCountReset,      // start over: no zoom steps done here yet
  kTogglePause,         // key 'f'
  kKeyStep,             // a zoom key: clear the paused flag, search grid 10
  kSearchGridForKey,    // key 'm': search grid 10
  kLocationWanted,      // an interaction began: forget the empty-queue wait
};

// The picture's size and place, read afresh for every gesture (the window
// can be resized between two).
struct ViewGeometry {
  int renderWidth = 0;
  int renderHeight = 0;
  PictureOffset offset;
  int barWidth = 0;  // client width: the palette strip's length
  double referenceHeight = 100.0;
  double resolutionScale = 1.0;
};

class InteractiveHost : public ColouringReset {
 public:
  // The window.
  virtual bool Embedded() = 0;   // the preview or the settings dialog's mini preview
  virtual bool DialogRun() = 0;  // the program runs as the settings dialog
  virtual ViewGeometry Geometry() = 0;
  virtual std::int64_t NowMs() = 0;
  virtual void SetTimer(ViewTimer timer, int periodMs) = 0;
  virtual void KillTimer(ViewTimer timer) = 0;
  // Timer 1 with this period, unless it already runs.
  virtual void StartRefreshTimer(int periodMs) = 0;
  virtual void PostCommand(int id, std::intptr_t lParam) = 0;
  virtual void Repaint() = 0;
  // A question with OK and Cancel; true for OK.
  virtual bool AskOkCancel(std::u16string_view text, std::u16string_view caption) = 0;
  virtual void SetCursor(ViewCursor cursor) = 0;
  virtual void CaptureMouse(bool capture) = 0;
  virtual void Debug(const char* line) = 0;

  // The picture: refresh, planes, pictures, colouring.
  virtual void SetRefreshArmed(bool armed) = 0;  // armed, or off
  virtual void EnablePainting() = 0;
  virtual bool PlanesExist() = 0;
  virtual bool FrameComplete() = 0;
  virtual void ResetFrame() = 0;
  virtual void ClearPlanes() = 0;
  // Zooming in: the renderer starts the frame over this much later, so a
  // quick run of wheel notches does not restart it for every notch.
  virtual void RestartRenderIn(int ms) = 0;
  // Waits until no render slice runs.
  virtual void WaitRenderIdle() = 0;
  // Moves the view by whole pixels; the planes scroll with it.
  virtual void PanView(int dx, int dy) = 0;
  virtual void ZoomPlanes(float x0, float y0, float x1, float y1, bool zoomIn) = 0;
  virtual void RotatePlanes(double angle) = 0;
  // Holds the picture on show as the source of previews.
  virtual void HoldPicture() = 0;
  // Starts a dissolve from the picture on show to the coming one.
  virtual void DissolveFromPicture() = 0;
  virtual void EndDissolve() = 0;
  // Shows the held picture turned by angle about the centre (scale 1), or
  // scaled about (cx, cy): the pixel at distance d from it shows the held
  // pixel at distance d x scale (picture pixels, top row 0).
  virtual void PreviewTransform(double angle, double scale, double cx, double cy) = 0;
  // Colours the frame (newRange: measure the count range again).
  virtual void Recolour(bool newRange) = 0;
  virtual void RedrawWithOverlays() = 0;
  virtual void ResetRefinement() = 0;
  virtual void SetFineColouring(bool fine) = 0;
  virtual int ChooseLimit(int lowest, int range, double zoom) = 0;
  // A Julia constant near the current view into the location's xJulia and
  // yJulia; false when none was found.
  virtual bool PickJuliaConstant(double pct, double aspect) = 0;
  // Gives the location's Julia constant to the point evaluator.
  virtual void SyncEvaluator() = 0;

  // The slideshow and the CPU governor.
  virtual bool SlideshowRunning() = 0;
  virtual bool ZoomAnimationRunning() = 0;
  virtual void FinishZoomAnimation() = 0;
  virtual void Slideshow(SlideshowNote note) = 0;
  virtual void ResetGovernor() = 0;
};
