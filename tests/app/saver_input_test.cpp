/*
 * Checks which mouse moves, keys and clicks end the saver. The mouse rules are stateful: early
 * moves are ignored, a later one fixes an anchor, and distance from that anchor decides on
 * closing, so the tests must feed moves in order and start each case with a new rule. The key and
 * action tests are plain lookups without state.
 */
#include "app/saver_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Point {
  int x, y;
};

// Feeds the moves and reports whether any of them asked to close.
bool Closes(SaverMouseRule& rule, const std::vector<Point>& moves) {
  bool closed = false;
  // Move stands left of the || so that it still runs once closed is true; the other way round,
  // short-circuiting would skip the remaining moves and leave the rule in a different state.
  for (const Point& p : moves) closed = rule.Move(p.x, p.y).close || closed;
  return closed;
}

// The jumps are far larger than the 10-pixel limit, so a rule that failed to ignore the opening
// moves would close here.
const std::vector<Point> kFirstFive = {{0, 0}, {300, 300}, {900, 10}, {5, 700}, {640, 480}};

}  // namespace

TEST(SaverMouseRule, FirstFiveMovesNeverClose) {
  SaverMouseRule rule;
  EXPECT_FALSE(Closes(rule, kFirstFive));
}

TEST(SaverMouseRule, TenPixelsKeepElevenEnd) {
  struct Case {
    Point move;
    bool closes;
  };
  // The distance is the sum of both axis offsets from (100, 100): (95, 105) gives 5 + 5 = 10 and
  // stays, (106, 106) gives 12 and closes. Neither axis alone exceeds 10 in that last case.
  const Case cases[] = {
      {{110, 100}, false}, {{100, 110}, false}, {{95, 105}, false}, {{90, 100}, false},
      {{111, 100}, true},  {{100, 89}, true},   {{106, 106}, true}, {{94, 95}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "move to " << c.move.x << "," << c.move.y);
    SaverMouseRule rule;
    Closes(rule, kFirstFive);
    EXPECT_FALSE(rule.Move(100, 100).close);  // sets the anchor
    EXPECT_EQ(rule.Move(c.move.x, c.move.y).close, c.closes);
  }
}

TEST(SaverMouseRule, SmallStepsAddUpFromTheAnchor) {
  SaverMouseRule rule;
  Closes(rule, kFirstFive);
  rule.Move(100, 100);
  // Each step is one pixel, so a rule comparing with the previous position would not close at 111.
  for (int x = 101; x <= 110; ++x) EXPECT_FALSE(rule.Move(x, 100).close) << x;
  EXPECT_TRUE(rule.Move(111, 100).close);
}

TEST(SaverMouseRule, RepeatedPositionIsIgnored) {
  SaverMouseRule rule;
  Closes(rule, kFirstFive);
  EXPECT_TRUE(rule.Move(100, 100).resetGovernor);
  const MoveVerdict again = rule.Move(100, 100);
  EXPECT_FALSE(again.resetGovernor);
  EXPECT_FALSE(again.close);
}

TEST(SaverMouseRule, ActivationChangeSetsANewAnchor) {
  SaverMouseRule rule;
  Closes(rule, kFirstFive);
  rule.Move(100, 100);
  rule.ActivationChanged();
  // The jump from (100, 100) is ignored because this move becomes the anchor; the five opening
  // moves are not needed again. (305, 305) is then 10 away and (306, 305) is 11.
  EXPECT_FALSE(rule.Move(300, 300).close);  // new anchor
  EXPECT_FALSE(rule.Move(305, 305).close);
  EXPECT_TRUE(rule.Move(306, 305).close);
}

TEST(SaverMouseRule, AnchorKeepsSixteenBits) {
  SaverMouseRule rule;
  Closes(rule, kFirstFive);
  // Client coordinates arrive as signed 16-bit halves of the message.
  rule.Move(-5, -5);
  // From (-5, -5) this is 5 + 5 = 10, still within the limit. An anchor read back as unsigned
  // would be 65531 and close at once.
  EXPECT_FALSE(rule.Move(0, 0).close);
  EXPECT_TRUE(rule.Move(1, 0).close);
}

TEST(MonitorMouseRule, FifthMoveSetsTheReference) {
  MonitorMouseRule rule;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(rule.Move(i * 400, i * 300).close) << i;
  // This rule takes its anchor from the fifth move itself, one move earlier than SaverMouseRule,
  // which ignores five and anchors on the sixth.
  EXPECT_FALSE(rule.Move(50, 50).close);  // the reference point
  EXPECT_FALSE(rule.Move(60, 50).close);
  EXPECT_FALSE(rule.Move(55, 55).close);
  EXPECT_TRUE(rule.Move(61, 50).close);
}

TEST(SnapshotKey, F12OnceAndPEveryRepeat) {
  struct Case {
    int key;
    std::uint32_t data;
    bool saves;
  };
  // The data word is the key message's lParam: the low 16 bits count repeats, bit 29 marks Alt and
  // bit 30 the previous key state. F12 needs a count of 1 with both bits clear; the P rows save
  // whatever those bits hold.
  const Case cases[] = {
      {kVirtualKeyF12, 0x00580001u, true},   // first press
      {kVirtualKeyF12, 0x40580001u, false},  // auto-repeat: previous state set
      {kVirtualKeyF12, 0x00580002u, false},  // repeat count 2
      {kVirtualKeyF12, 0x20580001u, false},  // with Alt
      {kVirtualKeyP, 0x00190001u, true},
      {kVirtualKeyP, 0x40190001u, true},  // 'P' held down saves on every repeat
      {kVirtualKeyP, 0x40190003u, true},
      {0x7A, 0x00570001u, false},  // F11
      {0x10, 0x002A0001u, false},  // Shift
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " data " << std::hex << c.data);
    EXPECT_EQ(SnapshotKey(c.key, c.data), c.saves);
  }
}

TEST(SaverInputAction, FollowsTheRule) {
  struct Case {
    InputKind kind;
    bool embedded;
    InputAction action;
  };
  const Case cases[] = {
      {InputKind::SystemKey, false, InputAction::CloseThenDefault},
      {InputKind::SystemKey, true, InputAction::Default},
      {InputKind::Character, false, InputAction::Close},
      {InputKind::Character, true, InputAction::Close},  // Escape ends every mode
      {InputKind::ButtonDown, false, InputAction::ClickClose},
      {InputKind::ButtonDown, true, InputAction::Default},
      {InputKind::ScreenSaveOrClose, false, InputAction::Swallow},
      {InputKind::Other, false, InputAction::Default},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "kind " << static_cast<int>(c.kind) << " embedded " << c.embedded);
    EXPECT_EQ(SaverInputAction(c.kind, c.embedded), c.action);
  }
}

TEST(CursorAfterClick, StepsBackWhereItCan) {
  // The nudge moved both coordinates: back to x - 1.
  EXPECT_EQ(CursorAfterClick({10, 10}, {11, 11}).x, 10);
  // The arguments are the positions before and after the nudge, and the result is relative to the
  // second: 11 - 1 = 10.
  EXPECT_EQ(CursorAfterClick({10, 10}, {11, 11}).y, 10);
  // At the right edge x could not grow: go the other way.
  EXPECT_EQ(CursorAfterClick({1279, 10}, {1279, 11}).x, 1280);
}
