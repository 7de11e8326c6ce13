#pragma once
#include <cstdint>

// What the window side asks of the slideshow sequencer: whether it runs, its
// animated zoom (stepped by the idle step, finished before the window closes
// or resizes), the start/stop command and its timer. The sequencer plugs in
// here; until it exists the shell runs with StillPicture.
class SlideshowControl {
 public:
  virtual ~SlideshowControl() = default;
  virtual bool Running() const = 0;
  virtual bool ZoomAnimationStep() = 0;  // true while the animated zoom runs
  virtual bool ZoomAnimationRunning() const = 0;
  virtual void FinishZoomAnimation() = 0;
  // The start/stop command (40009) with its lParam (1 = start-up).
  virtual void StartStop(std::intptr_t lParam) = 0;
  // One tick of its timer (timer 3 of the main window).
  virtual void TimerStep() = 0;

  // What the settings dialog asks while its preview runs the slideshow. A
  // sequencer that cycles colours or times its pictures answers these; one
  // that does neither has nothing to change.
  // The cycling speed changed by this factor.
  virtual void ScaleCyclingRates(double /*factor*/) {}
  // A colour setting changed: the next new palette comes at this time (ms).
  virtual void PaletteChangeSoon(std::int64_t /*atMs*/) {}
  // A new fractal was chosen: its picture starts its showing time at this
  // time (ms), and any wait for a location of the old fractal ends.
  virtual void ShowNewViewFor(std::int64_t /*startMs*/) {}
};

// No sequencer: the start view stays on screen and sharpens; nothing zooms
// or moves on.
class StillPicture final : public SlideshowControl {
 public:
  bool Running() const override { return false; }
  bool ZoomAnimationStep() override { return false; }
  bool ZoomAnimationRunning() const override { return false; }
  void FinishZoomAnimation() override {}
  void StartStop(std::intptr_t) override {}
  void TimerStep() override {}
};
