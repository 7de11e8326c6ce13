#pragma once
#include "app/slideshow_host.h"
#include "engine/fractal_location.h"

class XSaver;

// The slideshow's host in kivsaver: its timer is the shell's timer 3, its
// commands are posted to the shell's queue, its pictures are the shell's
// renderer and colourizer, and the animated zoom is drawn from the frozen
// old picture, as in the Windows saver.
class XSlideshowHost final : public SlideshowHost {
 public:
  explicit XSlideshowHost(XSaver& shell) : shell_(shell) {}

  std::int64_t NowMs() override;
  void SetSlideTimer(int ms) override;
  void KillSlideTimer() override;
  void PostNextImage(int lParam) override;
  void PostStartOver() override;
  void SleepMs(int ms) override;
  void DebugLine(std::string_view line) override;

  SlideFrame Frame() override;
  bool EmbeddedView() override { return false; }
  bool FastCycling() override { return false; }
  bool Interacting() override;
  bool ScreenTextFading() override;
  void ShowWaitCursor(bool) override {}
  void FocusWindow() override {}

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
  XSaver& shell_;
  FractalLocation searchFrom_;
  bool searchStarted_ = false;
};
