#pragma once
#include "app/interactive_host.h"

class XSaver;

// The interactive view's host in kivsaver's window: timers and posted
// commands go to the shell's queue, the pictures are the shell's.
class XViewHost final : public InteractiveHost {
 public:
  explicit XViewHost(XSaver& shell) : shell_(shell) {}

  void ResetColouring() override;
  bool Embedded() override;
  bool DialogRun() override { return false; }
  ViewGeometry Geometry() override;
  std::int64_t NowMs() override;
  void SetTimer(ViewTimer timer, int periodMs) override;
  void KillTimer(ViewTimer timer) override;
  void StartRefreshTimer(int periodMs) override;
  void PostCommand(int id, std::intptr_t lParam) override;
  void Repaint() override;
  // There is no dialog to ask with; the one question (start over from the
  // top) is only asked by a menu kivsaver does not have.
  bool AskOkCancel(std::u16string_view, std::u16string_view) override { return false; }
  void SetCursor(ViewCursor) override {}
  // X grabs the pointer for the client that got the press until the
  // release, which is all the capture the gestures need.
  void CaptureMouse(bool) override {}
  void Debug(const char* line) override;

  void SetRefreshArmed(bool armed) override;
  void EnablePainting() override;
  bool PlanesExist() override;
  bool FrameComplete() override;
  void ResetFrame() override;
  void ClearPlanes() override;
  void RestartRenderIn(int ms) override;
  // Render slices run inside calls from this thread and block it until they
  // end, so no slice runs while an event is handled.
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
  XSaver& shell_;
};
