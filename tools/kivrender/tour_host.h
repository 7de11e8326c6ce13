#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "app/slideshow.h"
#include "app/slideshow_host.h"
#include "scene.h"
#include "tour_animate.h"

class SharedRandom;
class ZoomPlayer;

// What a step of the tour showed.
enum class TourStep { kNewLocation, kZoomIn, kZoomOut, kJuliaPass, kJuliaSet };
const char* TourStepName(TourStep step);

// The slideshow's window for kivrender --tour: a virtual clock that jumps to
// the next due event, a message queue for the posted commands, and pictures
// that render in no virtual time (the tour draws each one when it is
// written). Locations come from full-speed random searches as the location
// queue runs them, and zoom targets from full-speed searches of the view as
// the finder runs them, one after the other on seeds drawn from the tour's
// seed, so the same seed gives the same tour. Palettes change without a
// fade: a still picture cannot show one.
class TourHost final : public SlideshowHost {
 public:
  TourHost(Scene& scene, SharedRandom& random, const SlideFrame& frame, std::int32_t seed);
  void Attach(Slideshow& slideshow) { slideshow_ = &slideshow; }
  // With a player, the zooms play on the machine's clock with the saver's
  // renderer (kivrender --tour N --animate); RunToNextPicture then reports
  // each one through `zoomPlayed`.
  void AttachPlayer(ZoomPlayer& player) { player_ = &player; }

  // Runs the window until the slideshow's time for the current picture is up
  // (it enters its final colouring). False when the slideshow stopped.
  bool RunToNextPicture(const std::function<void(const ZoomPlayed&)>& zoomPlayed = {});
  TourStep LastStep() const { return lastStep_; }
  std::int64_t Now() const { return now_; }

  // SlideshowHost
  std::int64_t NowMs() override;
  void SetSlideTimer(int ms) override;
  void KillSlideTimer() override { timerArmed_ = false; }
  void PostNextImage(int lParam) override { posted_.push_back({40008, lParam}); }
  void PostStartOver() override { posted_.push_back({40006, 1}); }
  void SleepMs(int ms) override { now_ += ms; }
  void DebugLine(std::string_view line) override;
  SlideFrame Frame() override { return frame_; }
  bool EmbeddedView() override { return false; }
  bool FastCycling() override { return false; }
  bool Interacting() override { return false; }
  bool ScreenTextFading() override { return false; }
  void ShowWaitCursor(bool) override {}
  void FocusWindow() override {}
  bool CheckSlowdown() override { return false; }
  bool SlowdownActive() override { return false; }
  bool FrameComplete() override { return true; }
  int FrameProgress() override { return 100; }
  bool DissolveRunning() override { return false; }
  void RecolourAndRepaint() override {}
  void RedrawWithOverlays() override {}
  void StartDissolve() override {}
  void KillRefreshTimer() override {}
  void StartRefreshTimer(int) override {}
  void HoldPicture() override {}
  void PushUndo() override {}
  void StartNewFrame() override;
  void ChooseLimit() override {}  // the picture's render adapts its Limit
  void ShowNewPicture() override {}
  void AdjustFineColouring(int) override {}
  void BlendingChanged() override {}
  void RandomiseTexture(bool lightingOnly) override;
  void NewPalette(bool fade) override;
  void GeneratePalette() override;
  void StopColourAnimation() override {}
  void HoldFade(bool) override {}
  void ShiftPalette(double r, double g, double b) override;
  int PaletteLength() override;
  bool PickJuliaConstant(double pct, double& xJulia, double& yJulia) override;
  void SetJuliaConstant(double, double) override {}  // each render reads the location
  bool HasLocationQueue() override { return true; }
  bool QueueReady(int) override { return true; }
  std::optional<QueuedLocation> TakeLocation(int function) override;
  void StartZoomSearch(const FractalLocation& view, int grid, double speed, bool slow) override;
  bool ZoomSearchPending() override { return search_.has_value(); }
  bool ZoomSearchFrom(const FractalLocation& view) override;
  std::optional<SearchView> ZoomTargetFound() override;
  void BeginAnimationFrames() override;
  void DrawAnimationFrame(const AnimationPose& pose) override;
  void EndAnimationFrames() override;

 private:
  struct Posted {
    int command;
    int lParam;
  };
  struct ZoomSearch {
    FractalLocation from;
    int grid = 10;
    std::optional<SearchView> target;
    bool ran = false;
  };
  void Dispatch(const Posted& p);
  void StartOverJulia();
  std::int32_t NextSearchSeed();

  Scene& scene_;
  SharedRandom& random_;
  SlideFrame frame_;
  std::int32_t seed_;
  int searches_ = 0;
  Slideshow* slideshow_ = nullptr;
  std::int64_t now_ = 0;
  bool timerArmed_ = false;
  int timerPeriod_ = 0;
  std::int64_t timerDue_ = 0;
  std::deque<Posted> posted_;
  std::optional<ZoomSearch> search_;
  TourStep lastStep_ = TourStep::kNewLocation;
  ZoomPlayer* player_ = nullptr;
  bool live_ = false;          // a zoom plays on the machine's clock
  std::int64_t liveFrom_ = 0;  // the player's clock when it began
};
