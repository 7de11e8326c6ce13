#include "app/slideshow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/fake_slideshow_host.h"
#include "base/short_random.h"

namespace {

using Step = FakeSlideshowHost::Step;

// A fresh window and sequencer for one case of a table.
struct Rig {
  Rig() { host.Attach(show); }
  FakeSlideshowHost host;
  Slideshow show{host.settings, host, host.random};
};

struct SlideshowFixture : testing::Test {
  SlideshowFixture() : show(host.settings, host, host.random) {
    host.Attach(show);
    ShortRandom::Seed(7);
    host.random.Seed(11);
  }
  // A picture deep enough (Zoom <= 0.1) to get the whole showing time.
  void DeepView() { host.settings.location.Zoom = 0.05; }
  // When the sequencer next enters the final colouring (its time is up).
  std::int64_t TimeUpAt(std::int64_t limitMs) {
    EXPECT_TRUE(host.RunUntilState(Slideshow::kFinalColouring, limitMs));
    return host.clock.now;
  }

  FakeSlideshowHost host;
  Slideshow show;
};

const char* StepName(Step s) {
  switch (s) {
    case Step::kNewLocation:
      return "location";
    case Step::kZoomIn:
      return "zoom";
    case Step::kZoomOut:
      return "zoom";
    case Step::kJuliaSet:
      return "julia set";
    case Step::kJuliaPass:
      return "julia pass";
  }
  return "?";
}

std::string Describe(const std::vector<Step>& steps) {
  std::string text;
  for (Step s : steps) text += std::string(text.empty() ? "" : ", ") + StepName(s);
  return text;
}

}  // namespace

// The steps at one location, from the new location to the next: the zoom
// steps fill up the SlideZooms pictures; the Julia pass (outside Julia form
// only) lowers the count so that one more zoom step follows it, in Julia form.
TEST_F(SlideshowFixture, StepsOfOneLocation) {
  struct Case {
    int slideZooms;
    bool juliaZooms;
    const char* steps;
  };
  const Case cases[] = {
      {1, false, "location, location"},
      {1, true, "location, julia pass, zoom, location"},
      {2, false, "location, zoom, location"},
      {2, true, "location, zoom, julia pass, zoom, location"},
      {4, false, "location, zoom, zoom, zoom, location"},
      {4, true, "location, zoom, zoom, zoom, julia pass, zoom, location"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "SlideZooms " << c.slideZooms << ", JuliaZooms " << c.juliaZooms);
    Rig rig;
    FakeSlideshowHost& h = rig.host;
    Slideshow& s = rig.show;
    h.settings.app.SlideZooms = c.slideZooms;
    h.settings.app.JuliaZooms = c.juliaZooms;
    h.settings.app.SlideTime = 8000;
    s.StartStop(0);  // a new location at once
    // Runs until the second new location has been asked for.
    while (std::count(h.steps.begin(), h.steps.end(), Step::kNewLocation) < 2 &&
           h.clock.now < 600000) {
      h.RunUntil(h.clock.now + 100);
    }
    EXPECT_EQ(Describe(h.steps), c.steps);
    EXPECT_FALSE(h.settings.location.Julia) << "a new location leaves Julia form";
  }
}

