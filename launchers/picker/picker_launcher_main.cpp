// Opens the system's screen-saver settings page (the display control panel,
// its first applet, page 1), where the user picks the saver and its wait time.
#include <windows.h>
#include <shellapi.h>

namespace {
HINSTANCE gInstance = nullptr;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  gInstance = instance;
  ShellExecuteA(nullptr, "open", "rundll32", "shell32.dll,Control_RunDLL DESK.CPL,@0,1", nullptr,
                SW_SHOWNORMAL);
  return 0;
}
