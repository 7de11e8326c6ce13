#include "settings_ui/bubble_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

struct FakeHost : BubbleHost {
  std::set<int> timers;
  std::vector<std::pair<int, int>> periods;  // (id, ms) of every start
  bool captured = false;
  int focusTaken = 0;
  int repaints = 0;
  std::vector<std::pair<int, int>> notes;  // (code, position)

  void StartTimer(int id, int periodMs) override {
    timers.insert(id);
    periods.emplace_back(id, periodMs);
  }
  void StopTimer(int id) override { timers.erase(id); }
  void CaptureMouse(bool capture) override { captured = capture; }
  void TakeFocus() override { ++focusTaken; }
  void Notify(int code, int position) override { notes.emplace_back(code, position); }
  void Repaint() override { ++repaints; }
};

// A 200 x 24 control, range 0..100, at 50: the bubble is 20.5 pixels wide,
// the track runs from 11.25 over 177.5 pixels, the bubble's centre is at 100.
BubbleState Control(int pos = 50) {
  BubbleState s;
  s.pos = pos;
  LayOutBubble(s, 0, 0, 200, 24);
  return s;
}

constexpr int kBubbleRow = 12;

TEST(BubbleControl, LayoutPlacesTheBubbleOnTheTrack) {
  const BubbleState s = Control();
  EXPECT_DOUBLE_EQ(s.layout.thumbSize, 20.5);
  EXPECT_DOUBLE_EQ(s.layout.trackLeft, 11.25);
  EXPECT_DOUBLE_EQ(s.layout.trackWidth, 177.5);
  EXPECT_DOUBLE_EQ(s.layout.trackTop, 11.0);
  EXPECT_DOUBLE_EQ(s.layout.thumbTop, 2.75);
  EXPECT_DOUBLE_EQ(s.layout.thumbLeft, 100 - 10.25);
  EXPECT_TRUE(InBubbleThumb(s.layout, 100, kBubbleRow));
  EXPECT_FALSE(InBubbleThumb(s.layout, 111, kBubbleRow));
}

// Beyond the track's ends a press moves by the line step, on the track by
// the page step, and never past the pressed position.
TEST(BubbleControl, APressBesideTheBubblePagesTowardIt) {
  struct Case {
    const char* name;
    int x;
    int expect;
  };
  for (const Case c :
       {Case{"right, beyond the track", 195, 51}, Case{"right, a page short of the press", 120, 60},
        Case{"right, closer than a page", 115, 58}, Case{"left, beyond the track", 5, 49},
        Case{"left, a page short of the press", 60, 40},
        Case{"left, closer than a page", 85, 42}}) {
    SCOPED_TRACE(c.name);
    BubbleState s = Control();
    FakeHost host;
    BubbleButtonDown(s, host, c.x, kBubbleRow);
    EXPECT_EQ(s.pos, c.expect);
    EXPECT_EQ(s.mode, BubbleMode::Paging);
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0], std::make_pair(kBubbleThumbPosition, c.expect));
    EXPECT_EQ(host.periods.back(), std::make_pair(kBubbleFirstRepeatTimer, 250));
    EXPECT_EQ(host.focusTaken, 1);
  }
}

TEST(BubbleControl, APressAboveOrBelowTheBubbleDoesNothing) {
  BubbleState s = Control();
  FakeHost host;
  BubbleButtonDown(s, host, 150, 1);
  BubbleButtonDown(s, host, 150, 0);
  EXPECT_EQ(s.pos, 50);
  EXPECT_TRUE(host.notes.empty());
  EXPECT_EQ(s.mode, BubbleMode::Idle);
}

