#include "x_window_identity.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <array>

void SetWindowIdentity(Display* display, Window window) {
  std::array<char, 256> host{};
  // A name cut at the buffer's end is not terminated; without a name the
  // process id is left off too, as it could then match another machine's.
  if (gethostname(host.data(), host.size() - 1) != 0 || host[0] == 0) return;
  char* hostText = host.data();
  XTextProperty machine{};
  if (XStringListToTextProperty(&hostText, 1, &machine) == 0) return;
  XSetWMClientMachine(display, window, &machine);
  XFree(machine.value);

  // Format 32 properties are passed as longs, whatever their width on the wire.
  const long pid = static_cast<long>(getpid());
  const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
  XChangeProperty(display, window, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
}
