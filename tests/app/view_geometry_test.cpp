/*
 * Checks the arithmetic that turns wheel, drag, rectangle and turn input into a new view. Most
 * cases start from one fixed FractalLocation, note which complex point lies under a pixel, change
 * the view, and ask PixelToComplex again: the anchor pixel must still show the same point. Zoom
 * and rotation are compared with closed-form values, including the stops at kMinZoom and kMaxZoom.
 * The last test covers the reset view, whose expected corner is worked out from the picture size.
 */
#include "app/view_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kRef = 100.0;

FractalLocation Turned(double rotate) {
  FractalLocation l;
  l.AValue = -0.75;
  l.BValue = 0.1;
  l.Zoom = 0.02;
  l.Rotate = rotate;
  return l;
}

// The tolerance is absolute, 1e-12 times scale, because a point near zero would make a relative
// one meaninglessly tight.
void ExpectSamePoint(Complex2 a, Complex2 b, double scale) {
  EXPECT_NEAR(a.re, b.re, 1e-12 * scale);
  EXPECT_NEAR(a.im, b.im, 1e-12 * scale);
}

}  // namespace

TEST(ViewGeometry, WheelNotches) {
  struct Case {
    int delta;
    double factor;
  };
  const Case cases[] = {
      {120, 0.8908987181403393},  // one notch forward zooms in by 2^(1/6)
      {-120, 1.122462048309373},  // one back zooms out by as much
      {720, 0.5},                 // six notches at once halve the span
      {240, 0.7937005259840998},  // two notches
      {0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delta " << c.delta);
    EXPECT_NEAR(WheelZoomFactor(c.delta), c.factor, 1e-15);
  }
  // Factors multiply, so six separate notches must end where a single delta of 720 does, at half
  // the span.
  double zoom = 1.0;
  for (int i = 0; i < 6; ++i) zoom *= WheelZoomFactor(120);
  EXPECT_NEAR(zoom, 0.5, 1e-15);
}

TEST(ViewGeometry, DragFactorDoublesPer150PixelsWithinTheZoomRange) {
  struct Case {
    int pressY, y;
    double zoom, factor;
  };
  // The factor is 2^((y - pressY) / 150), then limited so that zoom times factor stays between
  // 1e-13 and 10. From zoom 8, a drag of 150 down asks for 16 and gets 10, hence 1.25.
  const Case cases[] = {
      {40, 190, 1.0, 2.0},  // 150 pixels down: span doubles
      {190, 40, 1.0, 0.5},  // 150 up: halves
      {40, 40, 1.0, 1.0},
      {40, 115, 1.0, std::sqrt(2.0)},
      {40, 190, 8.0, 1.25},   // 8 x 2 would pass 10
      {190, 40, 1e-13, 1.0},  // already at the deepest zoom
      {190, 40, 1.5e-13, 1.0 / 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pressY << " -> " << c.y << " at zoom " << c.zoom);
    EXPECT_NEAR(DragZoomFactor(c.pressY, c.y, c.zoom), c.factor, 1e-12);
    const double zoomed = c.zoom * DragZoomFactor(c.pressY, c.y, c.zoom);
    // The slack is relative because dividing by the zoom and multiplying back may land a rounding
    // error outside the limit.
    EXPECT_GE(zoomed, kMinZoom * (1 - 1e-12));
    EXPECT_LE(zoomed, kMaxZoom * (1 + 1e-12));
  }
}

TEST(ViewGeometry, ZoomAboutPixelKeepsTheAnchorsPoint) {
  struct Case {
    double rotate, ax, ay, f, zoomAfter;
  };
  const Case cases[] = {
      {0.0, 50.5, 33.5, 0.5, 0.01},    {0.7, 10.5, 120.5, 2.0, 0.04},
      {-2.1, 199.5, 0.5, 0.25, 0.005}, {1.0, 100.5, 66.5, 1e-20, kMinZoom},
      {0.0, 3.5, 3.5, 1e6, kMaxZoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "rotate " << c.rotate << " anchor " << c.ax << "," << c.ay << " f " << c.f);
    FractalLocation l = Turned(c.rotate);
    const Complex2 before = PixelToComplex(l, kRef, c.ax, c.ay);
    // The return value is the factor really applied, not the one asked for: f 1e6 from zoom 0.02
    // stops at kMaxZoom and reports kMaxZoom / 0.02. A caller that scales an old picture needs
    // this one.
    const double applied = ZoomAboutPixel(l, kRef, c.ax, c.ay, c.f);
    EXPECT_DOUBLE_EQ(l.Zoom, c.zoomAfter);
    EXPECT_DOUBLE_EQ(applied, c.zoomAfter / 0.02);
    ExpectSamePoint(PixelToComplex(l, kRef, c.ax, c.ay), before, 1.0);
    EXPECT_EQ(l.Rotate, c.rotate);
  }
}

TEST(ViewGeometry, TurnKeepsTheCentresPoint) {
  for (double delta : {0.3, -1.2, std::numbers::pi, 0.0}) {
    SCOPED_TRACE(testing::Message() << "delta " << delta);
    FractalLocation l = Turned(0.4);
    // Pixel (100, 67) is the middle of the 200 x 134 picture. Its point has to be read before the
    // turn, which changes the location.
    const Complex2 centre = PixelToComplex(l, kRef, 100, 67);
    TurnAboutCentre(l, kRef, 200, 134, delta);
    EXPECT_DOUBLE_EQ(l.Rotate, 0.4 + delta);
    EXPECT_DOUBLE_EQ(l.Zoom, 0.02);
    ExpectSamePoint(PixelToComplex(l, kRef, 100, 67), centre, 1.0);
  }
}

TEST(ViewGeometry, ZoomToRectCentresTheRectangle) {
  struct Case {
    PixelRect rect;
    double turn;
  };
  const Case cases[] = {
      {{50, 33.5, 100, 67}, 0.0},
      {{0, 0, 50, 33.5}, 0.5},
      {{120, 80, -40, 26.8}, -0.3},  // a rectangle drawn leftwards
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rect " << c.rect.x << "," << c.rect.y << " " << c.rect.width
                                    << " turn " << c.turn);
    FractalLocation l = Turned(0.2);
    const Complex2 centre =
        PixelToComplex(l, kRef, c.rect.x + c.rect.width / 2, c.rect.y + c.rect.height / 2);
    ZoomToRect(l, kRef, 200, 134, c.rect, c.turn);
    // The rectangle's width fills the picture's 200 pixels, so width 100 gives 100 x 0.02 / 200 =
    // 0.01. The absolute value keeps the zoom positive for the width of -40, whose centre is still
    // x + width / 2 = 100.
    EXPECT_DOUBLE_EQ(l.Zoom, std::abs(c.rect.width) * 0.02 / 200);
    EXPECT_DOUBLE_EQ(l.Rotate, 0.2 + c.turn);
    ExpectSamePoint(PixelToComplex(l, kRef, 100, 67), centre, 1.0);
  }
}

