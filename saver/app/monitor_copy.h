#pragma once
#include <array>

// The black windows on further monitors show, every so often, a randomly
// cropped, turned or mirrored copy of the finished picture stretched over
// the whole monitor. The crop keeps the monitor's aspect ratio.

struct CropRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const CropRect&) const = default;
};

// unit is a draw in (0, 1) that places the crop along the side that is cut.
CropRect MonitorCrop(int monitorWidth, int monitorHeight, int pictureWidth, int pictureHeight,
                     double unit);

enum class CopyTurn { Turn180, MirrorLeftRight, MirrorTopBottom, None };
// From a ShortRandom draw: its value mod 4 picks the turn in this order.
CopyTurn CopyTurnFor(int shortRandom);

// Delays of a monitor window's timer 1 (milliseconds), from ShortRandom draws.
int MonitorFirstDelay(int shortRandom);       // 2000..3999, at creation
inline constexpr int kMonitorRetryMs = 1000;  // no finished picture yet
int MonitorNewPictureDelay(int shortRandom);  // 24000..33999, after a new picture
int MonitorRepeatDelay(int shortRandom);      // 12000..15999, otherwise

// Every monitor's full rectangle in enumeration order; entry 0 is the
// monitor the main window covers. Monitors beyond 16 are ignored.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};
struct MonitorTable {
  static constexpr int kMaxMonitors = 16;
  std::array<ScreenRect, kMaxMonitors> rects{};
  int count = 0;
  // False when the table is full.
  bool Add(const ScreenRect& rect);
};
