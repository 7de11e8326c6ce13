#pragma once

// The bubble slider of the settings dialog: a trackbar stand-in whose bubble
// slides along a groove and glows while it is worked. Everything here is
// geometry and state; the window side turns messages into these calls and
// the host's requests into timers, capture, notifications and painting.

enum class BubbleMode {
  Hover = -1,  // the mouse is over the bubble
  Idle = 0,
  Drag = 1,    // the bubble is being dragged
  Paging = 2,  // the button is held beside the bubble; auto-repeat moves it
};

// Timer ids, as the window's timers use them.
inline constexpr int kBubbleFadeTimer = 1;         // 100 ms: the glow fades
inline constexpr int kBubbleFirstRepeatTimer = 2;  // 250 ms: the first repeat
inline constexpr int kBubbleRepeatTimer = 3;       // 50 ms: every later repeat
inline constexpr int kBubbleFadeMs = 100;
inline constexpr int kBubbleFirstRepeatMs = 250;
inline constexpr int kBubbleRepeatMs = 50;

// Notification codes the parent receives, as a trackbar sends them.
inline constexpr int kBubbleThumbPosition = 4;
inline constexpr int kBubbleThumbTrack = 5;
inline constexpr int kBubbleEndTrack = 8;

enum class BubbleKey { PageUp, PageDown, End, Home, Left, Up, Right, Down, Other };

class BubbleHost {
 public:
  virtual ~BubbleHost() = default;
  virtual void StartTimer(int id, int periodMs) = 0;  // replaces a running one of the id
  virtual void StopTimer(int id) = 0;
  virtual void CaptureMouse(bool capture) = 0;
  virtual void TakeFocus() = 0;
  // Sent at once (the parent answers before the call returns): the code and
  // the position it reports.
  virtual void Notify(int code, int position) = 0;
  virtual void Repaint() = 0;
};

// Where things are, in client pixels; derived from the client size and the
// position by LayOutBubble.
struct BubbleLayout {
  double left = 0, top = 0, width = 0, height = 0;
  double trackLeft = 0, trackWidth = 0, trackTop = 0, trackHeight = 5.0;
  double thumbLeft = 0, thumbTop = 0, thumbSize = 0;  // the bubble's bounding square
};

struct BubbleState {
  int min = 0, max = 100;
  int pos = 0;           // committed position
  int trackPos = 0;      // followed during a drag or repeated paging
  int dragStartPos = 0;  // pos when a drag began
  int page = 10, line = 1;
  BubbleMode mode = BubbleMode::Idle;
  int pressX = 0, pressY = 0;
  int currentX = 0, currentY = 0;
  int target = 0;  // where paging moves toward
  bool focused = false;
  double glow = 0.0;  // highlight strength 0..1
  bool fadeTimerRunning = false;
  int repeatTimer = 0;  // the running repeat timer's id, 0 for none
  BubbleLayout layout;
};

// Lays the control out for a client area of width x height at (left, top).
void LayOutBubble(BubbleState& state, double left, double top, double width, double height);
// The same client area as the last layout, for the new position or range.
void LayOutBubble(BubbleState& state);

// Trackbar-style requests from the parent.
int BubbleGetPos(const BubbleState& state);
void BubbleSetPos(BubbleState& state, BubbleHost& host, bool redraw, int position);
void BubbleSetRange(BubbleState& state, BubbleHost& host, bool redraw, int min, int max);

// Input.
void BubbleMouseMove(BubbleState& state, BubbleHost& host, int x, int y);
void BubbleButtonDown(BubbleState& state, BubbleHost& host, int x, int y);
void BubbleButtonUp(BubbleState& state, BubbleHost& host);
void BubbleKeyDown(BubbleState& state, BubbleHost& host, BubbleKey key);
void BubbleFocus(BubbleState& state, BubbleHost& host, bool focused);
void BubbleTimer(BubbleState& state, BubbleHost& host, int id);

bool InBubbleThumb(const BubbleLayout& layout, int x, int y);

// How strongly the bubble and its shadow are drawn (alpha 0..255): full while
// worked or hovered, fading with the glow when idle.
struct BubbleStrength {
  int bubbleAlpha = 190;
  int shadowAlpha = 50;
};
BubbleStrength BubbleStrengthOf(const BubbleState& state);
