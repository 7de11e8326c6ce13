#pragma once

struct _XDisplay;

// Names the process and the machine that own a window (_NET_WM_PID and
// WM_CLIENT_MACHINE), so that `xdotool search --pid` and a window manager's
// "force quit" find kivsaver's windows. The two go together: a process id
// means nothing without the machine it runs on. window is an X Window id.
void SetWindowIdentity(_XDisplay* display, unsigned long window);
