#pragma once
#include <cstdint>

// Which input ends the full-screen saver. A screen saver must not end on the
// tremor of a desk or on the mouse moves a window system sends by itself when
// a window appears, yet must end at once on a real touch of the mouse or a
// key. The window procedures translate messages into these calls and act on
// the verdicts; the embedded views skip the mouse rule altogether.

// Moves farther than this from the anchor (|dx| + |dy|) end the saver.
inline constexpr int kMoveTolerance = 10;
// The first-move counter starts here: the first five moves are only counted.
inline constexpr int kFirstMoveCounterStart = -4;

struct MoveVerdict {
  bool close = false;          // post WM_CLOSE to the main window
  bool resetGovernor = false;  // the mouse really moved: undo the CPU slow-down
};

// The main window's rule.
struct SaverMouseRule {
  int firstMoves = kFirstMoveCounterStart;
  bool anchorSet = false;
  std::int16_t anchorX = 0;
  std::int16_t anchorY = 0;
  bool lastSet = false;
  int lastX = 0;
  int lastY = 0;

  // A WM_MOUSEMOVE at client position (x, y).
  MoveVerdict Move(int x, int y);
  // WM_NCACTIVATE: the next move sets a new anchor.
  void ActivationChanged();
};

// A monitor window's rule: the first five moves are counted, the fifth sets
// the reference point, and clicks and keys never end the saver there.
struct MonitorMouseRule {
  int firstMoves = kFirstMoveCounterStart;
  bool referenceSet = false;
  int refX = 0;
  int refY = 0;
  bool lastSet = false;
  int lastX = 0;
  int lastY = 0;

  MoveVerdict Move(int x, int y);
};

// The snapshot keys: F12 only on its first press (the key data, masked with
// 0x7000FFFF, equals 1: repeat count 1, not a repeat, no Alt), 'P' on every
// press and auto-repeat.
inline constexpr int kVirtualKeyF12 = 0x7B;
inline constexpr int kVirtualKeyP = 0x50;
bool SnapshotKey(int virtualKey, std::uint32_t keyData);

// What the saver input rule does with a message the main window does not
// handle itself.
enum class InputAction {
  Default,           // default processing
  CloseThenDefault,  // post WM_CLOSE, then default processing
  Close,             // post WM_CLOSE
  ClickClose,        // nudge the cursor away and back, then post WM_CLOSE
  Swallow,           // result 0, nothing else
};
enum class InputKind {
  SystemKey,          // WM_SYSKEYDOWN: Alt and the keys pressed with it
  Character,          // WM_CHAR that the keys of the interactive view do not use
  ButtonDown,         // left, right or middle button pressed
  ScreenSaveOrClose,  // WM_SYSCOMMAND SC_SCREENSAVE or SC_CLOSE
  Other,
};
InputAction SaverInputAction(InputKind kind, bool embedded);

// Where the cursor goes after a click, before the saver closes: it was moved
// by (+1, +1) and read back as (x, y); it goes to (x - 1, y - 1), or to
// (x + 1, y - 1) when the move did not change both coordinates.
struct CursorPoint {
  int x;
  int y;
};
CursorPoint CursorAfterClick(CursorPoint before, CursorPoint afterNudge);

// 'p' and 'P' arrive as characters after the key-down that saved the
// picture; they must not end the saver.
inline bool SnapshotCharacter(char16_t c) { return c == u'p' || c == u'P'; }
