#include "app/deep_explorer.h"

#include <charconv>
#include <cmath>

#include "engine/deep_local_frame.h"

namespace {

bool DrawnDeep(const FractalLocation& l) { return l.Function == 0 && !l.Julia; }

// The ordinary view whose middle pixel shows `middle` at the given zoom.
FractalLocation PlacedAbout(const FractalLocation& frame, Complex2 middle, double zoom, int w,
                            int h, double referenceHeight) {
  FractalLocation l = frame;
  l.DDouble = 0;
  l.Zoom = zoom;
  const PixelSteps steps = ComputePixelSteps(l, referenceHeight);
  const double halfW = w / 2;
  const double halfH = h / 2;
  l.AValue = middle.re - (halfW * steps.column.re + halfH * steps.row.re);
  l.BValue = middle.im - (halfW * steps.column.im + halfH * steps.row.im);
  return l;
}

}  // namespace

std::string ExactDecimal(double value) {
  char text[200];
  // 120 significant digits hold every digit of a double's binary value
  // down to about 2^-66; the trailing zeros go.
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 120);
  if (error != std::errc{}) return "0";
  std::string out(text, end);
  const std::size_t e = out.find('e');
  std::size_t last = e;
  while (last > 0 && out[last - 1] == '0') --last;
  if (last > 0 && out[last - 1] == '.') --last;
  return out.substr(0, last) + out.substr(e);
}

void DeepExplorer::Enter(Settings& s, int w, int h, double referenceHeight) {
  FractalLocation& l = s.location;
  const bool filed = s.deep.Active() && s.deep.ordinary == l;
  if (!filed) {
    // Zoomed below kMinZoom: the centre in double is the deep centre.
    const Complex2 middle = PixelToComplex(l, referenceHeight, w / 2, h / 2);
    s.deep.centreRe = ExactDecimal(middle.re);
    s.deep.centreIm = ExactDecimal(middle.im);
    s.deep.zoom = l.Zoom;
  }
  if (s.deep.zoomExponent != 0) {
    // The explorer goes down to kMinDeepZoom: a file from further down opens
    // there, about the same centre.
    s.deep.zoom = kMinDeepZoom;
    s.deep.zoomExponent = 0;
  }
  l = DeepLocalFrame(l, s.deep.zoom, w, h, referenceHeight);
  l.DDouble = kLocalFrameMark;
  active_ = true;
  referenceDue_ = true;
  asked_.reset();
}

void DeepExplorer::Leave(Settings& s, FrameRenderer& renderer, int w, int h,
                         double referenceHeight) {
  FractalLocation& l = s.location;
  if (IsLocalFrame(l)) {
    // Zoomed back above kMinZoom (or the form changed): the same place as an
    // ordinary view.
    const Complex2 offset = LocalFrameMiddle(l, w, h, referenceHeight);
    double re = 0.0, im = 0.0;
    precision_.MoveCentre(s.deep, offset);
    const char* first = s.deep.centreRe.data();
    std::from_chars(first, first + s.deep.centreRe.size(), re);
    first = s.deep.centreIm.data();
    std::from_chars(first, first + s.deep.centreIm.size(), im);
    l = PlacedAbout(l, {re, im}, ClampZoom(l.Zoom), w, h, referenceHeight);
  }
  // A location put in whole (a dropped file, the slideshow) is ordinary.
  s.deep = {};
  active_ = false;
  waiting_ = false;
  asked_.reset();
  renderer.SetDeepReference(nullptr);
}

