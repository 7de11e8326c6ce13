#pragma once
#include <memory>

#include "app/reference_worker.h"
#include "engine/deep_precision.h"
#include "engine/deep_reference.h"
#include "engine/frame_renderer.h"
#include "persist/settings.h"

// The explorer's views deeper than double (kivsaver --deep). While deep, the
// settings' location is the local frame around the deep centre
// (deep_local_frame.h), marked by kLocalFrameMark in its DDouble field, so
// every gesture of the view (pan, wheel, zoom drag, turn) works on it
// unchanged; settings.deep holds the centre's digits and the zoom. Before
// each slice, on the owner's thread, Prepare folds whatever the gestures
// moved into the decimal centre (so doubles never accumulate), enters the
// deep view when the zoom went below kMinZoom and leaves it when it came
// back above, and makes the frame's reference when it is due: at once, or,
// with MakeInBackground, on the reference worker's thread, the frame waiting
// (ReferenceWaiting) until a reference that matches the view is delivered.
class DeepExplorer {
 public:
  static constexpr int kLocalFrameMark = 0x6465;  // 'de'; ordinary views hold 0

  explicit DeepExplorer(DeepPrecision& precision) : precision_(precision) {}

  // pictureW x pictureH: the render size; dragging: a pan is in progress
  // (folding waits for its end, the offsets stay small meanwhile).
  void Prepare(Settings& settings, FrameRenderer& renderer, int pictureW, int pictureH,
               double referenceHeight, bool dragging);
  bool Active() const { return active_; }

  // From now on references are made on a thread of their own; deliver hands
  // each result to the owner's thread, which gives it to Deliver. False (and
  // references made at once) when no thread could be started.
  using HandOver = std::function<void(std::shared_ptr<ReferenceResult>)>;
  bool MakeInBackground(HandOver deliver);
  // A reference made in the background, on the owner's thread; the next
  // Prepare applies it if it still matches the view, else drops it.
  void Deliver(std::shared_ptr<ReferenceResult> result);
  // After Prepare: the deep view's reference is not made yet; the frame's
  // slices must wait (they would perturb around a stale reference, or none).
  bool ReferenceWaiting() const { return waiting_; }
  // Waits at most timeoutMs for the worker to hand over what it makes.
  void WaitForReference(int timeoutMs);
  // Joins the worker; a reference being made is dropped.
  void StopBackground();

  // The settings as a location file files them: the clamped ordinary view
  // about the deep centre with the deep lines beside it. Prepare first, so
  // that every move is folded into the centre.
  Settings Filed(const Settings& settings, int pictureW, int pictureH,
                 double referenceHeight) const;

  static bool IsLocalFrame(const FractalLocation& l) { return l.DDouble == kLocalFrameMark; }

 private:
  void Enter(Settings& s, int w, int h, double referenceHeight);
  void Leave(Settings& s, FrameRenderer& renderer, int w, int h, double referenceHeight);
  // Makes, asks for or applies the reference the view needs.
  void UpdateReference(Settings& s, FrameRenderer& renderer, const ReferenceRequest& wanted);

  DeepPrecision& precision_;
  DeepReference reference_;
  bool active_ = false;
  bool referenceDue_ = false;
  bool waiting_ = false;
  std::unique_ptr<ReferenceWorker> worker_;
  std::optional<ReferenceRequest> asked_;  // what the worker was last asked for
  std::shared_ptr<ReferenceResult> delivered_;
};

// The decimal text of a double, exact (every digit of its binary value for
// centres of ordinary size).
std::string ExactDecimal(double value);
