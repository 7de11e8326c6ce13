/*
 * Checks the geometry behind slideshow steps: how long a view shows, where a zoom lands, how far
 * it turns, and how the animation gets there. A target rectangle in old-picture pixels links the
 * parts, since ViewOfRectangle turns it into the new view and ZoomAnimationPose moves the old
 * picture towards it. The timing test then picks frames by the clock, using one animation object
 * whose state carries over from step to step.
 */
#include "app/slideshow_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/zoom_animation.h"

namespace {
constexpr double kPi = std::numbers::pi;
// The fields are width, height, reference height and top offset.
const SlideFrame kFrame{1045, 784, kSaverReferenceHeight, 0};

FractalLocation View(double a, double b, double zoom, double rotate) {
  FractalLocation v;
  v.AValue = a;
  v.BValue = b;
  v.Zoom = zoom;
  v.Rotate = rotate;
  return v;
}
}  // namespace

TEST(SlideshowGeometry, ShowingShareByDepth) {
  struct Case {
    double zoom;
    std::int64_t share;
  };
  // The limits 1.0 and 0.1 belong to the deeper band: 1.0 already gets half of 50000 and 0.1 gets
  // all of it, while 1.0001 and 0.1001 stay in the band above.
  const Case cases[] = {{10.0, 12500}, {2.3, 12500},    {1.0001, 12500}, {1.0, 25000},
                        {0.5, 25000},  {0.1001, 25000}, {0.1, 50000},    {1e-13, 50000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Zoom " << c.zoom);
    EXPECT_EQ(ShowingShare(50000, c.zoom), c.share);
  }
}

// PlaneToPixel undoes the location's mapping at every rotation.
TEST(SlideshowGeometry, PlaneToPixelInvertsTheMapping) {
  for (double rotate : {0.0, 0.3, kPi / 2, -2.0, kPi}) {
    SCOPED_TRACE(testing::Message() << "Rotate " << rotate);
    const FractalLocation v = View(-0.7, 0.2, 0.01, rotate);
    // The points include a fractional one and one outside the frame, because zoom targets may lie
    // beyond the picture's edges.
    for (const PixelPoint p : {PixelPoint{0, 0}, PixelPoint{100.5, 20}, PixelPoint{-300, 900}}) {
      const PixelPoint back = PlaneToPixel(v, kFrame.referenceHeight,
                                           PixelToComplex(v, kFrame.referenceHeight, p.x, p.y));
      EXPECT_NEAR(back.x, p.x, 1e-7);
      EXPECT_NEAR(back.y, p.y, 1e-7);
    }
  }
}

// Zooming out by 4 puts the old picture in the centre, a quarter of each side.
TEST(SlideshowGeometry, ZoomOutTargetIsTheCentreQuarter) {
  for (double rotate : {0.0, 0.7, -1.9}) {
    SCOPED_TRACE(testing::Message() << "Rotate " << rotate);
    const FractalLocation v = View(-0.75, 0.1, 0.02, rotate);
    // Zoom is the plane height covered by referenceHeight pixels, so the height of the actual
    // frame has to be scaled by height / referenceHeight. The factor 4 makes this the span of the
    // zoomed-out view.
    const double span = v.Zoom * 4.0 * kFrame.height / kFrame.referenceHeight;
    const TargetRect r = ZoomTarget(v, kFrame, ZoomOutCorner(v, kFrame, span), v.Zoom * 4.0);
    // In old-picture pixels the new view is 4 x 1045 = 4180 wide. The old picture takes 1045 of
    // that, leaving 1567.5 on each side, hence a left edge at -1.5 widths.
    EXPECT_NEAR(r.left, -1.5 * kFrame.width, 1e-6);
    EXPECT_NEAR(r.top, -1.5 * kFrame.height, 1e-6);
    EXPECT_NEAR(r.width, 4.0 * kFrame.width, 1e-9);
    EXPECT_NEAR(r.height, 4.0 * kFrame.height, 1e-9);
  }
}

TEST(SlideshowGeometry, TurnAngles) {
  struct Case {
    const char* name;
    bool zoomIn;
    bool randomTurn;
    double zoom;
    double rotate;
    double unit;
    double turn;
  };
  // Zooming in maps the draw to -0.1 pi to 0.1 pi and ignores randomTurn. Zooming out without it
  // ignores the draw and turns against the current rotation: fully above Zoom 0.25, otherwise by
  // 0.5 / ln(zoom) of it. At 0.01 the logarithm is about -4.605, so a rotation of 1.2 turns by
  // about -0.13.
  const Case cases[] = {
      {"zoom in, middle draw", true, false, 0.1, 1.0, 0.5, 0.0},
      {"zoom in, highest draw", true, false, 0.1, 1.0, 1.0, 0.1 * kPi},
      {"zoom in, lowest draw", true, true, 0.1, 1.0, 0.0, -0.1 * kPi},
      {"random turn out", false, true, 0.1, 1.0, 0.75, 0.25 * kPi},
      {"back upright above 0.25", false, false, 0.3, 1.2, 0.9, -1.2},
      {"partly back at 0.01", false, false, 0.01, 1.2, 0.9, 0.5 / std::log(0.01) * 1.2},
      {"a third back at 0.2", false, false, 0.2, 1.2, 0.9, 0.5 / std::log(0.2) * 1.2},
      {"partly back at 0.25 itself", false, false, 0.25, -0.6, 0.9, -0.5 / std::log(0.25) * 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(ZoomTurnAngle(c.zoomIn, c.randomTurn, c.zoom, c.rotate, c.unit), c.turn, 1e-12);
  }
}

// The view of a rectangle centres the rectangle's centre, scales by its
// width and adds the turn.
TEST(SlideshowGeometry, ViewOfRectangle) {
  struct Case {
    double rotate;
    TargetRect rect;
    double turn;
  };
  // The rectangles keep the frame's proportions: 261.25 x 196 is a quarter of each side, which
  // takes Zoom 0.3 to 0.075, and 4180 x 3136 is four times each side, which takes it to 1.2.
  const Case cases[] = {
      {0.0, {0, 0, 1045, 784}, 0.0},
      {0.0, {100, 50, 261.25, 196}, 0.0},
      {0.4, {100, 50, 261.25, 196}, 0.2},
      {-1.0, {-1567.5, -1176, 4180, 3136}, -0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "rotate " << c.rotate << ", turn " << c.turn << ", left " << c.rect.left);
    const FractalLocation v = View(-0.6, -0.2, 0.3, c.rotate);
    const FractalLocation n = ViewOfRectangle(v, kFrame, c.rect, c.turn);
    EXPECT_NEAR(n.Zoom, v.Zoom * c.rect.width / kFrame.width, 1e-15);
    EXPECT_NEAR(n.Rotate, c.rotate + c.turn, 1e-15);
    // The rectangle is measured in the old view, so its centre is mapped through v, while the new
    // view is sampled at its own frame centre. Both must be the same plane point even when the
    // views are rotated differently.
    const Complex2 want =
        PixelToComplex(v, kFrame.referenceHeight, c.rect.CentreX(), c.rect.CentreY());
    const Complex2 got =
        PixelToComplex(n, kFrame.referenceHeight, kFrame.width / 2.0, kFrame.height / 2.0);
    EXPECT_NEAR(got.re, want.re, 1e-12);
    EXPECT_NEAR(got.im, want.im, 1e-12);
  }
}

// The whole Julia set: 3.0 of the plane high, 0 at the picture's centre.
TEST(SlideshowGeometry, WholeJuliaFrameCentresZero) {
  struct Case {
    SlideFrame frame;
    double rotate;
  };
  const Case cases[] = {{kFrame, 0.0},
                        {{160, 120, kPreviewReferenceHeight, 0}, 0.0},
                        {kFrame, 0.8},
                        {{1045, 764, kSaverReferenceHeight, 20}, -2.5}};
  for (const Case& c : cases) {
    const SlideFrame& f = c.frame;
    SCOPED_TRACE(testing::Message() << f.width << "x" << f.height << ", rotate " << c.rotate);
    const JuliaFrame j = WholeJuliaFrame(f, c.rotate);
    FractalLocation v = View(j.AValue, j.BValue, j.Zoom, c.rotate);
    // The 3.0 covers the picture height without the strip, so the frame of height 764 spans it in
    // 764 pixels.
    EXPECT_NEAR(j.Zoom * f.height / f.referenceHeight, 3.0, 1e-12);
    // Zero sits at the window's centre: below the strip when there is one.
    const Complex2 z =
        PixelToComplex(v, f.referenceHeight, f.width / 2.0, f.topOffset + f.height / 2.0);
    EXPECT_NEAR(z.re, 0.0, 1e-12);
    EXPECT_NEAR(z.im, 0.0, 1e-12);
  }
}

// The first frame is the old picture unchanged; the last shows exactly the
// target: pixel 0 shows the target's left edge, the last column its right.
TEST(SlideshowGeometry, AnimationRunsFromThePictureToTheTarget) {
  // A pose has one scale for both axes, so each target must have the frame's proportions;
  // otherwise the checks on the top and bottom edges could not hold along with those on the left
  // and right.
  const TargetRect targets[] = {{300, 200, 261.25, 196},
                                {0, 0, 522.5, 392},
                                {700, 500, 300, 300 * 784 / 1045.0},
                                {-1567.5, -1176, 4180, 3136}};
  for (const TargetRect& t : targets) {
    SCOPED_TRACE(testing::Message() << "target at " << t.left << ", " << t.top);
    const AnimationPose first = ZoomAnimationPose(0, kZoomInFrames, 0.3, t, 1045, 784);
    EXPECT_DOUBLE_EQ(first.scale, 1.0);
    EXPECT_NEAR(first.turn, 0.0, 1e-15);
    const AnimationPose last = ZoomAnimationPose(kZoomInFrames, kZoomInFrames, 0.3, t, 1045, 784);
    EXPECT_NEAR(last.turn, 0.3, 1e-15);
    EXPECT_NEAR(last.scale, t.width / 1045, 1e-12);
    // Maps a window coordinate to the old picture by scaling about the fixed point c. For the
    // first target the scale is 0.25 and the centre x is 300 / 0.75 = 400, so 0 maps to 300 and
    // 1045 maps to 561.25.
    const auto source = [&](double p, double c) { return (p - c) * last.scale + c; };
    EXPECT_NEAR(source(0, last.centreX), t.left, 1e-9);
    EXPECT_NEAR(source(1045, last.centreX), t.left + t.width, 1e-9);
    EXPECT_NEAR(source(0, last.centreY), t.top, 1e-9);
    EXPECT_NEAR(source(784, last.centreY), t.top + t.height, 1e-9);
    // Eases: half way in time is half way in scale.
    const AnimationPose mid =
        ZoomAnimationPose(kZoomInFrames - static_cast<int>(kZoomInFrames / std::sqrt(2.0) + 0.5),
                          kZoomInFrames, 0.0, t, 1045, 784);
    // With 160 frames the index is 160 - 113 = 47. The remaining share is 113 / 160, whose square
    // is about 0.499, so a quadratic ease-out has covered half the scale change; the tolerance
    // absorbs the rounding to a whole frame.
    EXPECT_NEAR(mid.scale, (1.0 + t.width / 1045) / 2.0, 0.01);
  }
}

// Frames are indexed by the clock, 40 a second, from the frame's start; an
// index already shown waits, and past the total the animation is over.
TEST(ZoomAnimationTiming, FramesFollowTheClock) {
  ZoomAnimation a;
  BeginZoomAnimation(a, kZoomInFrames, {0, 0, 500, 400}, 0.1);
  EXPECT_EQ(NextAnimationTick(a, 5000, 1045, 784).kind, ZoomFrameTick::Kind::kWait)
      << "not started: waits for the new frame";
  a.started = true;
  a.startMs = 1000;
  struct Step {
    std::int64_t now;
    ZoomFrameTick::Kind kind;
    int lastIndex;
  };
  // A frame lasts 25 ms and the index is the elapsed time divided by 25, rounded down: 1300 gives
  // 300 / 25 = 12, skipping frames 2 to 11. Index 160 is still drawn; 161 finishes the animation
  // and is stored as well. The rows must run in this order because each depends on the last index
  // stored.
  const Step steps[] = {
      {1000, ZoomFrameTick::Kind::kWait, 0},       {1024, ZoomFrameTick::Kind::kWait, 0},
      {1025, ZoomFrameTick::Kind::kDraw, 1},       {1049, ZoomFrameTick::Kind::kWait, 1},
      {1300, ZoomFrameTick::Kind::kDraw, 12},      {4999, ZoomFrameTick::Kind::kDraw, 159},
      {5000, ZoomFrameTick::Kind::kDraw, 160},     {5010, ZoomFrameTick::Kind::kWait, 160},
      {5025, ZoomFrameTick::Kind::kFinished, 161},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "at " << s.now);
    EXPECT_EQ(NextAnimationTick(a, s.now, 1045, 784).kind, s.kind);
    EXPECT_EQ(a.lastIndex, s.lastIndex);
  }
  // Frames 1, 12, 159 and 160 were drawn; skipped frames and the finishing tick do not count.
  EXPECT_EQ(a.framesDrawn, 4);
}