void DeepExplorer::Prepare(Settings& s, FrameRenderer& renderer, int w, int h,
                           double referenceHeight, bool dragging) {
  FractalLocation& l = s.location;
  waiting_ = false;
  if (w <= 0 || h <= 0) return;
  if (s.deep.Active() && s.deep.ordinary == l && DrawnDeep(l)) {
    // A deep view put in whole (a dropped file, undo): drawn from its lines,
    // whatever was on show.
    if (active_) renderer.SetDeepReference(nullptr);
    active_ = false;
    l.DDouble = 0;
    s.deep.ordinary = l;
  }
  if (active_ && (!IsLocalFrame(l) || !DrawnDeep(l) || l.Zoom >= kMinZoom)) {
    Leave(s, renderer, w, h, referenceHeight);
  }
  if (!active_ && !IsLocalFrame(l) && DrawnDeep(l) &&
      ((s.deep.Active() && s.deep.ordinary == l) || l.Zoom < kMinZoom)) {
    Enter(s, w, h, referenceHeight);
  }
  if (!active_) return;
  if (!dragging) {
    const Complex2 offset = LocalFrameMiddle(l, w, h, referenceHeight);
    if (offset.re != 0.0 || offset.im != 0.0 || l.Zoom != s.deep.zoom) {
      if (precision_.MoveCentre(s.deep, offset)) {
        s.deep.zoom = l.Zoom;
        l = DeepLocalFrame(l, l.Zoom, w, h, referenceHeight);
        l.DDouble = kLocalFrameMark;
        referenceDue_ = true;
      }
    }
  }
  UpdateReference(s, renderer, {s.deep, w, h, referenceHeight, l.Limit});
}

void DeepExplorer::UpdateReference(Settings& s, FrameRenderer& renderer,
                                   const ReferenceRequest& wanted) {
  const int w = wanted.width, h = wanted.height;
  const double referenceHeight = wanted.referenceHeight;
  if (delivered_ != nullptr) {
    std::shared_ptr<ReferenceResult> result = std::move(delivered_);
    ReferenceRequest made = result->request;
    made.limit = wanted.limit;
    // A reference for another centre, zoom or size, or one too short for a
    // limit raised meanwhile, is dropped.
    if (referenceDue_ || !reference_.Covers(wanted.limit)) {
      if (made == wanted && (!result->made || result->reference.Covers(wanted.limit))) {
        asked_.reset();
        if (!result->made) {
          Leave(s, renderer, w, h, referenceHeight);
          return;
        }
        reference_ = std::move(result->reference);
        referenceDue_ = false;
        renderer.SetDeepReference(&reference_);
      }
    }
  }
  waiting_ = false;
  if (!referenceDue_ && reference_.Covers(wanted.limit)) return;
  if (worker_ != nullptr) {
    if (asked_ != wanted) {
      worker_->Request(wanted);
      asked_ = wanted;
    }
    waiting_ = true;
    return;
  }
  DeepReference made;
  if (!precision_.MakeReference(s.deep, w, h, referenceHeight, wanted.limit, made)) {
    Leave(s, renderer, w, h, referenceHeight);
    return;
  }
  // Cells the frame computed around the old reference stay: they show the
  // same points of the plane.
  reference_ = std::move(made);
  referenceDue_ = false;
  renderer.SetDeepReference(&reference_);
}

bool DeepExplorer::MakeInBackground(HandOver deliver) {
  worker_ = std::make_unique<ReferenceWorker>(precision_, std::move(deliver));
  if (worker_->Start()) return true;
  worker_.reset();
  return false;
}

void DeepExplorer::Deliver(std::shared_ptr<ReferenceResult> result) {
  delivered_ = std::move(result);
}

void DeepExplorer::WaitForReference(int timeoutMs) {
  if (worker_ != nullptr) worker_->WaitHandedOver(timeoutMs);
}

void DeepExplorer::StopBackground() {
  if (worker_ != nullptr) worker_->Stop();
  worker_.reset();
  asked_.reset();
  delivered_.reset();
  waiting_ = false;
}

Settings DeepExplorer::Filed(const Settings& s, int w, int h, double referenceHeight) const {
  if (!active_ || !IsLocalFrame(s.location)) return s;
  Settings filed = s;
  double re = 0.0, im = 0.0;
  std::from_chars(s.deep.centreRe.data(), s.deep.centreRe.data() + s.deep.centreRe.size(), re);
  std::from_chars(s.deep.centreIm.data(), s.deep.centreIm.data() + s.deep.centreIm.size(), im);
  filed.location =
      PlacedAbout(s.location, {re, im}, ClampZoom(s.location.Zoom), w, h, referenceHeight);
  filed.deep.zoom = s.location.Zoom;
  filed.deep.ordinary = filed.location;
  return filed;
}
