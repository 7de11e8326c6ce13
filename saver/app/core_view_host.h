#pragma once
#include "app/interactive_host.h"

class SaverCore;

// The interactive view's host in both savers: timers, posted commands, the
// pointer and questions go to the core's window, the pictures are the core's.
class CoreViewHost final : public InteractiveHost {
 public:
  explicit CoreViewHost(SaverCore& core) : shell_(core) {}

  void ResetColouring() override;
  bool Embedded() override;
  bool DialogRun() override;
  ViewGeometry Geometry() override;
  std::int64_t NowMs() override;
  void SetTimer(ViewTimer timer, int periodMs) override;
  void KillTimer(ViewTimer timer) override;
  void StartRefreshTimer(int periodMs) override;
  void PostCommand(int id, std::intptr_t lParam) override;
  void Repaint() override;
  bool AskOkCancel(std::u16string_view text, std::u16string_view caption) override;
  void SetCursor(ViewCursor cursor) override;
  void CaptureMouse(bool capture) override;
  void Debug(const char* line) override;

  void SetRefreshArmed(bool armed) override;
  void EnablePainting() override;
  bool PlanesExist() override;
  bool FrameComplete() override;
  void ResetFrame() override;
  void ClearPlanes() override;
  void RestartRenderIn(int ms) override;
  // The view runs on the picture's owner thread (SaverCore), where render
  // slices run inside calls and block it until they end: no slice runs
  // while a gesture changes the planes.
  void WaitRenderIdle() override {}
  void PanView(int dx, int dy) override;
  void ZoomPlanes(float x0, float y0, float x1, float y1, bool zoomIn) override;
  void RotatePlanes(double angle) override;
  void HoldPicture() override;
  void DissolveFromPicture() override;
  void EndDissolve() override;
  void PreviewTransform(double angle, double scale, double cx, double cy) override;
  void Recolour(bool newRange) override;
  void RedrawWithOverlays() override;
  void ResetRefinement() override;
  void SetFineColouring(bool fine) override;
  int ChooseLimit(int lowest, int range, double zoom) override;
  bool PickJuliaConstant(double pct, double aspect) override;
  void SyncEvaluator() override;

  bool SlideshowRunning() override;
  bool ZoomAnimationRunning() override;
  void FinishZoomAnimation() override;
  void Slideshow(SlideshowNote note) override;
  void ResetGovernor() override;

 private:
  void Colour(const struct ColourRequest& request);
  SaverCore& shell_;
};