// Once the picture is complete (LetFinish holds it until then), a picture
// gets a quarter of SlideTime above Zoom 1, half down to 0.1, all below.
TEST_F(SlideshowFixture, ShowingTimeFollowsTheDepth) {
  struct Case {
    double zoom;
    std::int64_t shown;
  };
  const Case cases[] = {{2.3, 12500}, {1.0, 25000}, {0.5, 25000}, {0.1, 50000}, {0.05, 50000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Zoom " << c.zoom);
    Rig rig;
    FakeSlideshowHost& h = rig.host;
    Slideshow& s = rig.show;
    h.settings.app.SlideTime = 50000;
    h.settings.location.Zoom = c.zoom;
    h.renderMs = 7000;  // finishes after the start-up picture's first tick (5 s)
    s.StartStop(1);
    ASSERT_TRUE(h.RunUntilState(Slideshow::kFinalColouring, 200000));
    // Ticks run every 50 ms while a picture shows.
    EXPECT_NEAR(static_cast<double>(h.clock.now - h.renderMs), static_cast<double>(c.shown), 50.0);
  }
}

// After SlowdownAfter seconds without input the showing time doubles and the
// CPU limit drops to 20 (a lower configured limit stays).
TEST_F(SlideshowFixture, SlowDownDoublesTheTimeAndLowersTheLimit) {
  struct Case {
    int slowdownAfter;  // seconds; 0 = never
    int cpu;
    std::int64_t shown;
    int limitAfter;
  };
  const Case cases[] = {
      {0, 97, 50000, 97},
      {10, 97, 100000, 20},
      {10, 10, 100000, 10},
      {3600, 97, 50000, 97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "SlowdownAfter " << c.slowdownAfter << ", CPU " << c.cpu);
    Rig rig;
    FakeSlideshowHost& h = rig.host;
    Slideshow& s = rig.show;
    h.governor.Configure(c.cpu, c.slowdownAfter);
    h.governor.ResetGovernor();
    h.settings.app.SlideTime = 50000;
    h.settings.location.Zoom = 0.05;
    h.renderMs = 7000;
    s.StartStop(1);
    ASSERT_TRUE(h.RunUntilState(Slideshow::kFinalColouring, 400000));
    EXPECT_NEAR(static_cast<double>(h.clock.now - h.renderMs), static_cast<double>(c.shown), 50.0);
    EXPECT_EQ(h.governor.CurrentLimit(), c.limitAfter);
  }
}

// A picture still antialiasing (between 33 and 100 %) when its time runs out
// is let finish. Without LetFinish the next step then follows SlideTime / 3
// after it finishes; with LetFinish the whole showing time starts again.
// At 1 % or below the step waits without holding.
TEST_F(SlideshowFixture, PictureStillAntialiasingWhenTimeRunsOut) {
  struct Case {
    bool letFinish;
    int progress;
    std::int64_t renderMs;
    std::int64_t timeUp;  // when the final colouring begins
  };
  const Case cases[] = {
      // SlideTime 30 s at Zoom 0.05: the time is up at 30 s, the frame ends at 40 s.
      {false, 60, 40000, 40000 + 10000},
      {false, 34, 40000, 40000 + 10000},
      {true, 60, 40000, 40000 + 30000},
      // At 33 % or below the picture is not held: the step goes on at once
      // (above 1 %), or waits for it to advance (at 1 % or below).
      {false, 33, 40000, 30000},
      {false, 1, 40000, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "LetFinish " << c.letFinish << ", progress " << c.progress);
    Rig rig;
    FakeSlideshowHost& h = rig.host;
    Slideshow& s = rig.show;
    h.settings.app.SlideTime = 30000;
    h.settings.app.LetFinish = c.letFinish;
    h.settings.location.Zoom = 0.05;
    h.renderMs = c.renderMs;
    h.progressWhileRendering = c.progress;
    s.StartStop(1);
    ASSERT_TRUE(h.RunUntilState(Slideshow::kFinalColouring, 200000));
    EXPECT_NEAR(static_cast<double>(h.clock.now), static_cast<double>(c.timeUp), 50.0);
  }
}

// A pause of 10 s moves the end of the showing time and the next palette
// change 10 s later: no showing time is lost.
TEST_F(SlideshowFixture, PauseKeepsTheRemainingTime) {
  host.settings.app.SlideTime = 50000;
  DeepView();
  host.renderMs = 2000;
  show.StartStop(1);
  host.RunUntil(20000);
  const std::int64_t endBefore = show.stateStart() + 50000;
  const std::int64_t paletteBefore = show.nextPaletteTime();
  show.PauseSlideshow(1);
  EXPECT_TRUE(show.paused());
  EXPECT_EQ(host.fineColouring, 2) << "a pause colours finely";
  EXPECT_TRUE(host.fadeHeld);
  host.RunUntil(30000);
  EXPECT_EQ(show.state(), Slideshow::kShow) << "nothing moves on while paused";
  show.PauseSlideshow(-1);  // toggles back
  EXPECT_FALSE(show.paused());
  EXPECT_EQ(host.fineColouring, 1);
  EXPECT_FALSE(host.fadeHeld);
  EXPECT_EQ(show.stateStart() + 50000, endBefore + 10000);
  EXPECT_EQ(show.nextPaletteTime(), paletteBefore + 10000);
  EXPECT_NEAR(static_cast<double>(TimeUpAt(200000)), static_cast<double>(endBefore + 10000), 50.0);
  // Pausing twice, or resuming when not paused, changes nothing.
  show.PauseSlideshow(0);
  EXPECT_EQ(host.fineColouring, 1);
}

// An empty queue keeps the picture and asks again every 4 s; once a
// location is there it is taken.
TEST_F(SlideshowFixture, EmptyQueueRetriesEveryFourSeconds) {
  host.queueHasLocation = false;
  host.settings.app.SlideTime = 8000;
  show.StartStop(0);
  host.RunUntil(30000);
  EXPECT_TRUE(show.noLocation());
  ASSERT_GE(host.postTimes.size(), 4u);
  for (std::size_t i = 2; i < host.postTimes.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "retry " << i);
    const std::int64_t gap = host.postTimes[i] - host.postTimes[i - 1];
    EXPECT_GT(gap, Slideshow::kNoLocationRetryMs);
    EXPECT_LE(gap, Slideshow::kNoLocationRetryMs + 60);
  }
  EXPECT_EQ(host.framesStarted, 0) << "the picture stays";
  host.queueHasLocation = true;
  host.RunUntil(40000);
  EXPECT_FALSE(show.noLocation());
  EXPECT_EQ(host.steps.front(), Step::kNewLocation);
  EXPECT_DOUBLE_EQ(host.settings.location.AValue, -0.75);
}

