#pragma once
#include "engine/fractal_location.h"

// The arithmetic of the interactive view's zooms and turns on a location.
// Pixels are picture pixels (top row 0); referenceHeight is the number of
// pixels the location's Zoom spans.

// The mouse zoom steps: a wheel notch forward (delta +120) zooms in by
// 2^(1/6), six notches by 2; a right drag of 150 pixels downwards doubles the
// span, upwards halves it.
inline constexpr double kWheelNotch = 120.0;
inline constexpr double kNotchesPerDoubling = 6.0;
inline constexpr double kDragPixelsPerDoubling = 150.0;

// The factor Zoom is multiplied by for a wheel turn of `delta`.
double WheelZoomFactor(int delta);
// The factor of a zoom drag from pressY to y, limited so that zoom x factor
// stays within [minZoom, kMaxZoom] (minZoom below kMinZoom in a deep view).
double DragZoomFactor(int pressY, int y, double zoom, double minZoom = kMinZoom);

// Angle of (x, y) about the picture centre (W / 2, H / 2).
double AngleAboutCentre(double x, double y, int width, int height);
// The same for the press of a turn, but 0 within 2 pixels of the centre,
// where the angle would jump with every pixel.
double PressAngle(double x, double y, int width, int height);

// Multiplies Zoom by f (limited to [minZoom, kMaxZoom]) keeping the plane
// point under the anchor pixel where it is. Returns the factor applied.
double ZoomAboutPixel(FractalLocation& location, double referenceHeight, double anchorX,
                      double anchorY, double f, double minZoom = kMinZoom);

// Turns the view by delta radians about the picture centre: the centre keeps
// its plane point.
void TurnAboutCentre(FractalLocation& location, double referenceHeight, int width, int height,
                     double delta);

// The view becomes the rectangle (x, y, w, h) of the current picture
// (already moved by the picture offset), turned by `turn`: its centre's
// plane point becomes the picture's centre and its width the picture's.
struct PixelRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
void ZoomToRect(FractalLocation& location, double referenceHeight, int width, int height,
                const PixelRect& rect, double turn);

// The rectangles the planes are scaled with for a zoom by f about an anchor:
// zooming in (f < 1) stretches the returned rectangle of the old picture over
// the new one; zooming out shrinks the old picture into it.
struct PlaneScale {
  float x0, y0, x1, y1;
  bool zoomIn;
};
PlaneScale PlaneScaleFor(double anchorX, double anchorY, int width, int height, double f);

// What "start over" frames, before the texture and limit are drawn anew.
struct StartOverInputs {
  int width = 0;  // render size
  int height = 0;
  int top = 0;  // picture offset's strip
  double referenceHeight = 100.0;
  double resolutionScale = 1.0;
  bool slideshowRunning = false;
  double unit = 0.0;  // a NextUnit draw, used only for a Julia set in the slideshow
};
// The whole set of the current form: the Mandelbrot set centred a little
// left of 0, or the Julia set around 0 (smaller and random in the slideshow).
// Caps iterationRange at 10000.
void StartOverView(FractalLocation& location, int& iterationRange, const StartOverInputs& in);
