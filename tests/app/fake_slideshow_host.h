#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/cpu_governor.h"
#include "app/slideshow.h"
#include "app/slideshow_host.h"
#include "base/shared_random.h"
#include "persist/settings.h"
#include "support/fake_clock.h"

// A window around the slideshow on a fake clock: one repeating timer, a
// message queue for the posted commands, a frame that takes `renderMs` to
// finish (its antialiasing progress stays at `progressWhileRendering` until
// then), animation frames that each cost `animationFrameCostMs` of the
// clock, a queue that has a location when `queueHasLocation` is set, and a
// finder that finds the centre quarter of the view it was started from. The
// real CPU governor runs on the same clock.
class FakeSlideshowHost final : public SlideshowHost {
 public:
  // What the sequencer asked for, in order.
  enum class Step { kNewLocation, kZoomIn, kZoomOut, kJuliaSet, kJuliaPass };

  FakeSlideshowHost() : governor(clock, &StillTimes) {
    governor.Configure(97, 3600);
    governor.ResetGovernor();
  }

  void Attach(Slideshow& s) { slideshow = &s; }

  // Runs the window until `untilMs`: posted commands first, then the idle
  // step (animation frames, rendering), then a due timer tick, in 1 ms steps.
  void RunUntil(std::int64_t untilMs) {
    while (clock.now < untilMs) {
      while (!posted.empty()) {
        const Posted p = posted.front();
        posted.pop_front();
        Dispatch(p);
      }
      if (slideshow->ZoomAnimationRunning()) slideshow->ZoomAnimationStep();
      if (timerArmed && clock.now >= timerDue) {
        timerDue = clock.now + timerPeriod;
        ++ticks;
        slideshow->TimerStep();
        continue;
      }
      clock.now += 1;
    }
  }
  // Runs until the sequencer enters `state`, at most until `limitMs`.
  bool RunUntilState(Slideshow::State state, std::int64_t limitMs) {
    while (clock.now < limitMs) {
      RunUntil(clock.now + 1);
      if (slideshow->state() == state) return true;
    }
    return false;
  }

  // --- SlideshowHost -----------------------------------------------------
  std::int64_t NowMs() override { return clock.now; }
  void SetSlideTimer(int ms) override {
    timerArmed = true;
    timerPeriod = ms;
    timerDue = clock.now + ms;
  }
  void KillSlideTimer() override { timerArmed = false; }
  void PostNextImage(int lParam) override {
    posted.push_back({40008, lParam});
    postTimes.push_back(clock.now);
  }
  void PostStartOver() override { posted.push_back({40006, 1}); }
  void SleepMs(int ms) override { clock.now += ms; }
  void DebugLine(std::string_view line) override { debug.emplace_back(line); }
  SlideFrame Frame() override { return frame; }
  bool EmbeddedView() override { return embedded; }
  bool FastCycling() override { return embedded && !dialogPreview; }
  bool Interacting() override { return interacting; }
  bool ScreenTextFading() override { return false; }
  void ShowWaitCursor(bool) override {}
  void FocusWindow() override {}
  bool CheckSlowdown() override { return governor.CheckSlowdown(); }
  bool SlowdownActive() override { return governor.SlowdownActive(); }
  bool FrameComplete() override { return clock.now >= frameStart + renderMs; }
  int FrameProgress() override { return FrameComplete() ? 100 : progressWhileRendering; }
  bool DissolveRunning() override { return false; }
  void RecolourAndRepaint() override { ++recolours; }
  void RedrawWithOverlays() override {}
  void StartDissolve() override {}
  void KillRefreshTimer() override {}
  void StartRefreshTimer(int) override {}
  void HoldPicture() override {}
  void PushUndo() override { ++undoPushes; }
  void StartNewFrame() override {
    frameStart = clock.now;
    ++framesStarted;
  }
  void ChooseLimit() override {}
  void ShowNewPicture() override {}
  void AdjustFineColouring(int delta) override { fineColouring += delta; }
  void BlendingChanged() override {}
  void RandomiseTexture(bool) override {}
  void NewPalette(bool fade) override { (fade ? fadedPalettes : instantPalettes) += 1; }
  void GeneratePalette() override {}
  void StopColourAnimation() override {}
  void HoldFade(bool hold) override { fadeHeld = hold; }
  void ShiftPalette(double r, double, double) override { shifted += r; }
  int PaletteLength() override { return 65536; }
  bool PickJuliaConstant(double, double& x, double& y) override {
    x = -0.8;
    y = 0.156;
    return true;
  }
  void SetJuliaConstant(double, double) override {}
  bool HasLocationQueue() override { return true; }
  bool QueueReady(int) override { return queueHasLocation; }
  std::optional<QueuedLocation> TakeLocation(int) override {
    if (!queueHasLocation || !queueHandsOver) return std::nullopt;
    return QueuedLocation{-0.75, -0.1, locationHeight, 0};
  }
  void StartZoomSearch(const FractalLocation& view, int, double, bool) override {
    searchFrom = view;
    ++searchesStarted;
  }
  bool ZoomSearchPending() override { return searchFrom.has_value() && finderDelivers; }
  bool ZoomSearchFrom(const FractalLocation& view) override {
    return searchFrom.has_value() && *searchFrom == view;
  }
  std::optional<SearchView> ZoomTargetFound() override {
    if (!searchFrom || !finderDelivers) return std::nullopt;
    // The centre quarter (half of each side) of the view searched from.
    const double h = searchFrom->Zoom * frame.height / frame.referenceHeight;
    const Complex2 corner =
        PixelToComplex(*searchFrom, frame.referenceHeight, frame.width / 4.0, frame.height / 4.0);
    return SearchView{corner.re, corner.im, h / 2};
  }
  void BeginAnimationFrames() override {}
  void DrawAnimationFrame(const AnimationPose&) override { clock.now += animationFrameCostMs; }
  void EndAnimationFrames() override {}

