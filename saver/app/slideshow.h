#pragma once
#include <cstdint>

#include "app/slideshow_control.h"
#include "app/zoom_animation.h"
#include "colour/palette_animation.h"

class SharedRandom;
class SlideshowHost;
struct SearchView;
struct Settings;

// The slideshow: shows a location until its picture is finished and its time
// is up, zooms deeper in animated steps, visits the Julia set of the last
// view, and moves on to a new location from the queue. Driven by its timer
// (TimerStep) and the next-image command (NextImage); it acts on the program
// only through its host, so the whole sequence runs on a fake clock in tests
// and on a virtual clock in kivrender --tour.
//
// States of the timer step:
//   0 off
//   1 begin a new location: the new-location settings, a palette, cycling
//     rates; post next-image mode 0                              -> 2
//   2 show: cycle colours, replace the palette now and then; once the frame
//     is complete and the share of the showing time for this depth has run
//     out (or, with the hold flag, once the frame finishes)      -> 3
//   3 final colouring, after SlideTimeF when refining            -> 4
//   4 next step: another zoom step (-> 2), the Julia pass (-> 2), or a new
//     location                                                   -> 1
//
// Next-image modes (the low bits of its lParam): 0 a new location from the
// queue, 1 zoom into the finder's next target, 2 zoom out by 4, 3 the Julia
// set of the current view; flag 0x20 turns by a random angle, 0x40 marks a
// key (no other effect).
class Slideshow final : public SlideshowControl {
 public:
  enum State { kOff = 0, kNewLocation = 1, kShow = 2, kFinalColouring = 3, kNextStep = 4 };
  static constexpr int kRandomTurn = 0x20;
  static constexpr int kFromKey = 0x40;
  static constexpr int kNoLocationRetryMs = 4000;
  // The finder's grid after a key took the slideshow somewhere.
  static constexpr int kKeySearchGrid = 10;

  Slideshow(Settings& settings, SlideshowHost& host, SharedRandom& random);

  // SlideshowControl
  bool Running() const override { return state_ != kOff; }
  bool ZoomAnimationStep() override;
  bool ZoomAnimationRunning() const override { return animation_.running; }
  void FinishZoomAnimation() override;
  void StartStop(std::intptr_t lParam) override;
  void TimerStep() override;
  void ScaleCyclingRates(double factor) override;
  void PaletteChangeSoon(std::int64_t atMs) override { nextPaletteTime_ = atMs; }
  void ShowNewViewFor(std::int64_t startMs) override;

  // The next-image command.
  void NextImage(int lParam);
  // -1 toggles, 0 resumes, 1 pauses. Resuming moves the showing time and the
  // next palette change later by the pause, so no showing time is lost.
  void PauseSlideshow(int mode);

  // What keys and gestures change.
  void RestartShowingTime();  // state start = now
  void ClearNoLocation() { noLocation_ = false; }
  void ClearPaused() { paused_ = false; }
  void SetSearchGrid(int grid) { searchGrid_ = grid; }
  void ResetZoomCount() { zoomCount_ = 0; }

  State state() const { return state_; }
  int zoomCount() const { return zoomCount_; }
  int searchGrid() const { return searchGrid_; }
  bool paused() const { return paused_; }
  bool holding() const { return hold_; }
  bool noLocation() const { return noLocation_; }
  bool firstPictureShown() const { return firstPicture_; }
  std::int64_t stateStart() const { return stateStart_; }
  std::int64_t nextPaletteTime() const { return nextPaletteTime_; }
  const PaletteAnimation& cycling() const { return cycling_; }
  const ZoomAnimation& animation() const { return animation_; }

 private:
  void BeginLocation();
  void ShowStep(std::int64_t now);
  void FinalColouring();
  void NextStep(std::int64_t now);
  void DrawCycling();
  std::int64_t NextPaletteDelay();
  bool WaitForZoomTarget(SearchView& target);
  void EnterJuliaForm();
  void StartFollowingSearch();

  Settings& settings_;
  SlideshowHost& host_;
  SharedRandom& random_;

  State state_ = kOff;
  int zoomCount_ = 0;
  std::int64_t stateStart_ = 0;
  bool hold_ = false;
  std::int64_t nextPaletteTime_ = 0;
  bool noLocation_ = false;
  std::int64_t noLocationTime_ = 0;
  bool paused_ = false;
  std::int64_t pauseTime_ = 0;
  bool firstPicture_ = false;
  int palettePending_ = 0;
  int searchGrid_ = 10;
  PaletteAnimation cycling_;  // direction and the three rates
  ZoomAnimation animation_;
};
