/*
 * Works out where slideshow steps lead by moving between picture pixels and plane points; the
 * functions keep no state and depend only on their arguments. ZoomOutCorner yields a corner that
 * ZoomTarget can turn into a pixel rectangle. ViewOfRectangle makes such a rectangle the next
 * view, and ZoomAnimationPose moves the old picture onto it frame by frame.
 */
#include "app/slideshow_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::int64_t ShowingShare(std::int64_t showingTime, double zoom) {
  if (zoom > 1.0) return showingTime / 4;
  if (zoom > 0.1) return showingTime / 2;
  return showingTime;
}

PixelPoint PlaneToPixel(const FractalLocation& view, double referenceHeight, Complex2 point) {
  // The mapping is a rotation and a scale about the corner, so its inverse
  // turns the offset back and divides by the pixel step.
  const double s = view.Zoom / referenceHeight;
  const double dre = point.re - view.AValue;
  const double dim = point.im - view.BValue;
  const double c = std::cos(view.Rotate);
  const double n = std::sin(view.Rotate);
  return {(dre * c + dim * n) / s, (dim * c - dre * n) / s};
}

Complex2 ZoomOutCorner(const FractalLocation& view, const SlideFrame& frame, double span) {
  // The old picture is a quarter of the new span, so the margin on each side is (1 - 1/4) / 2 =
  // 0.375 of it: a picture 3 high goes into a span of 12 with 4.5 above and below.
  const double up = 0.375 * span;
  const double along = 0.375 * span * frame.width / frame.height;
  const double c = std::cos(view.Rotate);
  const double n = std::sin(view.Rotate);
  return {view.AValue - (along * c - up * n), view.BValue - (along * n + up * c)};
}

TargetRect ZoomTarget(const FractalLocation& view, const SlideFrame& frame, Complex2 newCorner,
                      double newZoom) {
  const PixelPoint corner = PlaneToPixel(view, frame.referenceHeight, newCorner);
  const double ratio = newZoom / view.Zoom;
  return {corner.x, corner.y, frame.width * ratio, frame.height * ratio};
}

double ZoomTurnAngle(bool zoomIn, bool randomTurn, double zoom, double rotate, double unit) {
  constexpr double pi = std::numbers::pi;
  if (zoomIn) return (unit - 0.5) * pi * 0.2;
  if (randomTurn) return (unit - 0.5) * pi;
  if (zoom > 0.25) return -rotate;
  // At Zoom 0.25 or less the logarithm is negative, so the share of the turn undone is positive:
  // about 0.36 at 0.25 and 0.11 at 0.01.
  return -std::min(1.0, -0.5 / std::log(zoom)) * rotate;
}

FractalLocation ViewOfRectangle(const FractalLocation& view, const SlideFrame& frame,
                                const TargetRect& rect, double turn) {
  const Complex2 centre =
      PixelToComplex(view, frame.referenceHeight, rect.CentreX(), rect.CentreY());
  FractalLocation next = view;
  next.Rotate = view.Rotate + turn;
  // Only the width sets the size, and its sign is ignored. The corner is worked out after the
  // clamp, so the centre holds even when a limit changes the size.
  next.Zoom = ClampZoom(std::fabs(rect.width) * view.Zoom / frame.width);
  const double s = next.Zoom / frame.referenceHeight;
  const double hx = frame.width / 2.0 * s;
  const double hy = frame.height / 2.0 * s;
  const double c = std::cos(next.Rotate);
  const double n = std::sin(next.Rotate);
  next.AValue = centre.re - (hx * c - hy * n);
  next.BValue = centre.im - (hx * n + hy * c);
  return next;
}

JuliaFrame WholeJuliaFrame(const SlideFrame& frame, double rotate) {
  JuliaFrame j;
  j.Zoom = ClampZoom(frame.referenceHeight * 3.0 / frame.height);
  const double s = j.Zoom / frame.referenceHeight;
  const double px = frame.width / 2.0 * s;
  // The strip counts as rows above the picture, so plane point 0 falls in the middle of the
  // picture below it.
  const double py = (frame.topOffset + frame.height / 2.0) * s;
  const double c = std::cos(rotate);
  const double n = std::sin(rotate);
  j.AValue = -(px * c - py * n);
  j.BValue = -(px * n + py * c);
  return j;
}

namespace {
// The pixel that keeps its place when the picture is scaled by `ratio` so
// that the stretch from 0 lands on `start` (the target's left or top edge).
double FixedPoint(double start, double targetCentre, double ratio) {
  if (std::fabs(1.0 - ratio) < 1e-9) return targetCentre;  // no zoom: nothing stays put
  // Solves start + ratio * x = x: a start of 300 at ratio 0.25 gives 400.
  return start / (1.0 - ratio);
}
}  // namespace

AnimationPose ZoomAnimationPose(int index, int total, double startAngle, const TargetRect& target,
                                int width, int height) {
  // Frame 2 of 4 has t = 0.5 and p of about 0.15, so with ratio 0.25 the scale is about 0.36.
  // total must not be 0.
  const double t = static_cast<double>(total - index) / total;
  const double s = std::cos(t * t * std::numbers::pi);
  const double p = (1.0 - s) / 2.0;
  const double ratio = std::fabs(target.width) / width;
  AnimationPose pose;
  pose.turn = startAngle == 0.0 ? 0.0 : startAngle * (1.0 - p);
  pose.scale = (1.0 - ratio) * p + ratio;
  const double fixedX = FixedPoint(target.left, target.CentreX(), ratio);
  const double fixedY = FixedPoint(target.top, target.CentreY(), ratio);
  pose.centreX = p * (width / 2.0) + (1.0 - p) * fixedX;
  pose.centreY = p * (height / 2.0) + (1.0 - p) * fixedY;
  return pose;
}
