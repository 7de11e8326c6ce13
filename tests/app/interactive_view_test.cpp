/*
 * Drives one InteractiveView with synthetic mouse, key, command, timer and file-drop calls, then
 * reads the outcome from the settings and undo history the view changes, from its own public
 * state, and from the calls, posts and timers the fake host recorded. Input calls return whether
 * the view took the input; false leaves it to the saver rule, which may end the program. Posted
 * commands stay in the host until DeliverPosts hands them back, so a test can inspect them first.
 * Records pile up for a fixture's whole life, which is why tests that count from zero in each
 * round need a new fixture there.
 */
#include "app/interactive_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/fake_interactive_host.h"
#include "app/saver_input.h"
#include "base/shared_random.h"
#include "persist/location_text.h"
#include "persist/settings.h"
#include "persist/undo_history.h"
#include "resources/resource_ids.h"
#include "support/scratch_folder.h"

namespace {

// One view in a fake window, with a view that is neither the default nor
// framed, so that a change shows. Its values survive the location text
// exactly (the text stores 1 / Zoom), so undo can be compared exactly.
struct ViewFixture {
  ViewFixture() : host(settings), view(settings, undo, random, host) {
    // The generator handed to the view starts from a fixed seed, so checks that a new random value
    // differs from the old one do not depend on the run.
    random.Seed(5);
    FractalLocation& l = settings.location;
    l.AValue = -0.7453;
    l.BValue = 0.1127;
    l.Zoom = 1.0 / 64;
    l.Rotate = 0.31;
  }
  // Hands the posted commands the view owns back to it, as the window's
  // message queue would.
  void DeliverPosts() {
    // The list is swapped out before the loop because a command may post again: growing host.posts
    // while iterating over it would invalidate the iterators. Anything posted during delivery
    // waits for the next call.
    std::vector<FakeInteractiveHost::Post> posts;
    posts.swap(host.posts);
    for (const auto& p : posts) view.Command(p.id, p.lParam);
  }
  // Sends two moves, the first to the midpoint (integer division), so a gesture has to give the
  // result of the whole distance and not add up or lose a step. From y 40 to 190 the view sees
  // 115, then 190.
  void Drag(MouseButton button, int x0, int y0, int x1, int y1, bool shift = false,
            bool ctrl = false) {
    view.Press(button, shift, ctrl, x0, y0);
    view.Move((x0 + x1) / 2, (y0 + y1) / 2);
    view.Move(x1, y1);
    view.Release(button, x1, y1);
  }

  // Members are constructed in this order and destroyed in reverse. The host is built from the
  // settings, and the view from all four members above it, so those must stay declared first.
  Settings settings;
  UndoHistory undo;
  SharedRandom random;
  FakeInteractiveHost host;
  InteractiveView view;
};

}  // namespace

// The same press has opposite results: in full screen it is refused and must leave no gesture or
// undo entry behind, while the embedded preview takes it and starts a pan.
TEST(InteractiveView, LeftClickEndsTheFullScreenSaverButPansThePreview) {
  for (bool embedded : {false, true}) {
    SCOPED_TRACE(embedded ? "preview" : "full screen");
    ViewFixture f;
    f.host.embedded = embedded;
    const bool handled = f.view.Press(MouseButton::kLeft, false, false, 80, 60);
    EXPECT_EQ(handled, embedded);
    if (!handled) {
      // The message goes on to the saver input rule, which ends the program.
      EXPECT_EQ(SaverInputAction(InputKind::ButtonDown, embedded), InputAction::ClickClose);
      EXPECT_EQ(f.view.gesture, kGestureNone);
      EXPECT_FALSE(CanUndo(f.undo));
      EXPECT_FALSE(f.view.Interacting());
      continue;
    }
    EXPECT_EQ(f.view.gesture, kGesturePan);
    EXPECT_TRUE(f.view.Interacting());
    // The undo entry is stored at the press, before anything has moved, so it holds the view from
    // before the pan.
    EXPECT_TRUE(CanUndo(f.undo));
    EXPECT_TRUE(f.host.captured);
    // Fine colouring is off while the button is down and must come back on release, or the picture
    // would stay coarsely coloured.
    EXPECT_FALSE(f.host.fineColouring);
    f.view.Move(90, 55);
    // The pan gets the difference in window pixels: 90 - 80 = 10 and 55 - 60 = -5, so upwards is
    // negative.
    EXPECT_EQ(f.host.Count("PanView 10,-5"), 1);
    EXPECT_TRUE(f.settings.app.UserMoved);
    f.view.Release(MouseButton::kLeft, 90, 55);
    EXPECT_EQ(f.view.gesture, kGestureNone);
    EXPECT_FALSE(f.view.Interacting());
    EXPECT_FALSE(f.host.captured);
    EXPECT_TRUE(f.host.fineColouring);
    EXPECT_EQ(f.host.timers.at(ViewTimer::kInteraction), 200);
  }
}

