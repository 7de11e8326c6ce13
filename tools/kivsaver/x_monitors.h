#pragma once
#include "app/monitor_copy.h"

struct _XDisplay;

// The monitors of the display from RandR (1.5 monitors), the primary one
// first: the full-screen saver shows its picture there and the cropped
// copies on the others. Without RandR, or without monitors, the whole
// screen is one monitor.
MonitorTable ReadMonitors(_XDisplay* display);
