// A plain X window for kivsaver's end-to-end test to draw into, as
// XScreenSaver's own window would be: prints its id in hex, then keeps the
// window until it is killed.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int w = argc > 1 ? std::atoi(argv[1]) : 320;
  const int h = argc > 2 ? std::atoi(argv[2]) : 240;
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr || w <= 0 || h <= 0) return 1;
  const int screen = DefaultScreen(x);
  Window window = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, static_cast<unsigned>(w),
                                      static_cast<unsigned>(h), 0, BlackPixel(x, screen),
                                      BlackPixel(x, screen));
  XStoreName(x, window, "kivsaver test window");
  XMapWindow(x, window);
  XSync(x, False);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(x, &event);
  }
}
