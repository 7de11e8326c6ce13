// A stand-in for the screen-saver settings page: a window with a 320 x 240
// client area whose handle it hands to the saver with "/p HWND", as Windows
// does for its preview. The test script talks to it through files in a
// folder:
// The client area is magenta before the saver starts, so any part the
// preview leaves uncovered shows.
//   ready.txt   written by the host: its client area on the screen (x y w h)
//               and the client size of the saver's child window (0 0: none)
//   wheel.txt   written by the script: the host moves the mouse to the
//               preview's centre and turns the wheel one notch forward there
//               (posted to the saver's window), then writes wheeled.txt
//   capture.txt written by the script once it has captured the screen
//   result.txt  written by the host: the saver's exit code after the host
//               closed its window (or "timeout")
// Usage: preview-test-host.exe SAVER FOLDER
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Magenta until the saver starts; afterwards the host never paints over the
// preview (under wine a child window of another process draws into the
// host's own surface, which a repaint of the host would cover).
bool saverStarted = false;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!saverStarted) {
      HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
      FillRect(dc, &ps.rcPaint, magenta);
      DeleteObject(magenta);
    }
    EndPaint(window, &ps);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void WriteText(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (f == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Keeps the window responsive while waiting.
void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(20);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring saver = argv[1];
  const std::wstring folder = argv[2];
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"KivPreviewTestHost";
  RegisterClassW(&wc);
  RECT frame{0, 0, 320, 240};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_CLIPCHILDREN;
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"Preview test host", style, 40, 40,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, instance, nullptr);
  if (window == nullptr) return 3;
  PumpFor(300);

  std::wstring commandLine =
      L"\"" + saver + L"\" /p " + std::to_wstring(reinterpret_cast<std::intptr_t>(window));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi)) {
    return 4;
  }
  CloseHandle(pi.hThread);
  saverStarted = true;

  // The saver's window appears inside the host's client area.
  HWND child = nullptr;
  for (int i = 0; i < 600 && child == nullptr; ++i) {
    PumpFor(100);
    child = FindWindowExW(window, nullptr, L"KivMandelbrotSS", nullptr);
  }
  RECT inner{};
  if (child != nullptr) GetClientRect(child, &inner);
  // 's' stops the preview's slideshow, so the view stays where it started
  // and the wheel's effect on the stored zoom can be read.
  if (child != nullptr) PostMessageW(child, WM_CHAR, L's', 0);
  PumpFor(500);
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  char line[128];
  std::snprintf(line, sizeof line, "%ld %ld %ld %ld %ld %ld\n", origin.x, origin.y, client.right,
                client.bottom, inner.right, inner.bottom);
  WriteText(folder + L"\\ready.txt", line);

  // The script captures the screen, may ask for a wheel notch, then tells
  // the host to close.
  bool wheeled = false;
  for (int i = 0; i < 1200 && !Exists(folder + L"\\capture.txt"); ++i) {
    PumpFor(100);
    if (!wheeled && child != nullptr && Exists(folder + L"\\wheel.txt")) {
      const LPARAM centre = MAKELPARAM(inner.right / 2, inner.bottom / 2);
      PostMessageW(child, WM_MOUSEMOVE, 0, centre);
      POINT screen{inner.right / 2, inner.bottom / 2};
      ClientToScreen(child, &screen);
      PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                   MAKELPARAM(screen.x, screen.y));
      wheeled = true;
      PumpFor(200);
      WriteText(folder + L"\\wheeled.txt", "1\n");
    }
  }
  DestroyWindow(window);
  PumpFor(100);
  std::string result = "timeout\n";
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    result = std::to_string(static_cast<long>(code)) + "\n";
  } else {
    TerminateProcess(pi.hProcess, 99);
  }
  CloseHandle(pi.hProcess);
  WriteText(folder + L"\\result.txt", result);
  return 0;
}