TEST(InteractiveView, OtherMouseInputReachesTheSaverRuleOnlyInFullScreen) {
  ViewFixture f;
  f.host.embedded = false;
  // A copy, not a reference: refused input must leave every compared field of the location as it
  // was.
  const FractalLocation before = f.settings.location;
  EXPECT_FALSE(f.view.Move(10, 10));
  EXPECT_FALSE(f.view.Wheel(120));
  EXPECT_FALSE(f.view.Press(MouseButton::kRight, false, false, 80, 60));
  EXPECT_FALSE(f.view.Release(MouseButton::kRight, 80, 60));
  EXPECT_EQ(f.settings.location, before);
}

TEST(InteractiveView, WheelNotchesZoomAboutTheMouse) {
  // Each notch of 120 multiplies Zoom by 2^(-1/6), about 0.891, so six notches halve it and twelve
  // quarter it. A negative delta goes the other way, and a smaller Zoom means closer in.
  struct Case {
    int notches;
    int delta;
    double factor;
  };
  const Case cases[] = {
      {1, 120, 0.8908987181403393},
      {6, 120, 0.5},
      {6, -120, 2.0},
      {12, 120, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.notches << " notches of " << c.delta);
    ViewFixture f;
    // Wheel takes no position, so the mouse has to be moved first; the zoom is then centred on the
    // last position the view saw.
    f.view.Move(37, 81);
    // The fixed point is the mouse position plus half a pixel in x and minus half a pixel in y:
    // (37, 81) becomes (37.5, 80.5). Using the whole numbers would make the point under the mouse
    // drift with each notch.
    const double ax = 37.5;
    const double ay = 80.5;
    const Complex2 under = PixelToComplex(f.settings.location, 100.0, ax, ay);
    for (int i = 0; i < c.notches; ++i) EXPECT_TRUE(f.view.Wheel(c.delta));
    // The fixture starts at a Zoom of 1/64, so multiplying by 64 leaves just the factor.
    EXPECT_NEAR(f.settings.location.Zoom * 64, c.factor, 1e-13);
    const Complex2 still = PixelToComplex(f.settings.location, 100.0, ax, ay);
    EXPECT_NEAR(still.re, under.re, 1e-15);
    EXPECT_NEAR(still.im, under.im, 1e-15);
    EXPECT_EQ(f.host.lastZoomPlanes.zoomIn, c.delta > 0);
    // The two directions restart the picture differently: each outward notch resets the frame at
    // once, while each inward notch asks for a delayed restart. Neither direction may use the
    // other's path.
    EXPECT_EQ(f.host.Count("ResetFrame"), c.delta > 0 ? 0 : c.notches);
    EXPECT_EQ(f.host.Count("RestartRenderIn 25"), c.delta > 0 ? c.notches : 0);
    EXPECT_EQ(f.host.timers.count(ViewTimer::kRefresh), 1u);
  }
}