// Held beside the bubble: a repeat after 250 ms, then every 50 ms, and a
// drag once the bubble is under the mouse.
TEST(BubbleControl, HoldingRepeatsAndTurnsIntoADrag) {
  BubbleState s = Control();
  FakeHost host;
  BubbleButtonDown(s, host, 150, kBubbleRow);  // under x = 150 lies 78
  EXPECT_EQ(s.pos, 60);
  BubbleTimer(s, host, kBubbleFirstRepeatTimer);
  EXPECT_EQ(host.timers.count(kBubbleFirstRepeatTimer), 0u);
  EXPECT_EQ(host.timers.count(kBubbleRepeatTimer), 1u);
  EXPECT_NE(
      std::find(host.periods.begin(), host.periods.end(), std::make_pair(kBubbleRepeatTimer, 50)),
      host.periods.end());
  EXPECT_EQ(s.pos, 70);
  BubbleTimer(s, host, kBubbleRepeatTimer);
  EXPECT_EQ(s.pos, 78);
  EXPECT_EQ(s.mode, BubbleMode::Drag);
  EXPECT_EQ(host.timers.count(kBubbleRepeatTimer), 0u);
  const std::vector<std::pair<int, int>> steps = {
      {kBubbleThumbPosition, 60}, {kBubbleThumbPosition, 70}, {kBubbleThumbPosition, 78}};
  EXPECT_EQ(host.notes, steps);

  // The held button now drags from where the bubble arrived.
  host.notes.clear();
  BubbleMouseMove(s, host, 150 + 18, kBubbleRow);  // 18 px = 10.1 positions
  EXPECT_EQ(host.notes.back(), std::make_pair(kBubbleThumbTrack, 88));
  BubbleButtonUp(s, host);
  EXPECT_EQ(s.pos, 88);
  EXPECT_FALSE(host.captured);
}

TEST(BubbleControl, DraggingTracksThenCommitsOnRelease) {
  BubbleState s = Control();
  FakeHost host;
  BubbleButtonDown(s, host, 100, kBubbleRow);
  EXPECT_EQ(s.mode, BubbleMode::Drag);
  EXPECT_TRUE(host.captured);
  EXPECT_TRUE(host.notes.empty());  // a press on the bubble says nothing yet
  BubbleMouseMove(s, host, 140, kBubbleRow);
  EXPECT_EQ(host.notes.back(), std::make_pair(kBubbleThumbTrack, 73));
  EXPECT_EQ(BubbleGetPos(s), 73);
  EXPECT_EQ(s.pos, 50);  // drawn where the parent puts it
  const std::size_t before = host.notes.size();
  BubbleMouseMove(s, host, 140, kBubbleRow + 3);  // no change: no message
  EXPECT_EQ(host.notes.size(), before);
  BubbleMouseMove(s, host, 400, kBubbleRow);  // held at the range's end
  EXPECT_EQ(BubbleGetPos(s), 100);
  BubbleButtonUp(s, host);
  const std::vector<std::pair<int, int>> end = {{kBubbleThumbPosition, 100}, {kBubbleEndTrack, 0}};
  EXPECT_EQ(std::vector(host.notes.end() - 2, host.notes.end()), end);
  EXPECT_EQ(s.pos, 100);
  EXPECT_EQ(s.mode, BubbleMode::Idle);
}

// A click on the bubble that does not move must leave it where it was, even
// after an earlier drag left another tracked position behind.
TEST(BubbleControl, AClickOnTheBubbleKeepsItsPosition) {
  BubbleState s = Control();
  s.trackPos = 12;
  FakeHost host;
  BubbleButtonDown(s, host, 100, kBubbleRow);
  EXPECT_EQ(BubbleGetPos(s), 50);
  BubbleButtonUp(s, host);
  EXPECT_EQ(s.pos, 50);
}