TEST(ViewGeometry, PlaneScaleRectangles) {
  // Zoom in by half about (50, 40) of a 200 x 100 picture: the old rectangle
  // around the anchor, half as large, fills the new picture.
  PlaneScale in = PlaneScaleFor(50, 40, 200, 100, 0.5);
  EXPECT_TRUE(in.zoomIn);
  // Each edge moves towards the anchor by the factor: x0 = 50 - 50 x 0.5 = 25 and x1 = 25 + 200 x
  // 0.5 = 125.
  EXPECT_FLOAT_EQ(in.x0, 25);
  EXPECT_FLOAT_EQ(in.y0, 20);
  EXPECT_FLOAT_EQ(in.x1, 125);
  EXPECT_FLOAT_EQ(in.y1, 70);
  // Zooming out by 2 shrinks the old picture into the same rectangle.
  PlaneScale out = PlaneScaleFor(50, 40, 200, 100, 2.0);
  EXPECT_FALSE(out.zoomIn);
  EXPECT_FLOAT_EQ(out.x0, 25);
  EXPECT_FLOAT_EQ(out.x1, 125);
}

TEST(ViewGeometry, StartOverFramesTheWholeSet) {
  struct Case {
    bool julia;
    int function;
    bool slideshow;
    double unit;
    double zoom, a, b;
  };
  // 200 x 134 picture, reference height 100, full resolution.
  const double mz = 3.0 * 100 / 134;
  // The Julia view spans 2.5 over the 134 rows, against 3.0 for the other view. The slideshow case
  // below shrinks it by (0.5 x 0.8 + 0.2) x 0.25 = 0.15; the non-Julia slideshow case expects no
  // change from unit.
  const double jz = 100 * 2.5 / 134;
  const double jzs = jz * (0.5 * 0.8 + 0.2) * 0.25;
  const Case cases[] = {
      {false, 0, false, 0.0, mz, -0.4 - 100 * mz / 100, -67 * mz / 100},
      {false, 3, true, 0.9, mz, -0.4 - 100 * mz / 100, -67 * mz / 100},
      {true, 0, false, 0.0, jz, 200 * (-67 * jz / 100) / 134, -67 * jz / 100},
      {true, 2, true, 0.5, jzs, 200 * (-67 * jzs / 100) / 134, -67 * jzs / 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "julia " << c.julia << " function " << c.function
                                    << " slideshow " << c.slideshow);
    // Rotation 0.9 and range 50000 differ from the expected results, so the checks prove that the
    // call resets both.
    FractalLocation l = Turned(0.9);
    l.Julia = c.julia;
    l.Function = c.function;
    int range = 50000;
    StartOverInputs in;
    in.width = 200;
    in.height = 134;
    in.referenceHeight = 100;
    in.slideshowRunning = c.slideshow;
    in.unit = c.unit;
    StartOverView(l, range, in);
    EXPECT_DOUBLE_EQ(l.Zoom, c.zoom);
    EXPECT_DOUBLE_EQ(l.AValue, c.a);
    EXPECT_DOUBLE_EQ(l.BValue, c.b);
    EXPECT_EQ(l.Rotate, 0.0);
    EXPECT_EQ(range, 10000);
  }
}
