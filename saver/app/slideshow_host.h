#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/slideshow_geometry.h"
#include "engine/fractal_location.h"
#include "search/location_queue.h"
#include "search/search_view.h"

// Everything the slideshow sequencer asks of the program around it: the
// window's timers and posted commands, the clock, the picture (render,
// colour, dissolve, animation frames), the palette, the location queue and
// the zoom-target finder. The Windows main window implements it; kivrender
// --tour implements it on a virtual clock; tests implement it with a fake
// clock and record the calls.
class SlideshowHost {
 public:
  virtual ~SlideshowHost() = default;

  // --- Time, timers, commands -------------------------------------------
  // Milliseconds on the program's one time line.
  virtual std::int64_t NowMs() = 0;
  // The sequencer's own repeating timer (timer 3 of the main window): (re)armed
  // with a period, or killed.
  virtual void SetSlideTimer(int ms) = 0;
  virtual void KillSlideTimer() = 0;
  // Posts the next-image command (40008) with its lParam.
  virtual void PostNextImage(int lParam) = 0;
  // Posts the start-over command without asking (40006, lParam 1): frames the
  // whole set of the current form.
  virtual void PostStartOver() = 0;
  // Blocks the calling thread (the wait for a zoom target).
  virtual void SleepMs(int ms) = 0;
  virtual void DebugLine(std::string_view line) = 0;

  // --- The window --------------------------------------------------------
  virtual SlideFrame Frame() = 0;
  // The preview in the host's window or in the settings dialog.
  virtual bool EmbeddedView() = 0;
  // An embedded view other than the settings dialog's preview cycles its
  // colours four times faster.
  virtual bool FastCycling() = 0;
  virtual bool Interacting() = 0;  // a user interaction is in progress
  virtual bool ScreenTextFading() = 0;
  virtual void ShowWaitCursor(bool on) = 0;
  virtual void FocusWindow() = 0;

  // --- The governor ------------------------------------------------------
  // Checks the slow-down deadline (once passed: slow-down on, CPU limit at
  // most 20); true while slowed down.
  virtual bool CheckSlowdown() = 0;
  virtual bool SlowdownActive() = 0;

  // --- The picture -------------------------------------------------------
  virtual bool FrameComplete() = 0;
  virtual int FrameProgress() = 0;  // antialiasing progress, 0..100
  virtual bool DissolveRunning() = 0;
  // Colours the frame with the slideshow's flag on and repaints (erasing).
  virtual void RecolourAndRepaint() = 0;
  // Redraws the picture with its overlays and invalidates the window.
  virtual void RedrawWithOverlays() = 0;
  // Freezes the picture on show and starts a dissolve from it.
  virtual void StartDissolve() = 0;
  virtual void KillRefreshTimer() = 0;  // timer 1
  // Starts timer 1 with this period unless it runs.
  virtual void StartRefreshTimer(int ms) = 0;
  // Refresh off and any selection dropped: the old picture stays until the new
  // frame starts.
  virtual void HoldPicture() = 0;
  virtual void PushUndo() = 0;
  // Resets the frame for the current location, clears the planes, arms the
  // refresh.
  virtual void StartNewFrame() = 0;
  // Samples the counts of the new view and chooses its Limit.
  virtual void ChooseLimit() = 0;
  // Draws the new picture with its overlays, updates the window and starts
  // the refresh timer (10 ms) unless it runs.
  virtual void ShowNewPicture() = 0;
  // Raises (+1) or lowers (-1) the fine-colouring counter.
  virtual void AdjustFineColouring(int delta) = 0;
  // The settings of a new location changed the black blending.
  virtual void BlendingChanged() = 0;
  virtual void RandomiseTexture(bool lightingOnly) = 0;

  // --- The palette -------------------------------------------------------
  // A new palette, with a fade (128 steps, 32 while the settings dialog is
  // open) or at once.
  virtual void NewPalette(bool fade) = 0;
  // A palette generated from the variance setting (a new location's first).
  virtual void GeneratePalette() = 0;
  virtual void StopColourAnimation() = 0;
  virtual void HoldFade(bool hold) = 0;
  virtual void ShiftPalette(double r, double g, double b) = 0;
  virtual int PaletteLength() = 0;

  // --- Julia form --------------------------------------------------------
  // A Julia constant near the current view (pct of the way from the lowest
  // to the highest count, the picture's aspect ratio); false when none was
  // found (the constant is then left as it is).
  virtual bool PickJuliaConstant(double pct, double& xJulia, double& yJulia) = 0;
  // Gives the constant to the evaluator.
  virtual void SetJuliaConstant(double xJulia, double yJulia) = 0;

  // --- Locations ---------------------------------------------------------
  virtual bool HasLocationQueue() = 0;
  // A location of the function (-1 = any) is ready, or a search for one runs
  // at full speed.
  virtual bool QueueReady(int function) = 0;
  virtual std::optional<QueuedLocation> TakeLocation(int function) = 0;
  // The finder looks for the next zoom target around `view`.
  virtual void StartZoomSearch(const FractalLocation& view, int grid, double speed, bool slow) = 0;
  // A target is ready or being searched for.
  virtual bool ZoomSearchPending() = 0;
  // The finder's search started from `view`.
  virtual bool ZoomSearchFrom(const FractalLocation& view) = 0;
  // The target once found (corner and height in the plane).
  virtual std::optional<SearchView> ZoomTargetFound() = 0;

  // --- The animated zoom -------------------------------------------------
  // Freezes the picture as the animation's source, kills timers 1 and 2,
  // stops painting the normal picture and shows the first frame.
  virtual void BeginAnimationFrames() = 0;
  virtual void DrawAnimationFrame(const AnimationPose& pose) = 0;
  // Dissolves from the last animation frame into the new picture and paints
  // the normal picture again.
  virtual void EndAnimationFrames() = 0;
};
