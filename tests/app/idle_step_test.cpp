/*
 * Checks which calls one idle step makes on its host, in what order and with what slice length,
 * and when the main loop polls for messages or waits for them. A fake host answers from plain
 * flags and logs the calls that do work, so an order can be compared as one joined string.
 * Rendering progress is a countdown that each tick lowers, which lets a frame complete in the
 * middle of a step. A scripted message pump drives the loop for a fixed number of messages and
 * then quits it.
 */
#include "app/idle_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every call in order; the answers are set per case.
struct RecordingHost final : IdleHost {
  bool animating = false;
  bool dissolve = false;
  bool text = false;
  bool fade = false;
  bool slideshow = false;
  int ticksUntilComplete = 1;  // RenderTick calls until the frame completes
  bool refineWorks = false;
  std::int64_t now = 1000;
  std::vector<std::string> calls;

  // Both zoom queries answer from the same flag, so a case cannot set up an animation that ends
  // within the step.
  bool ZoomAnimationStep() override { return animating; }
  bool ZoomAnimationRunning() override { return animating; }
  bool DissolveRunning() override { return dissolve; }
  bool ScreenTextFading() override { return text; }
  bool PaletteFadeWaiting() override { return fade; }
  bool SlideshowRunning() override { return slideshow; }
  bool FrameComplete() override { return ticksUntilComplete <= 0; }
  void RenderTick(int sliceMs) override {
    calls.push_back("tick " + std::to_string(sliceMs));
    // The count may fall below zero when a finished frame is ticked again; FrameComplete tests for
    // <= 0, so it stays complete.
    --ticksUntilComplete;
  }
  void GovernorPause() override { calls.push_back("governor"); }
  bool RefinementStep() override {
    calls.push_back("refine");
    return refineWorks;
  }
  void QueueTick() override { calls.push_back("queue"); }
  void HoldQueue() override { calls.push_back("hold queue"); }
  void RecolourAndPaint() override { calls.push_back("paint"); }
  std::int64_t NowMs() override { return now; }
};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& c : v) s += (s.empty() ? "" : ", ") + c;
  return s;
}

}  // namespace

TEST(IdleStep, SlicesAndOrder) {
  struct Case {
    const char* name;
    bool animating, dissolve, text, slideshow;
    int ticks;
    bool refineWorks;
    const char* calls;
    bool busy;
  };
  // The zoom animation case also has the slideshow on, and its slice of 1 rather than 5 shows that
  // the animation takes precedence. In "last slice" the single tick brings the countdown to 0, so
  // refinement follows in the same step. An unfinished frame alone does not make the step busy, as
  // "plain frame" shows.
  const Case cases[] = {
      {"plain frame", false, false, false, false, 5, false, "tick 0, governor", false},
      {"slideshow", false, false, false, true, 5, false, "tick 5, governor, queue", false},
      {"zoom animation", true, false, false, true, 5, false, "tick 1, governor, hold queue", true},
      {"dissolve", false, true, false, false, 5, false, "paint, tick 10, governor, queue", true},
      {"text fade", false, false, true, false, 5, false, "paint, tick 0, governor, queue", true},
      {"last slice", false, false, false, false, 1, true,
       "tick 0, governor, refine, governor, queue", true},
      {"complete, refined", false, false, false, false, 0, false, "refine, governor, queue", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.animating = c.animating;
    host.dissolve = c.dissolve;
    host.text = c.text;
    host.slideshow = c.slideshow;
    host.ticksUntilComplete = c.ticks;
    host.refineWorks = c.refineWorks;
    // Fresh times for each case: the dissolve and text fade cases expect a paint on their very
    // first step.
    IdleTimes times;
    const bool busy = IdleStep(host, times);
    std::string expected = c.calls;
    // The queue steps whenever no zoom animation runs.
    if (!c.animating && expected.find("queue") == std::string::npos) expected += ", queue";
    EXPECT_EQ(Joined(host.calls), expected);
    EXPECT_EQ(busy, c.busy);
  }
}

TEST(IdleStep, DissolveAndPaletteFadeRedrawAtMostEvery20Ms) {
  for (const bool dissolve : {true, false}) {
    SCOPED_TRACE(dissolve ? "dissolve" : "palette fade");
    RecordingHost host;
    host.dissolve = dissolve;
    host.fade = !dissolve;
    host.ticksUntilComplete = 0;
    // Kept across the whole inner loop, because the spacing of the paints depends on what earlier
    // steps left here.
    IdleTimes times;
    int paints = 0;
    // A gap of exactly 20 ms must not paint yet: painting at 1020, 1040 and so on would give 10
    // paints instead of 8.
    for (int ms = 0; ms < 200; ms += 5) {
      host.now = 1000 + ms;
      host.calls.clear();
      IdleStep(host, times);
      for (const auto& c : host.calls) paints += c == "paint";
    }
    // 1000, 1025, 1050, ... : every fifth step of 5 ms.
    EXPECT_EQ(paints, 8);
  }
}

// A new palette fades in one step per colouring. A finished picture is not
// coloured otherwise, so the idle step colours it at the animation's pace;
// while the frame renders, its own refreshes carry the fade.
TEST(IdleStep, PaletteFadeIsColouredForwardOnAFinishedPicture) {
  struct Case {
    const char* name;
    int ticks;
    const char* calls;
    bool busy;
  };
  // Refinement reports no work in either case, so the busy result of the first comes from the
  // waiting fade.
  const Case cases[] = {
      {"finished picture", 0, "paint, refine, governor, queue", true},
      {"frame still rendering", 5, "tick 0, governor, queue", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.fade = true;
    host.ticksUntilComplete = c.ticks;
    IdleTimes times;
    EXPECT_EQ(IdleStep(host, times), c.busy);
    EXPECT_EQ(Joined(host.calls), c.calls);
  }
}

namespace {

struct ScriptedPump final : MessagePump {
  // 'w' expected wait, 'p' expected poll; the loop quits after the script.
  std::string seen;
  int remaining = 0;
  // With remaining at 5, five calls return Dispatched and the sixth returns Quit; at 0 the first
  // call quits.
  Outcome Next() { return --remaining < 0 ? Outcome::Quit : Outcome::Dispatched; }
  Outcome WaitAndDispatch() override {
    seen += 'w';
    return Next();
  }
  Outcome PollAndDispatch() override {
    seen += 'p';
    return Next();
  }
  int QuitCode() const override { return 7; }
};

}  // namespace

TEST(RunMainLoop, PollsWhileComputingThenWaits) {
  RecordingHost host;
  host.ticksUntilComplete = 3;
  ScriptedPump pump;
  pump.remaining = 5;
  EXPECT_EQ(RunMainLoop(pump, host), 7);
  // Three ticks complete the frame, hence three polls; the three waits after them include the
  // sixth call, which quits.
  EXPECT_EQ(pump.seen, "pppwww");
}