// The start/stop command: its lParam chooses how the slideshow begins.
TEST_F(SlideshowFixture, StartStopRules) {
  struct Case {
    const char* name;
    std::intptr_t lParam;
    bool embedded;
    int slideZooms;
    Slideshow::State state;
    int zoomCount;
    int timerMs;
    int searches;
  };
  const Case cases[] = {
      {"start-up, full screen", 1, false, 4, Slideshow::kShow, 0, 5000, 1},
      {"start-up, preview", 1, true, 4, Slideshow::kShow, 2, 5000, 0},
      {"start-up, two zooms", 1, false, 2, Slideshow::kShow, 0, 5000, 0},
      {"start-up, one zoom", 1, false, 1, Slideshow::kShow, -1, 5000, 0},
      {"menu", 0, false, 4, Slideshow::kNewLocation, 0, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    FakeSlideshowHost& h = rig.host;
    Slideshow& s = rig.show;
    h.embedded = c.embedded;
    h.settings.app.SlideZooms = c.slideZooms;
    s.StartStop(c.lParam);
    EXPECT_EQ(s.state(), c.state);
    EXPECT_EQ(s.zoomCount(), c.zoomCount);
    EXPECT_TRUE(h.timerArmed);
    EXPECT_EQ(h.timerPeriod, c.timerMs);
    EXPECT_EQ(h.searchesStarted, c.searches);
    EXPECT_TRUE(s.Running());
    s.StartStop(1);  // the same command again stops it
    EXPECT_FALSE(s.Running());
    EXPECT_FALSE(h.timerArmed);
  }
}

// Cycling rates: (u x 1.3 + 0.7) x L / 2200 x RotateSpeed, one direction for
// all three; four times faster in the host's preview, not in the dialog's.
TEST_F(SlideshowFixture, CyclingRates) {
  struct Case {
    bool embedded;
    bool dialog;
    double factor;
  };
  const Case cases[] = {{false, false, 1.0}, {true, false, 4.0}, {true, true, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "embedded " << c.embedded << ", dialog " << c.dialog);
    Rig rig;
    FakeSlideshowHost& h = rig.host;
    Slideshow& s = rig.show;
    h.embedded = c.embedded;
    h.dialogPreview = c.dialog;
    h.settings.colour.RotateSpeed = 2.0;
    s.StartStop(1);
    const PaletteAnimation& r = s.cycling();
    const double base = 65536.0 / 2200.0 * 2.0 * c.factor;
    for (double rate : {r.cycleRateR, r.cycleRateG, r.cycleRateB}) {
      EXPECT_EQ(rate > 0, r.direction > 0);
      EXPECT_GE(std::fabs(rate), 0.7 * base);
      EXPECT_LE(std::fabs(rate), 2.0 * base);
    }
  }
}

// A user interaction only postpones the timer; nothing moves on meanwhile.
TEST_F(SlideshowFixture, InteractionPostponesTheTimer) {
  host.settings.app.SlideTime = 8000;
  show.StartStop(1);
  host.interacting = true;
  host.RunUntil(60000);
  EXPECT_EQ(show.state(), Slideshow::kShow);
  EXPECT_EQ(host.timerPeriod, 1000);
  host.interacting = false;
  EXPECT_TRUE(host.RunUntilState(Slideshow::kFinalColouring, 70000));
}

// A zoom animation of 160 frames runs 4 s at 40 frames a second. When the
// frames are slow to draw, frames are skipped, never slowed down.
TEST_F(SlideshowFixture, ZoomAnimationKeepsItsTime) {
  struct Case {
    int frameCostMs;
    int drawnAtLeast;
    int drawnAtMost;
  };
  const Case cases[] = {{0, 160, 160}, {10, 160, 160}, {60, 60, 70}, {200, 18, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameCostMs << " ms a frame");
    Rig rig;
    FakeSlideshowHost& h = rig.host;
    Slideshow& s = rig.show;
    h.animationFrameCostMs = c.frameCostMs;
    h.settings.location.Zoom = 1.0;
    h.clock.now = 1000;
    s.NextImage(1);
    ASSERT_TRUE(s.ZoomAnimationRunning());
    const std::int64_t start = h.clock.now;
    while (s.ZoomAnimationRunning()) h.RunUntil(h.clock.now + 1);
    const std::int64_t took = h.clock.now - start;
    EXPECT_GE(took, 160 * 25);
    EXPECT_LE(took, 161 * 25 + c.frameCostMs + 1);
    const int drawn = s.animation().framesDrawn;
    EXPECT_GE(drawn, c.drawnAtLeast);
    EXPECT_LE(drawn, c.drawnAtMost);
    char line[64];
    std::snprintf(line, sizeof line, "Did %d of 160 frames\n", drawn);
    EXPECT_NE(std::find(h.debug.begin(), h.debug.end(), line), h.debug.end()) << line;
  }
}

// Zooming out shows the old picture as the centre of the new one, four times
// the height, and turns back toward upright.
TEST_F(SlideshowFixture, ZoomOutKeepsTheCentre) {
  FractalLocation& view = host.settings.location;
  view = {-0.9, -0.3, 0.4, 0.3, 0, false, 0, 0, 256, 0};
  const SlideFrame f = host.frame;
  const Complex2 centre = PixelToComplex(view, f.referenceHeight, f.width / 2.0, f.height / 2.0);
  show.NextImage(2);
  EXPECT_DOUBLE_EQ(view.Zoom, 1.6);
  EXPECT_NEAR(view.Rotate, 0.0, 1e-12) << "above Zoom 0.25 the turn is undone at once";
  const Complex2 after = PixelToComplex(view, f.referenceHeight, f.width / 2.0, f.height / 2.0);
  EXPECT_NEAR(after.re, centre.re, 1e-12);
  EXPECT_NEAR(after.im, centre.im, 1e-12);
  EXPECT_EQ(show.animation().totalFrames, kZoomOutFrames);
}

// A finder that ends its search without a target must not hang the window.
TEST_F(SlideshowFixture, ZoomStepWithoutTargetKeepsThePicture) {
  host.finderDelivers = false;
  const FractalLocation before = host.settings.location;
  show.NextImage(1);
  EXPECT_EQ(host.settings.location, before);
  EXPECT_FALSE(show.ZoomAnimationRunning());
  EXPECT_EQ(host.undoPushes, 0);
}

// The key flag is only a mark; the random-turn flag is taken off the mode.
TEST_F(SlideshowFixture, FlagsAreStrippedFromTheMode) {
  host.settings.location.Zoom = 1.0;
  show.NextImage(1 | Slideshow::kFromKey);
  EXPECT_EQ(show.animation().totalFrames, kZoomInFrames);
  show.FinishZoomAnimation();
  show.NextImage(2 | Slideshow::kRandomTurn | Slideshow::kFromKey);
  EXPECT_EQ(show.animation().totalFrames, kZoomOutFrames);
}

// A queue that reported a location but hands over none: the default view,
// upright, and a line in the debug output.
TEST_F(SlideshowFixture, QueueThatHandsOverNothingGivesTheDefaultView) {
  host.queueHandsOver = false;
  host.settings.location.Rotate = 0.4;
  show.NextImage(0);
  const FractalLocation& view = host.settings.location;
  EXPECT_DOUBLE_EQ(view.AValue, -2.1);
  EXPECT_GE(view.BValue, -1.35);
  EXPECT_LT(view.BValue, -1.15);
  EXPECT_DOUBLE_EQ(view.Zoom, 2.5);
  EXPECT_EQ(view.Rotate, 0.0);
  ASSERT_FALSE(host.debug.empty());
  EXPECT_EQ(host.debug.back(), "Help!!!! Couldn't find any!!!!\n");
  EXPECT_EQ(host.framesStarted, 1);
}

// What each next-image mode makes of the view: the new Zoom, whether the
// picture's centre keeps its plane point, the form, and whether it animates.
TEST_F(SlideshowFixture, NextImageModes) {
  struct Case {
    const char* name;
    int lParam;
    double zoom;      // the new Zoom
    bool centreKept;  // the old centre is the new centre
    bool julia;
    int animationFrames;  // 0 = none
    double maxTurn;       // |Rotate after - Rotate before| at most
  };
  constexpr double kPi = 3.14159265358979323846;
  const Case cases[] = {
      {"new location", 0, 0.1, false, false, 0, 0.3},
      {"zoom in to the finder's target", 1, 0.2, true, false, kZoomInFrames, 0.1 * kPi},
      {"zoom out", 2, 1.6, true, false, kZoomOutFrames, 0.3},
      {"zoom out with a random turn", 2 | Slideshow::kRandomTurn, 1.6, true, false, kZoomOutFrames,
       0.5 * kPi},
      {"the Julia set of the view", 3, 3.0, false, true, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    FractalLocation& view = rig.host.settings.location;
    view = {-0.9, -0.3, 0.4, 0.3, 0, false, 0, 0, 256, 0};
    const SlideFrame f = rig.host.frame;
    const auto centreOf = [&f](const FractalLocation& v) {
      return PixelToComplex(v, f.referenceHeight, f.width / 2.0, f.height / 2.0);
    };
    const Complex2 centre = centreOf(view);
    rig.show.NextImage(c.lParam);
    EXPECT_NEAR(view.Zoom, c.zoom, 1e-12);
    EXPECT_EQ(view.Julia, c.julia);
    EXPECT_LE(std::fabs(view.Rotate - 0.3), c.maxTurn + 1e-12);
    EXPECT_EQ(rig.show.ZoomAnimationRunning(), c.animationFrames != 0);
    if (c.animationFrames != 0) {
      EXPECT_EQ(rig.show.animation().totalFrames, c.animationFrames);
    }
    if (c.centreKept) {
      EXPECT_NEAR(centreOf(view).re, centre.re, 1e-12);
      EXPECT_NEAR(centreOf(view).im, centre.im, 1e-12);
    }
    if (c.julia) {
      EXPECT_NEAR(centreOf(view).re, 0.0, 1e-12);
      EXPECT_NEAR(centreOf(view).im, 0.0, 1e-12);
      EXPECT_DOUBLE_EQ(view.xJulia, -0.8);
    }
    EXPECT_EQ(rig.host.undoPushes, 1) << "every new view can be undone";
  }
}

// What the settings dialog asks of a running slideshow: a new cycling speed
// scales the rates, a changed colour setting brings the next palette soon,
// and a new fractal restarts the showing time and ends the wait for a
// location of the old one.
TEST_F(SlideshowFixture, SettingsDialogRequests) {
  show.StartStop(1);
  const PaletteAnimation before = show.cycling();
  show.ScaleCyclingRates(0.5);
  EXPECT_DOUBLE_EQ(show.cycling().cycleRateR, before.cycleRateR * 0.5);
  EXPECT_DOUBLE_EQ(show.cycling().cycleRateG, before.cycleRateG * 0.5);
  EXPECT_DOUBLE_EQ(show.cycling().cycleRateB, before.cycleRateB * 0.5);

  ASSERT_GT(show.nextPaletteTime(), host.clock.now + 30000);
  const int fadedBefore = host.fadedPalettes;
  show.PaletteChangeSoon(host.clock.now + 500);
  host.RunUntil(host.clock.now + 6000);
  EXPECT_EQ(host.fadedPalettes, fadedBefore + 1) << "the palette changes within the next tick";
}

TEST_F(SlideshowFixture, NewFractalEndsTheWaitForALocation) {
  host.queueHasLocation = false;
  host.settings.app.SlideTime = 8000;
  show.StartStop(0);
  host.RunUntil(12000);
  ASSERT_TRUE(show.noLocation());
  show.ShowNewViewFor(host.clock.now + 2000);
  EXPECT_FALSE(show.noLocation());
  EXPECT_EQ(show.stateStart(), host.clock.now + 2000);
}