  // --- The fake window's state -------------------------------------------
  struct Posted {
    int command;
    int lParam;
  };
  FakeClock clock;
  CpuGovernor governor;
  Settings settings;
  SharedRandom random;
  Slideshow* slideshow = nullptr;
  SlideFrame frame{1045, 784, kSaverReferenceHeight, 0};
  bool embedded = false;
  bool dialogPreview = false;
  bool interacting = false;
  bool queueHasLocation = true;
  bool queueHandsOver = true;  // false: it says it has one but hands over none
  bool finderDelivers = true;
  double locationHeight = 0.1;  // plane height of the queue's locations
  std::int64_t renderMs = 1000;
  int progressWhileRendering = 50;
  std::int64_t animationFrameCostMs = 0;

  std::deque<Posted> posted;
  std::vector<std::int64_t> postTimes;
  std::vector<Step> steps;
  std::vector<std::string> debug;
  std::optional<FractalLocation> searchFrom;
  bool timerArmed = false;
  int timerPeriod = 0;
  std::int64_t timerDue = 0;
  int ticks = 0;
  std::int64_t frameStart = 0;
  int framesStarted = 0;
  int recolours = 0;
  int undoPushes = 0;
  int fineColouring = 1;
  int fadedPalettes = 0;
  int instantPalettes = 0;
  int searchesStarted = 0;
  bool fadeHeld = false;
  double shifted = 0.0;

 private:
  static bool StillTimes(SystemCpuTimes& t) {
    t = {1000, 5000, 5000};
    return true;
  }
  void Dispatch(const Posted& p) {
    if (p.command == 40006) {
      // Start over in Julia form frames the whole set.
      steps.push_back(Step::kJuliaPass);
      FractalLocation& view = settings.location;
      view.Rotate = 0.0;
      const JuliaFrame whole = WholeJuliaFrame(frame, 0.0);
      view.Zoom = whole.Zoom;
      view.AValue = whole.AValue;
      view.BValue = whole.BValue;
      StartNewFrame();
      return;
    }
    const int mode = p.lParam & 3;
    const Step kinds[] = {Step::kNewLocation, Step::kZoomIn, Step::kZoomOut, Step::kJuliaSet};
    if (mode != 0 || queueHasLocation) steps.push_back(kinds[mode]);
    slideshow->NextImage(p.lParam);
  }
};
