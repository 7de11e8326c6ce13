/*
 * Decides whether mouse, key and button input ends the saver; the caller carries out the verdicts.
 * Both mouse rules swallow the first moves, then measure the distance from a fixed point, so slow
 * drift adds up until it passes the tolerance.
 */
#include "app/saver_input.h"

#include <cstdlib>

namespace {

bool Beyond(int dx, int dy) { return std::abs(dx) + std::abs(dy) > kMoveTolerance; }

}  // namespace

MoveVerdict SaverMouseRule::Move(int x, int y) {
  MoveVerdict verdict;
  // The counter runs from -4 to 1, so five calls are dropped and the sixth is the first that can
  // set the anchor.
  if (firstMoves <= 0) {
    ++firstMoves;
    return verdict;
  }
  if (lastSet && x == lastX && y == lastY) return verdict;
  lastSet = true;
  lastX = x;
  lastY = y;
  verdict.resetGovernor = true;
  // The anchor keeps 16 bits per coordinate, as the message carries them.
  const auto x16 = static_cast<std::int16_t>(x);
  const auto y16 = static_cast<std::int16_t>(y);
  if (!anchorSet) {
    anchorSet = true;
    anchorX = x16;
    anchorY = y16;
  } else if (Beyond(x16 - anchorX, y16 - anchorY)) {
    verdict.close = true;
  }
  return verdict;
}

void SaverMouseRule::ActivationChanged() {
  anchorSet = false;
  // Forgetting the last position too lets a move to the same spot set the new anchor instead of
  // being dropped as a repeat.
  lastSet = false;
}

MoveVerdict MonitorMouseRule::Move(int x, int y) {
  MoveVerdict verdict;
  // Strictly below zero here: four calls are dropped and the fifth becomes the reference.
  if (firstMoves < 0) {
    ++firstMoves;
    return verdict;
  }
  if (!referenceSet) {
    referenceSet = true;
    refX = x;
    refY = y;
    lastSet = true;
    lastX = x;
    lastY = y;
    return verdict;
  }
  if (!lastSet || x != lastX || y != lastY) verdict.resetGovernor = true;
  lastSet = true;
  lastX = x;
  lastY = y;
  // The distance is |dx| + |dy|: 6 and 4 make 10 and stay, 6 and 5 make 11 and close.
  verdict.close = Beyond(x - refX, y - refY);
  return verdict;
}

bool SnapshotKey(int virtualKey, std::uint32_t keyData) {
  if (virtualKey == kVirtualKeyP) return true;
  return virtualKey == kVirtualKeyF12 && (keyData & 0x7000FFFFu) == 1;
}

InputAction SaverInputAction(InputKind kind, bool embedded) {
  switch (kind) {
    case InputKind::SystemKey:
      return embedded ? InputAction::Default : InputAction::CloseThenDefault;
    case InputKind::Character:
      return InputAction::Close;
    case InputKind::ButtonDown:
      return embedded ? InputAction::Default : InputAction::ClickClose;
    case InputKind::ScreenSaveOrClose:
      return InputAction::Swallow;
    case InputKind::Other:
      return InputAction::Default;
  }
  return InputAction::Default;
}

CursorPoint CursorAfterClick(CursorPoint before, CursorPoint afterNudge) {
  const bool bothChanged = afterNudge.x != before.x && afterNudge.y != before.y;
  // From (100, 100) the nudge reads back (101, 101), and the result is (100, 100) again.
  return {bothChanged ? afterNudge.x - 1 : afterNudge.x + 1, afterNudge.y - 1};
}
