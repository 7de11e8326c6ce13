// Entry of KivMandelbrot64.scr: the screen-saver host starts it with "/s",
// "/p HWND" or "/c"; everything else is the shell's.
#include <windows.h>

#include "app/win32/saver_shell.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  SaverShell& shell = TheShell();
  shell.instance = instance;
  return shell.Run();
}
