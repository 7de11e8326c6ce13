#pragma once
#include "app/slideshow_host.h"
#include "engine/fractal_location.h"

class SaverCore;

// The slideshow's host in both savers: its timer is the window's timer 3, its
// commands are posted to the window's queue, its pictures are the core's
// renderer and colourizer, and the animated zoom is drawn by the colourizer's
// transform preview from the frozen old picture. Locations come from the
// core's location queue, zoom targets from its zoom-target finder.
class CoreSlideshowHost final : public SlideshowHost {
 public:
  explicit CoreSlideshowHost(SaverCore& core) : shell_(core) {}

  std::int64_t NowMs() override;
  void SetSlideTimer(int ms) override;
  void KillSlideTimer() override;
  void PostNextImage(int lParam) override;
  void PostStartOver() override;
  void SleepMs(int ms) override;
  void DebugLine(std::string_view line) override;

  SlideFrame Frame() override;
  bool EmbeddedView() override;
  bool FastCycling() override;
  bool Interacting() override;
  bool ScreenTextFading() override;
  void ShowWaitCursor(bool on) override;
  void FocusWindow() override;

  bool CheckSlowdown() override;
  bool SlowdownActive() override;

  bool FrameComplete() override;
  int FrameProgress() override;
  bool DissolveRunning() override;
  void RecolourAndRepaint() override;
  void RedrawWithOverlays() override;
  void StartDissolve() override;
  void KillRefreshTimer() override;
  void StartRefreshTimer(int ms) override;
  void HoldPicture() override;
  void PushUndo() override;
  void StartNewFrame() override;
  void ChooseLimit() override {}  // the renderer adapts the Limit after its first pass
  void ShowNewPicture() override;
  void AdjustFineColouring(int delta) override;
  void BlendingChanged() override;
  void RandomiseTexture(bool lightingOnly) override;

  void NewPalette(bool fade) override;
  void GeneratePalette() override;
  void StopColourAnimation() override;
  void HoldFade(bool hold) override;
  void ShiftPalette(double r, double g, double b) override;
  int PaletteLength() override;

  bool PickJuliaConstant(double pct, double& xJulia, double& yJulia) override;
  void SetJuliaConstant(double xJulia, double yJulia) override;

  bool HasLocationQueue() override;
  bool QueueReady(int function) override;
  std::optional<QueuedLocation> TakeLocation(int function) override;
  void StartZoomSearch(const FractalLocation& view, int grid, double speed, bool slow) override;
  bool ZoomSearchPending() override;
  bool ZoomSearchFrom(const FractalLocation& view) override;
  std::optional<SearchView> ZoomTargetFound() override;

  void BeginAnimationFrames() override;
  void DrawAnimationFrame(const AnimationPose& pose) override;
  void EndAnimationFrames() override;

 private:
  SaverCore& shell_;
  FractalLocation searchFrom_;
  bool searchStarted_ = false;
};
