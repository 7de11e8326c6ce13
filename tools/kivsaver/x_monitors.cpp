/*
 * Lists the usable monitors and falls back to the whole screen, so the table has an entry 0 for
 * the main window.
 */
#include "x_monitors.h"

#include <X11/extensions/Xrandr.h>

MonitorTable ReadMonitors(_XDisplay* display) {
  MonitorTable table;
  const int screen = DefaultScreen(display);
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (XRRQueryExtension(display, &eventBase, &errorBase) &&
      XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5))) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
    if (monitors != nullptr) {
      for (const bool primaryPass : {true, false}) {
        for (int i = 0; i < count; ++i) {
          const XRRMonitorInfo& m = monitors[i];
          // The first pass takes primary monitors, the second the others: A, B, C with B primary
          // is added as B, A, C. Empty ones are skipped.
          if ((m.primary != 0) != primaryPass || m.width <= 0 || m.height <= 0) continue;
          table.Add({m.x, m.y, m.x + m.width, m.y + m.height});
        }
      }
      XRRFreeMonitors(monitors);
    }
  }
  if (table.count == 0) {
    table.Add({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
  }
  return table;
}
