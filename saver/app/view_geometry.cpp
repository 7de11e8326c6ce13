/*
 * Turns wheel, drag and rectangle input into changes of a location's Zoom, Rotate and corner
 * (AValue, BValue). The view moves share one pattern: read the plane point under a pixel, change
 * Zoom or Rotate, then let PlacePixel shift the corner until the chosen pixel shows that point.
 * The factor and angle functions only compute. StartOverView sets the corner directly instead.
 */
#include "app/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves the corner so that pixel (px, py) shows `point` under the location's
// current zoom and turn.
void PlacePixel(FractalLocation& location, double referenceHeight, double px, double py,
                Complex2 point) {
  // Must run after Zoom and Rotate have changed, since it measures how far the new view has
  // carried the point away.
  const Complex2 now = PixelToComplex(location, referenceHeight, px, py);
  location.AValue += point.re - now.re;
  location.BValue += point.im - now.im;
}

}  // namespace

double WheelZoomFactor(int delta) {
  // A notch forward gives 2^(-1/6), about 0.89, and delta -720 gives 2; dividing by a double keeps
  // fractions of a notch.
  return 1.0 / std::pow(2.0, (delta / kWheelNotch) / kNotchesPerDoubling);
}

double DragZoomFactor(int pressY, int y, double zoom, double minZoom) {
  const double f = std::pow(2.0, (y - pressY) / kDragPixelsPerDoubling);
  // Limits the factor, not the product: at zoom = kMaxZoom / 1.5 a 150-pixel pull gives 1.5
  // instead of 2.
  return std::clamp(f, minZoom / zoom, kMaxZoom / zoom);
}

double AngleAboutCentre(double x, double y, int width, int height) {
  return std::atan2(y - height / 2, x - width / 2);
}

double PressAngle(double x, double y, int width, int height) {
  if (std::abs(x - width / 2) <= 2 && std::abs(y - height / 2) <= 2) return 0.0;
  return AngleAboutCentre(x, y, width, height);
}

double ZoomAboutPixel(FractalLocation& location, double referenceHeight, double anchorX,
                      double anchorY, double f, double minZoom) {
  const Complex2 anchor = PixelToComplex(location, referenceHeight, anchorX, anchorY);
  const double old = location.Zoom;
  location.Zoom = std::clamp(old * f, minZoom, kMaxZoom);
  PlacePixel(location, referenceHeight, anchorX, anchorY, anchor);
  return location.Zoom / old;
}

void TurnAboutCentre(FractalLocation& location, double referenceHeight, int width, int height,
                     double delta) {
  const double cx = width / 2;
  const double cy = height / 2;
  const Complex2 centre = PixelToComplex(location, referenceHeight, cx, cy);
  location.Rotate += delta;
  PlacePixel(location, referenceHeight, cx, cy, centre);
}

void ZoomToRect(FractalLocation& location, double referenceHeight, int width, int height,
                const PixelRect& rect, double turn) {
  // Read before Rotate and Zoom change, because rect is in pixels of the old view.
  const Complex2 centre =
      PixelToComplex(location, referenceHeight, rect.x + rect.width / 2, rect.y + rect.height / 2);
  location.Rotate += turn;
  location.Zoom = ClampZoom(std::abs(rect.width) * location.Zoom / width);
  PlacePixel(location, referenceHeight, width / 2.0, height / 2.0, centre);
}

PlaneScale PlaneScaleFor(double anchorX, double anchorY, int width, int height, double f) {
  // Zooming in, new pixel p shows old pixel anchor + (p - anchor) f; zooming
  // out, old pixel q lands on anchor + (q - anchor) / f.
  const bool zoomIn = f < 1.0;
  // With width 800, anchorX 200 and f = 0.5 the rectangle runs from x = 100 to 500; f = 2 gives
  // the same one with zoomIn false.
  const double k = zoomIn ? f : 1.0 / f;
  return {static_cast<float>(anchorX - anchorX * k), static_cast<float>(anchorY - anchorY * k),
          static_cast<float>(anchorX + (width - anchorX) * k),
          static_cast<float>(anchorY + (height - anchorY) * k), zoomIn};
}

void StartOverView(FractalLocation& location, int& iterationRange, const StartOverInputs& in) {
  const double h = in.referenceHeight;
  location.Zoom = 3.0 / in.resolutionScale;
  location.AValue = -2.0;
  location.BValue = -1.2;
  if (location.Julia) {
    location.Zoom = h * 2.5 / in.height / in.resolutionScale;
    if (in.slideshowRunning) location.Zoom *= (in.unit * 0.8 + 0.2) * 0.25;
    location.BValue = -(in.top + in.height / 2) * location.Zoom / h;
  }
  location.AValue = static_cast<double>(in.width) * location.BValue / in.height;
  if (location.Function == 0 && !location.Julia) location.AValue *= 1.33;
  location.Rotate = 0.0;
  iterationRange = std::min(iterationRange, 10000);
  if (!location.Julia) {
    location.Zoom *= h / std::min(in.width, in.height);
    // Zoom / h is the plane width of one pixel. A 1920 x 1080 picture at scale 1 has 3 / 1080, so
    // AValue is -0.4 - 960 * 3 / 1080, about -3.07, and BValue is -1.5.
    location.AValue = -0.4 - (in.width / 2) * location.Zoom / h;
    location.BValue = -(in.height / 2) * location.Zoom / h;
  }
  location.Zoom = ClampZoom(location.Zoom);
}
