#pragma once

// What the frame renderer needs from whoever shows its pictures: the window
// side, the command-line renderer and tests. Every call comes from the thread
// that runs RenderTick, never from a worker, and never per pixel. The defaults
// do nothing, so a headless user overrides only what it has.
class RenderHost {
 public:
  virtual ~RenderHost() = default;

  // State the renderer reads from the interactive view and the slideshow
  // (the time slices are the caller's, see RenderSlice).
  virtual bool PanDragInProgress() { return false; }        // a new frame skips the coarse grids
  virtual bool PictureChangeInProgress() { return false; }  // slideshow moving on
  virtual bool ShuttingDown() { return false; }

  // The colouring side restarts its progressive state (a new frame began).
  virtual void ProgressiveColouringRestarts() {}
  // Every band has finished refining; the host ignores it during a dissolve.
  virtual void RefinementComplete() {}
  // The first complete coarse picture: colour it progressively.
  virtual void ColourProgressive() {}
  // Colour the finished frame, with or without band-distance smoothing.
  virtual void ColourFinal(bool /*smoothing*/) {}
  // Repaint the window at once (no erase).
  virtual void RepaintNow() {}
  // Keep the progressive refresh timer (timer 1) running with this period;
  // does nothing when it already exists.
  virtual void ArmRefreshTimer(int /*periodMs*/) {}
  virtual void KillRefreshTimer() {}
  // The finished picture has changed (the slideshow and the view read it).
  virtual void PictureUpdated() {}
  // A fixed diagnostic line for the platform's debug output.
  virtual void DebugTrace(const char* /*text*/) {}
};
