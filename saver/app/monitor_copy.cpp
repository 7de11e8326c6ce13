/*
 * Holds the arithmetic for picture copies on further monitors: which part to cut out, how to turn
 * it, how long to wait, and the table of monitor rectangles. Random draws come in as arguments, so
 * equal arguments give equal results.
 */
#include "app/monitor_copy.h"

CropRect MonitorCrop(int monitorWidth, int monitorHeight, int pictureWidth, int pictureHeight,
                     double unit) {
  CropRect crop;
  if (monitorWidth <= 0 || monitorHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
    return crop;
  }
  // Scaled to the monitor's height, is the picture at most as wide as the
  // monitor? Then the full width is kept and a band of rows cut out.
  const long long scaledWidth =
      static_cast<long long>(pictureWidth) * monitorHeight / pictureHeight;
  // A 1600x1200 picture on a 1920x1080 monitor scales to width 1440, so all 1600 columns stay and
  // 1080 * 1600 / 1920 = 900 rows are kept. unit then places the band within the 300 spare rows.
  if (scaledWidth <= monitorWidth) {
    crop.width = pictureWidth;
    crop.height =
        static_cast<int>(static_cast<long long>(monitorHeight) * pictureWidth / monitorWidth);
    crop.y = static_cast<int>(unit * (pictureHeight - crop.height));
  } else {
    crop.height = pictureHeight;
    crop.width =
        static_cast<int>(static_cast<long long>(monitorWidth) * pictureHeight / monitorHeight);
    crop.x = static_cast<int>(unit * (pictureWidth - crop.width));
  }
  return crop;
}

CopyTurn CopyTurnFor(int shortRandom) {
  switch (shortRandom % 4) {
    case 0:
      return CopyTurn::Turn180;
    case 1:
      return CopyTurn::MirrorLeftRight;
    case 2:
      return CopyTurn::MirrorTopBottom;
    default:
      return CopyTurn::None;
  }
}

// The ranges of these delays need draws of zero or more, because % keeps a negative sign.
int MonitorFirstDelay(int shortRandom) { return shortRandom % 2000 + 2000; }
int MonitorNewPictureDelay(int shortRandom) { return shortRandom % 10000 + 24000; }
int MonitorRepeatDelay(int shortRandom) { return shortRandom % 4000 + 12000; }

bool MonitorTable::Add(const ScreenRect& rect) {
  if (count >= kMaxMonitors) return false;
  rects[static_cast<std::size_t>(count++)] = rect;
  return true;
}