TEST(InteractiveView, WheelStopsAtTheZoomLimits) {
  for (double zoom : {kMinZoom, kMaxZoom}) {
    SCOPED_TRACE(testing::Message() << "zoom " << zoom);
    ViewFixture f;
    f.settings.location.Zoom = zoom;
    const FractalLocation before = f.settings.location;
    // The delta is chosen to push past the limit: 120 would shrink a Zoom already at its minimum,
    // and -120 would grow one at its maximum.
    f.view.Wheel(zoom == kMinZoom ? 120 : -120);
    EXPECT_EQ(f.settings.location, before);
    // At a limit the planes must not be scaled either, or the shown picture would no longer match
    // the unchanged location.
    EXPECT_EQ(f.host.Count("ZoomPlanes"), 0);
  }
}

TEST(InteractiveView, RightDragOf150PixelsDoublesOrHalvesTheZoom) {
  struct Case {
    int y0, y1;
    double factor;
  };
  // The factor is 2^((y1 - y0) / 150), so downwards enlarges Zoom: 30 to 105 is 75 pixels, half of
  // 150, and gives the square root of 2. A drag that ends where it began gives exactly 1.
  const Case cases[] = {{40, 190, 2.0}, {190, 40, 0.5}, {60, 60, 1.0}, {30, 105, std::sqrt(2.0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drag " << c.y0 << " -> " << c.y1);
    ViewFixture f;
    const Complex2 pressed = PixelToComplex(f.settings.location, 100.0, 120.5, c.y0 - 0.5);
    const FractalLocation before = f.settings.location;
    f.Drag(MouseButton::kRight, 120, c.y0, 120, c.y1);
    EXPECT_NEAR(f.settings.location.Zoom / before.Zoom, c.factor, 1e-13);
    // The press point keeps its place in the plane.
    const Complex2 after = PixelToComplex(f.settings.location, 100.0, 120.5, c.y0 - 0.5);
    EXPECT_NEAR(after.re, pressed.re, 1e-14);
    EXPECT_NEAR(after.im, pressed.im, 1e-14);
    // The preview drawn during the drag must end at the same scale as the location, so that the
    // picture does not jump on release.
    EXPECT_NEAR(f.host.previewScale, c.factor, 1e-13);
    // Backspace takes the view back exactly.
    EXPECT_TRUE(f.view.Character(u'\b'));
    EXPECT_EQ(f.settings.location, before);
  }
}

TEST(InteractiveView, DragsInTheTopStripEditThePaletteNotTheView) {
  struct Case {
    MouseButton button;
    bool shift, ctrl;
    int mode;
  };
  const Case cases[] = {
      {MouseButton::kLeft, false, false, kDragShift},
      {MouseButton::kLeft, true, false, kDragGamma},
      {MouseButton::kRight, false, false, kDragStretch},
      {MouseButton::kLeft, false, true, kDragHues},
      {MouseButton::kRight, true, false, kDragBrightness},
      {MouseButton::kRight, false, true, kDragContrast},
  };
  // Rows 0 and 20 are the first and last rows of the strip, so both edges of its hit area are
  // tried with every button and modifier pair.
  for (const Case& c : cases) {
    for (int y : {0, 20}) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at y " << y);
      ViewFixture f;
      f.settings.palette.SplitAt = 0;  // no split marker to grab
      const FractalLocation before = f.settings.location;
      const Palette palette = f.settings.palette;
      f.view.Press(c.button, c.shift, c.ctrl, 130, y);
      EXPECT_EQ(f.view.gesture, c.mode);
      EXPECT_TRUE(f.view.Interacting());
      // Leftwards: the contrast is at its top already.
      f.view.Move(40, y + 3);
      // Palette drags recolour the existing picture, so the location stays as it was and no undo
      // entry is stored.
      EXPECT_GE(f.host.Count("RecolourNewRange"), 1);
      f.view.Release(c.button, 40, y + 3);
      EXPECT_EQ(f.settings.location, before);
      EXPECT_FALSE(CanUndo(f.undo));
      const Palette& p = f.settings.palette;
      // Each mode edits a different palette field, so this accepts a change in any one of them;
      // the gesture check above is what tells the modes apart.
      const bool changed = p.MainOffset != palette.MainOffset || p.OffsetR != palette.OffsetR ||
                           p.Gamma != palette.Gamma || p.ThetaR != palette.ThetaR ||
                           p.ColorPowR != palette.ColorPowR ||
                           p.BrightnessR != palette.BrightnessR || p.ContrastR != palette.ContrastR;
      EXPECT_TRUE(changed);
      EXPECT_EQ(f.view.gesture, kGestureNone);
      // -1 marks the bar as idle. A leftover start column would let a later move go on with the
      // finished drag.
      EXPECT_EQ(f.view.bar.dragStartX, -1);
      EXPECT_FALSE(f.view.Interacting());
    }
  }
  // One row lower is the picture: the same press pans.
  ViewFixture f;
  f.view.Press(MouseButton::kLeft, false, false, 40, 21);
  EXPECT_EQ(f.view.gesture, kGesturePan);
}

TEST(InteractiveView, TurnReleaseKeepsTheCentreAndTurnsTheLightOnlyWithCtrl) {
  struct Case {
    bool shift, ctrl;
    int gesture;
  };
  // Either modifier turns the view, but only Ctrl alone takes the light along; adding Shift to
  // Ctrl leaves the light where it is.
  const Case cases[] = {{false, true, kGestureTurnWithLight},
                        {true, false, kGestureTurn},
                        {true, true, kGestureTurn}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shift " << c.shift << " ctrl " << c.ctrl);
    ViewFixture f;
    f.settings.texture.RotateLight = 1.0;
    const Complex2 centre = PixelToComplex(f.settings.location, 100.0, 160, 120);
    // From straight right of the centre to straight below it.
    f.view.Press(MouseButton::kLeft, c.shift, c.ctrl, 210, 120);
    EXPECT_EQ(f.view.gesture, c.gesture);
    EXPECT_DOUBLE_EQ(f.view.startAngle, 0.0);
    f.view.Move(160, 170);
    EXPECT_NEAR(f.host.previewAngle, std::numbers::pi / 2, 1e-12);
    f.view.Release(MouseButton::kLeft, 160, 170);
    // Window y grows downwards, so this quarter turn has a preview angle of +pi/2 while the stored
    // rotation changes by -pi/2: Rotate goes from 0.31 to about -1.26.
    const double delta = -std::numbers::pi / 2;
    EXPECT_NEAR(f.settings.location.Rotate, 0.31 + delta, 1e-12);
    EXPECT_NEAR(f.host.rotatedBy, delta, 1e-12);
    const Complex2 after = PixelToComplex(f.settings.location, 100.0, 160, 120);
    EXPECT_NEAR(after.re, centre.re, 1e-14);
    EXPECT_NEAR(after.im, centre.im, 1e-14);
    // The light moves against the change in Rotate: 1.0 - (-pi/2) is about 2.57 for Ctrl alone,
    // and exactly 1.0 otherwise.
    EXPECT_DOUBLE_EQ(f.settings.texture.RotateLight,
                     c.gesture == kGestureTurnWithLight ? 1.0 - delta : 1.0);
  }
}

TEST(InteractiveView, PressesWaitForARunningZoomAnimation) {
  ViewFixture f;
  f.host.zoomAnimation = true;
  // The press counts as handled although it starts nothing. Returning false would pass it on to
  // the saver rule, which closes the program on a click.
  EXPECT_TRUE(f.view.Press(MouseButton::kLeft, false, false, 80, 60));
  EXPECT_EQ(f.view.gesture, kGestureNone);
  EXPECT_FALSE(CanUndo(f.undo));
}

// The first J turns the location into a Julia view and posts a start-over; the second must bring
// back the earlier numbers themselves. The comparisons are exact, so recomputing the view with
// rounding would fail.
TEST(InteractiveView, JTwiceReturnsExactlyToTheMandelbrotView) {
  for (bool slideshow : {false, true}) {
    SCOPED_TRACE(slideshow ? "slideshow running" : "slideshow off");
    ViewFixture f;
    f.host.slideshowRunning = slideshow;
    const FractalLocation before = f.settings.location;
    EXPECT_TRUE(f.view.Character(u'J'));
    EXPECT_TRUE(f.settings.location.Julia);
    EXPECT_EQ(f.settings.location.xJulia, 0.25);
    EXPECT_EQ(f.host.pickedPct, 100.0);
    // An ASSERT, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(f.host.posts.size(), 1u);
    // An lParam of 1 starts over without a question, so pressing J never stops at a dialog.
    EXPECT_EQ(f.host.posts[0], (FakeInteractiveHost::Post{IDM_NEW, 1}));
    f.DeliverPosts();  // frames the whole Julia set without asking
    EXPECT_EQ(f.host.questions, 0);
    EXPECT_NE(f.settings.location.Zoom, before.Zoom);
    EXPECT_EQ(f.settings.location.Rotate, 0.0);
    EXPECT_TRUE(f.view.Character(u'J'));
    const FractalLocation& l = f.settings.location;
    EXPECT_FALSE(l.Julia);
    EXPECT_EQ(l.AValue, before.AValue);
    EXPECT_EQ(l.BValue, before.BValue);
    EXPECT_EQ(l.Zoom, before.Zoom);
    EXPECT_EQ(l.Rotate, before.Rotate);
    EXPECT_EQ(f.host.Count("ClearPlanes"), 2);  // start over, then the way back
  }
}

// Unlike a click, a refused character closes the program in the preview as well, so the view must
// return false in both modes and must not post a command on the way out.
TEST(InteractiveView, EnterEscapeAndUnlistedCharactersEndTheProgram) {
  for (bool embedded : {false, true}) {
    for (char16_t c : {u'\r', u'\x1b', u'x', u'Q', u'1', u' ', u'?', u'\t', u'z'}) {
      SCOPED_TRACE(testing::Message() << (embedded ? "preview " : "full screen ") << int(c));
      ViewFixture f;
      f.host.embedded = embedded;
      EXPECT_FALSE(f.view.Character(c));
      EXPECT_EQ(SaverInputAction(InputKind::Character, embedded), InputAction::Close);
      EXPECT_TRUE(f.host.posts.empty());
    }
  }
}

TEST(InteractiveView, KeysPostTheirCommands) {
  struct Case {
    char16_t key;
    int id;
    std::intptr_t lParam;
  };
  // Upper and lower case letters act alike, and '.' and ',' double for '+' and '-', which differ
  // only in the lParam they send. The lParam is part of the check because several keys share one
  // command.
  const Case cases[] = {
      {u'a', IDM_ANIMATE_PALETTE, 0}, {u'A', IDM_ANIMATE_PALETTE, 0}, {u's', IDM_SLIDESHOW, 1},
      {u'S', IDM_SLIDESHOW, 1},       {u'n', IDM_NEW_PALETTE, 0},     {u'N', IDM_NEW_PALETTE, 0},
      {u'+', IDM_NEXT_IMAGE, 0x41},   {u'.', IDM_NEXT_IMAGE, 0x41},   {u'-', IDM_NEXT_IMAGE, 0x42},
      {u',', IDM_NEXT_IMAGE, 0x42},   {u'=', IDM_NEXT_IMAGE, 0x40},   {u'm', IDM_NEXT_IMAGE, 3},
      {u'M', IDM_NEXT_IMAGE, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << static_cast<char>(c.key));
    ViewFixture f;
    EXPECT_TRUE(f.view.Character(c.key));
    ASSERT_EQ(f.host.posts.size(), 1u);
    EXPECT_EQ(f.host.posts[0], (FakeInteractiveHost::Post{c.id, c.lParam}));
    // A key press is no gesture: were Interacting to stay true, nothing would come along to end
    // it, as a key has no release here.
    EXPECT_FALSE(f.view.Interacting());
  }
}

TEST(InteractiveView, KeysThatActAtOnce) {
  struct Case {
    char16_t key;
    SlideshowNote note;
  };
  const Case cases[] = {
      {u'f', SlideshowNote::kTogglePause},
      {u'F', SlideshowNote::kTogglePause},
      {u'+', SlideshowNote::kKeyStep},
      {u'=', SlideshowNote::kKeyStep},
      {u'm', SlideshowNote::kSearchGridForKey},
      {u'n', SlideshowNote::kRestartShowingTime},
      {u't', SlideshowNote::kRestartShowingTime},
      {u'L', SlideshowNote::kRestartShowingTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << static_cast<char>(c.key));
    ViewFixture f;
    EXPECT_TRUE(f.view.Character(c.key));
    // The slideshow is told at the key press itself, before any posted command is delivered;
    // DeliverPosts is not called here.
    EXPECT_TRUE(f.host.Noted(c.note));
  }
  // '!' samples the escape counts for the histogram drawn over the picture.
  {
    ViewFixture f;
    EXPECT_TRUE(f.view.Character(u'!'));
    EXPECT_TRUE(f.view.histogram.show);
    EXPECT_EQ(f.host.repaints, 1);
  }
  // 'p' and 'P' follow the key-down that saved the picture: nothing more.
  for (char16_t c : {u'p', u'P'}) {
    ViewFixture f;
    EXPECT_TRUE(f.view.Character(c));
    EXPECT_TRUE(f.host.posts.empty());
    // The key is taken, so it does not end the program, but the host must see no call at all.
    EXPECT_TRUE(f.host.calls.empty());
  }
}

TEST(InteractiveView, TextureKeysRestartThePictureAndCanBeUndone) {
  for (char16_t key : {u't', u'l'}) {
    SCOPED_TRACE(testing::Message() << "key " << static_cast<char>(key));
    ViewFixture f;
    f.settings.texture.Texture = true;
    f.settings.texture.Light3D = true;
    // Copied after the two switches are set, so undo is compared with the texture as it was just
    // before the key.
    const TextureSettings before = f.settings.texture;
    EXPECT_TRUE(f.view.Character(key));
    EXPECT_NE(f.settings.texture.LightX, before.LightX);
    EXPECT_EQ(f.host.Count("DissolveFromPicture"), 1);
    EXPECT_EQ(f.host.Count("ClearPlanes"), 1);
    EXPECT_TRUE(f.host.refreshArmed);
    f.view.Character(u'\b');
    EXPECT_EQ(f.settings.texture.LightX, before.LightX);
    EXPECT_EQ(f.settings.texture.Shape, before.Shape);
  }
}

TEST(InteractiveView, UndoOnAnEmptyHistoryDoesNothing) {
  ViewFixture f;
  const FractalLocation before = f.settings.location;
  // Backspace is taken even with nothing to undo; if it returned false, one press too many would
  // end the program.
  EXPECT_TRUE(f.view.Character(u'\b'));
  EXPECT_TRUE(f.view.Command(IDM_UNDO, 0));
  EXPECT_EQ(f.settings.location, before);
  EXPECT_EQ(f.host.Count("ClearPlanes"), 0);
}

TEST(InteractiveView, StartOverAsksUnlessToldNotTo) {
  struct Case {
    std::intptr_t lParam;
    bool ok;
    int questions;
    bool startsOver;
  };
  // With lParam 0 the answer decides. With lParam 1 no question is asked, so the refusal prepared
  // in the third case is never used and the view starts over anyway.
  const Case cases[] = {{0, true, 1, true}, {0, false, 1, false}, {1, false, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lParam " << c.lParam << " ok " << c.ok);
    ViewFixture f;
    f.host.answerOk = c.ok;
    const FractalLocation before = f.settings.location;
    EXPECT_TRUE(f.view.Command(IDM_NEW, c.lParam));
    EXPECT_EQ(f.host.questions, c.questions);
    EXPECT_EQ(!(f.settings.location == before), c.startsOver);
    // An undo entry may appear only when the view really started over; a declined question must
    // leave the history empty.
    EXPECT_EQ(CanUndo(f.undo), c.startsOver);
    if (c.startsOver) {
      EXPECT_EQ(f.settings.location.Limit, f.host.chosenLimit);
    }
  }
}

TEST(InteractiveView, AnimateCommandRunsTheColourTimer) {
  ViewFixture f;
  EXPECT_TRUE(f.view.Command(IDM_ANIMATE_PALETTE, 0));
  EXPECT_TRUE(f.view.MenuState().animating);
  EXPECT_EQ(f.host.timers.at(ViewTimer::kColourAnimation), 40);
  // The first switch-on cycles backwards.
  EXPECT_LT(f.view.animation.cycleRateR, 0.0);
  const double offset = f.settings.palette.OffsetR;
  f.host.frameComplete = false;  // no recolouring, so no timed new palette yet
  f.view.ColourAnimationTimer();
  // Switching on arms the timer with 40, and the tick arms it again with 20, so the cycle depends
  // on each tick renewing it.
  EXPECT_EQ(f.host.timers.at(ViewTimer::kColourAnimation), 20);
  EXPECT_DOUBLE_EQ(f.settings.palette.OffsetR, offset + f.view.animation.cycleRateR);
  // Ticks wait while the user drags.
  f.view.Press(MouseButton::kLeft, false, false, 50, 60);
  f.view.ColourAnimationTimer();
  // The expected value is still that of one tick, because the one during the drag must not add
  // cycleRateR a second time.
  EXPECT_DOUBLE_EQ(f.settings.palette.OffsetR, offset + f.view.animation.cycleRateR);
  f.view.Release(MouseButton::kLeft, 50, 60);
  // Switched off in the middle of a fade: the new palette shows at once.
  f.settings.palette.StartFade(true, 128);
  f.settings.palette.DisplayTable();
  EXPECT_TRUE(f.view.Command(IDM_ANIMATE_PALETTE, 0));
  // The timer entry has to be gone, not just ignored, or ticks would keep arriving after the
  // switch-off.
  EXPECT_EQ(f.host.timers.count(ViewTimer::kColourAnimation), 0u);
  EXPECT_EQ(f.settings.palette.fadeStep, 0u);
  EXPECT_FALSE(f.view.MenuState().animating);
}

TEST(InteractiveView, NewPaletteCommandRecoloursAFinishedFrame) {
  ViewFixture f;
  const double theta = f.settings.palette.ThetaR;
  EXPECT_TRUE(f.view.Command(IDM_NEW_PALETTE, 0));
  EXPECT_NE(f.settings.palette.ThetaR, theta);
  // The new palette fades in over 32 steps instead of replacing the old one in a single repaint.
  EXPECT_EQ(f.settings.palette.fadeSteps, 32u);
  EXPECT_EQ(f.host.Count("RedrawWithOverlays"), 1);
  EXPECT_GE(f.host.repaints, 1);
}

TEST(InteractiveView, CommandsOfOthersAreNotTheViews) {
  ViewFixture f;
  // The view itself posts the first two, for '+' and 's', yet refuses them here: false tells the
  // caller to handle the command elsewhere.
  for (int id : {IDM_NEXT_IMAGE, IDM_SLIDESHOW, IDM_SAVE, IDM_EXIT, IDM_FULL_SCREEN, IDM_ABOUT,
                 IDM_SETTINGS}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(f.view.Command(id, 0));
  }
}

TEST(InteractiveView, MenuShowsWhetherUndoIsPossible) {
  ViewFixture f;
  EXPECT_FALSE(f.view.MenuState().canUndo);
  f.Drag(MouseButton::kLeft, 50, 50, 60, 60);
  EXPECT_TRUE(f.view.MenuState().canUndo);
  f.host.slideshowRunning = true;
  EXPECT_TRUE(f.view.MenuState().slideshowOn);
}

TEST(InteractiveView, DroppedFilesLoadTheirLocationFile) {
  ScratchFolder folder;
  Settings stored;
  stored.location.AValue = 0.125;
  stored.location.BValue = -0.5;
  // The text stores 1 / Zoom, here 250, and 1 / 250 gives 0.004 back, so the loaded value can be
  // compared exactly.
  stored.location.Zoom = 0.004;
  stored.location.Rotate = 0.0;
  stored.location.Function = 2;
  stored.location.xJulia = 0.75;  // kept only in Julia form
  const std::filesystem::path kiv = folder / "KM-0007.kiv";
  WriteLocationText(stored, &kiv, nullptr);
  const std::filesystem::path broken = folder.Write("broken.kiv", "");
  std::filesystem::remove(broken);  // a name that cannot be read
  // Appending an empty leaf ends the folder path with a separator, so the file name can simply be
  // joined on. Copying char by char into UTF-16 is correct only for ASCII names such as these.
  auto name = [&](const std::string& leaf) {
    const std::u16string folderName = (folder.Path() / "").u16string();
    return folderName + std::u16string(leaf.begin(), leaf.end());
  };

  struct Case {
    std::vector<std::string> dropped;
    bool loads;
  };
  // A dropped BMP or JPG, in either case, stands for the .kiv of the same name; the pictures
  // themselves are never written. An unreadable first file does not stop the search, so the
  // KM-0007.JPG after it still loads, while .png is not accepted.
  const Case cases[] = {
      {{"KM-0007.BMP"}, true},  {{"KM-0007.jpg"}, true},
      {{"KM-0007.kiv"}, true},  {{"broken.kiv", "KM-0007.JPG"}, true},
      {{"KM-0007.png"}, false}, {{"broken.kiv"}, false},
      {{"missing.bmp"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.dropped.front() << " and " << c.dropped.size() - 1 << " more");
    ViewFixture f;
    // The shown view is already the newest entry, so the drop stores nothing
    // new; a failed drop must not take that entry away.
    PushUndo(f.undo, f.settings);
    const FractalLocation before = f.settings.location;
    std::vector<std::u16string> names;
    for (const std::string& leaf : c.dropped) names.push_back(name(leaf));
    f.view.DropFiles(names);
    const FractalLocation& l = f.settings.location;
    if (c.loads) {
      EXPECT_EQ(l.AValue, 0.125);
      EXPECT_EQ(l.Zoom, 0.004);
      EXPECT_EQ(l.Function, 2);
      EXPECT_EQ(l.xJulia, 0.0);
      EXPECT_EQ(f.host.Count("ClearPlanes"), 1);
      f.view.Character(u'\b');
      EXPECT_EQ(f.settings.location, before);
    } else {
      EXPECT_EQ(l, before);
      EXPECT_TRUE(CanUndo(f.undo));
    }
    // The refresh timer is armed whether or not a file was loaded.
    EXPECT_EQ(f.host.timers.at(ViewTimer::kRefresh), 50);
  }
}

TEST(InteractiveView, PaletteStripShowsWhileTheMouseRestsInTheTopRows) {
  struct Step {
    int x, y;
    bool shown;
  };
  // Row 20 is the last that shows the strip and row 21 the first that does not; column 0 hides it
  // even in row 0. The state changes at the second, fourth and sixth steps, so three repaints are
  // expected in all.
  const Step steps[] = {{50, 100, false}, {50, 20, true},  {60, 0, true},
                        {0, 0, false},    {50, 21, false}, {50, 5, true}};
  ViewFixture f;
  bool shown = false;
  int repaints = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "mouse at " << s.x << "," << s.y);
    f.view.Move(s.x, s.y);
    EXPECT_EQ(f.view.stripShown, s.shown);
    if (s.shown != shown) ++repaints;  // the window repaints only on a change
    shown = s.shown;
    EXPECT_EQ(f.host.repaints, repaints);
  }
  // A press hides it while its gesture runs, even in the strip.
  f.view.Press(MouseButton::kLeft, false, false, 50, 5);
  f.view.Move(80, 6);
  EXPECT_FALSE(f.view.stripShown);
}
