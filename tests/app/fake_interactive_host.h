/*
 * Stands in for a real window so that interactive view code can run without one: nothing is drawn
 * and no timer fires by itself. Queries return public fields that a test may change between steps.
 * Picture operations append their names to one shared list, which lets a test check their order,
 * while timers, posted commands, slideshow notes, cursor and capture keep separate records. The
 * settings object is shared with the test and is written only when a Julia constant is picked.
 */
#pragma once
// A window for the interactive view that records what it is asked to do and
// keeps the time, the geometry and the slideshow's answers where tests set
// them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/interactive_host.h"
#include "persist/settings.h"

class FakeInteractiveHost final : public InteractiveHost {
 public:
  // Comparable as a whole, so a test can match an id and its parameter in one expectation.
  struct Post {
    int id;
    std::intptr_t lParam;
    bool operator==(const Post&) const = default;
  };

  // Keeps a reference, so the settings must outlive this object. Geometry fields not set here keep
  // their own defaults.
  explicit FakeInteractiveHost(Settings& settings) : settings_(settings) {
    geometry.renderWidth = 320;
    geometry.renderHeight = 240;
    geometry.barWidth = 320;
    geometry.referenceHeight = 100.0;
  }

  // Answers.
  bool embedded = true;
  bool dialog = false;
  bool frameComplete = true;
  bool planesExist = true;
  bool slideshowRunning = false;
  bool zoomAnimation = false;
  bool answerOk = true;
  ViewGeometry geometry;
  std::int64_t now = 1000;

  // Records.
  std::vector<Post> posts;
  // An entry exists just while its timer runs, so looking up the key tells whether it was started
  // and not yet killed.
  std::map<ViewTimer, int> timers;  // running timers and their periods
  std::vector<SlideshowNote> notes;
  std::vector<std::string> calls;  // picture operations in order
  int repaints = 0;
  int questions = 0;
  bool captured = false;
  ViewCursor cursor = ViewCursor::kArrow;
  bool refreshArmed = false;

  // Compares whole strings, so a call recorded with arguments has to be given with them, as in
  // "RestartRenderIn 50".
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  bool Noted(SlideshowNote note) const {
    for (SlideshowNote n : notes)
      if (n == note) return true;
    return false;
  }

  void ResetColouring() override { calls.push_back("ResetColouring"); }
  bool Embedded() override { return embedded; }
  bool DialogRun() override { return dialog; }
  ViewGeometry Geometry() override { return geometry; }
  std::int64_t NowMs() override { return now; }
  // Setting a running timer again replaces its period, unlike StartRefreshTimer.
  void SetTimer(ViewTimer timer, int periodMs) override { timers[timer] = periodMs; }
  void KillTimer(ViewTimer timer) override { timers.erase(timer); }
  // emplace leaves an existing entry alone: started with 500 and then with 100, the refresh timer
  // keeps 500.
  void StartRefreshTimer(int periodMs) override { timers.emplace(ViewTimer::kRefresh, periodMs); }
  void PostCommand(int id, std::intptr_t lParam) override { posts.push_back({id, lParam}); }
  void Repaint() override { ++repaints; }
  // The texts are dropped; only the number of questions is kept, and the answer comes from
  // answerOk.
  bool AskOkCancel(std::u16string_view, std::u16string_view) override {
    ++questions;
    return answerOk;
  }
  void SetCursor(ViewCursor c) override { cursor = c; }
  void CaptureMouse(bool capture) override { captured = capture; }
  void Debug(const char* line) override { calls.push_back(std::string("Debug ") + line); }
  void SetRefreshArmed(bool armed) override { refreshArmed = armed; }
  void EnablePainting() override { calls.push_back("EnablePainting"); }
  bool PlanesExist() override { return planesExist; }
  bool FrameComplete() override { return frameComplete; }
  void ResetFrame() override { calls.push_back("ResetFrame"); }
  void ClearPlanes() override { calls.push_back("ClearPlanes"); }
  void RestartRenderIn(int ms) override {
    calls.push_back("RestartRenderIn " + std::to_string(ms));
  }
  void WaitRenderIdle() override { calls.push_back("WaitRenderIdle"); }
  void PanView(int dx, int dy) override {
    calls.push_back("PanView " + std::to_string(dx) + "," + std::to_string(dy));
  }
  // Only the latest rectangle survives, though each call still adds an entry to the list.
  void ZoomPlanes(float x0, float y0, float x1, float y1, bool zoomIn) override {
    lastZoomPlanes = {x0, y0, x1, y1, zoomIn};
    calls.push_back("ZoomPlanes");
  }
  void RotatePlanes(double angle) override {
    rotatedBy = angle;
    calls.push_back("RotatePlanes");
  }
  void HoldPicture() override { calls.push_back("HoldPicture"); }
  void DissolveFromPicture() override { calls.push_back("DissolveFromPicture"); }
  void EndDissolve() override { calls.push_back("EndDissolve"); }
  // The last two arguments are not recorded, so a test can check only the angle and the scale.
  void PreviewTransform(double angle, double scale, double, double) override {
    previewAngle = angle;
    previewScale = scale;
    calls.push_back("PreviewTransform");
  }
  // The flag is folded into the recorded name, so counting "Recolour" does not include calls that
  // asked for a new range.
  void Recolour(bool newRange) override {
    calls.push_back(newRange ? "RecolourNewRange" : "Recolour");
  }
  void RedrawWithOverlays() override { calls.push_back("RedrawWithOverlays"); }
  void ResetRefinement() override { calls.push_back("ResetRefinement"); }
  // Leaves no entry in the call list; a test reads the flag instead.
  void SetFineColouring(bool fine) override { fineColouring = fine; }
  int ChooseLimit(int, int, double) override { return chosenLimit; }
  // Reports success each time and stores the fixed constant 0.25 - 0.5i in the shared settings,
  // where a test can find it; the second argument is ignored.
  bool PickJuliaConstant(double pct, double) override {
    pickedPct = pct;
    settings_.location.xJulia = 0.25;
    settings_.location.yJulia = -0.5;
    return true;
  }
  void SyncEvaluator() override { calls.push_back("SyncEvaluator"); }
  bool SlideshowRunning() override { return slideshowRunning; }
  bool ZoomAnimationRunning() override { return zoomAnimation; }
  void FinishZoomAnimation() override { calls.push_back("FinishZoomAnimation"); }
  void Slideshow(SlideshowNote note) override { notes.push_back(note); }
  void ResetGovernor() override { calls.push_back("ResetGovernor"); }

  struct Scale {
    float x0, y0, x1, y1;
    bool zoomIn;
  } lastZoomPlanes{};
  double rotatedBy = 0.0;
  double previewAngle = 0.0;
  double previewScale = 1.0;
  bool fineColouring = true;
  int chosenLimit = 777;
  double pickedPct = 0.0;

 private:
  Settings& settings_;
};