TEST(BubbleControl, KeysStepAndNotify) {
  struct Case {
    BubbleKey key;
    int from;
    int expect;
  };
  const Case cases[] = {
      {BubbleKey::Up, 50, 49},    {BubbleKey::Left, 50, 49},   {BubbleKey::Down, 50, 51},
      {BubbleKey::Right, 50, 51}, {BubbleKey::PageUp, 50, 40}, {BubbleKey::PageDown, 50, 60},
      {BubbleKey::PageUp, 4, 0},  {BubbleKey::Down, 100, 100}, {BubbleKey::Home, 50, 0},
      {BubbleKey::End, 50, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key) << " from " << c.from);
    BubbleState s = Control(c.from);
    FakeHost host;
    BubbleKeyDown(s, host, c.key);
    EXPECT_EQ(s.pos, c.expect);
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0], std::make_pair(kBubbleThumbPosition, c.expect));
    EXPECT_EQ(s.glow, 1.0);
  }
  BubbleState s = Control();
  FakeHost host;
  BubbleKeyDown(s, host, BubbleKey::Other);
  EXPECT_TRUE(host.notes.empty());
  EXPECT_EQ(host.repaints, 0);
}

TEST(BubbleControl, SettingThePositionRepaintsWithoutNotifying) {
  BubbleState s = Control();
  FakeHost host;
  BubbleSetPos(s, host, true, 50);
  EXPECT_EQ(host.repaints, 1);
  BubbleSetPos(s, host, false, 25);
  EXPECT_EQ(host.repaints, 1);
  EXPECT_DOUBLE_EQ(s.layout.thumbLeft, std::trunc(0.25 * 177.5 + 11.25) - 10.25);
  EXPECT_TRUE(host.notes.empty());
}

// After the user lets go the glow fades in 25 ticks of 100 ms, the bubble
// and its shadow paling with it.
TEST(BubbleControl, TheHighlightFadesInTwoAndAHalfSeconds) {
  BubbleState s = Control();
  FakeHost host;
  BubbleMouseMove(s, host, 100, kBubbleRow);
  EXPECT_EQ(s.mode, BubbleMode::Hover);
  EXPECT_EQ(BubbleStrengthOf(s).bubbleAlpha, 255);
  EXPECT_EQ(host.timers.count(kBubbleFadeTimer), 0u);  // held while hovered
  BubbleMouseMove(s, host, 150, kBubbleRow);
  EXPECT_EQ(s.mode, BubbleMode::Idle);
  EXPECT_FALSE(host.captured);
  ASSERT_EQ(host.periods.back(), std::make_pair(kBubbleFadeTimer, 100));
  EXPECT_EQ(BubbleStrengthOf(s).bubbleAlpha, 255);
  EXPECT_EQ(BubbleStrengthOf(s).shadowAlpha, 150);
  int ticks = 0;
  while (host.timers.count(kBubbleFadeTimer) != 0 && ticks < 100) {
    BubbleTimer(s, host, kBubbleFadeTimer);
    ++ticks;
    if (ticks == 12) {
      EXPECT_EQ(BubbleStrengthOf(s).bubbleAlpha, 190 + 34);  // glow 0.52
      EXPECT_EQ(BubbleStrengthOf(s).shadowAlpha, 50 + 52);
    }
  }
  EXPECT_EQ(ticks, 25);
  EXPECT_EQ(s.glow, 0.0);
  EXPECT_EQ(BubbleStrengthOf(s).bubbleAlpha, 190);
  EXPECT_EQ(BubbleStrengthOf(s).shadowAlpha, 50);
}

// The program never sets an empty range, but one must not break the layout.
TEST(BubbleControl, AnEmptyRangeKeepsTheBubbleAtTheStart) {
  BubbleState s = Control();
  FakeHost host;
  BubbleSetRange(s, host, true, 7, 7);
  BubbleSetPos(s, host, false, 7);
  EXPECT_TRUE(std::isfinite(s.layout.thumbLeft));
  EXPECT_DOUBLE_EQ(s.layout.thumbLeft, std::trunc(s.layout.trackLeft) - 10.25);
  BubbleButtonDown(s, host, static_cast<int>(s.layout.thumbLeft) + 5, kBubbleRow);
  BubbleMouseMove(s, host, 150, kBubbleRow);
  EXPECT_EQ(BubbleGetPos(s), 7);
}

}  // namespace
