#pragma once
#include <cstdint>

#include "engine/fractal_location.h"

// The arithmetic of the slideshow's steps, kept apart from its timers so that
// each rule can be checked with numbers: how long a picture is shown, where a
// zoom step lands in the current picture, how far it turns, and where every
// frame of the animated zoom looks.
//
// All pixel positions are picture (render) pixels, x from the left and y from
// the top. The window's picture offset is added when the target is selected
// and taken off again when the view is set from it, so it cancels out here.

// The picture the slideshow draws into.
struct SlideFrame {
  int width = 0;
  int height = 0;
  double referenceHeight = kSaverReferenceHeight;
  int topOffset = 0;  // strip above the picture (restored top-level window)
};

// The part of the showing time T a picture at this depth gets: a quarter of
// it for overviews (Zoom above 1), half for medium depths, all of it from
// Zoom 0.1 down, where pictures are richest and slowest to render.
std::int64_t ShowingShare(std::int64_t showingTime, double zoom);

// A rectangle of the current picture (it may reach outside the picture).
struct TargetRect {
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
  double CentreX() const { return left + width / 2.0; }
  double CentreY() const { return top + height / 2.0; }
};

// The pixel of the picture at which a plane point lies (the mapping of the
// location inverted; fractional pixels).
struct PixelPoint {
  double x = 0.0;
  double y = 0.0;
};
PixelPoint PlaneToPixel(const FractalLocation& view, double referenceHeight, Complex2 point);

// The corner of a view `span` high (plane units) that shows the current
// picture as its centre, a quarter of each side: the zoom-out step.
Complex2 ZoomOutCorner(const FractalLocation& view, const SlideFrame& frame, double span);

// Where a view with this corner and Zoom (and the current Rotate) lies in the
// current picture.
TargetRect ZoomTarget(const FractalLocation& view, const SlideFrame& frame, Complex2 newCorner,
                      double newZoom);

// How much the view turns in a zoom step; `unit` is a draw in (0, 1). Zooming
// in turns a little either way; a zoom out with the random-turn flag turns
// anywhere within half a turn; a plain zoom out turns the picture back toward
// upright, fully while Zoom is above 0.25 and less the deeper it is.
double ZoomTurnAngle(bool zoomIn, bool randomTurn, double zoom, double rotate, double unit);

// The view that shows the rectangle of the current picture, turned by
// `turn`: the rectangle's centre becomes the centre of the picture.
FractalLocation ViewOfRectangle(const FractalLocation& view, const SlideFrame& frame,
                                const TargetRect& rect, double turn);

// The whole Julia set framed 3.0 high and centred on 0 (corner and Zoom), at
// the view's rotation: a turned view is centred too, not only an upright one.
struct JuliaFrame {
  double AValue = 0.0;
  double BValue = 0.0;
  double Zoom = 0.0;
};
JuliaFrame WholeJuliaFrame(const SlideFrame& frame, double rotate);

// One frame of the animated zoom: the cached picture turned by `turn` and
// scaled by `scale` about (centreX, centreY), as the colourizer's zoom
// preview draws it (a picture pixel p shows source pixel (p - c) x scale + c).
struct AnimationPose {
  double turn = 0.0;
  double scale = 1.0;
  double centreX = 0.0;
  double centreY = 0.0;
};

// Frame `index` of `total` (1..total): p = (1 - cos(t^2 pi)) / 2 with
// t = (total - index) / total runs from 1 to 0, easing in and out. The scale
// runs from 1 to the size ratio (target width / picture width); the centre
// runs from the picture's centre to the target's fixed point, the one pixel
// that stays put when the picture is scaled onto the target, so that the
// last frame shows exactly the target rectangle.
AnimationPose ZoomAnimationPose(int index, int total, double startAngle, const TargetRect& target,
                                int width, int height);
