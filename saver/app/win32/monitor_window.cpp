// The black windows on further monitors: every so often a cropped, turned or
// mirrored copy of the finished picture, stretched over the monitor.
#include <windowsx.h>

#include <mutex>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "persist/win32/gdiplus_image.h"
#include "app/win32/saver_shell.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The window's monitor number (0 when it is none of the monitor windows).
int MonitorIndexOf(const SaverShell& shell, HWND window) {
  for (std::size_t i = 1; i < shell.monitorWindows.size(); ++i) {
    if (shell.monitorWindows[i] == window) return static_cast<int>(i);
  }
  return 0;
}

// One mouse rule per monitor window.
MonitorMouseRule& RuleFor(SaverShell& shell, HWND window) {
  // Static, so each rule remembers earlier moves between messages. Slot 0 serves a window missing
  // from the list, and monitorWindows must not outgrow kMaxMonitors.
  static std::array<MonitorMouseRule, MonitorTable::kMaxMonitors> rules;
  return rules[static_cast<std::size_t>(MonitorIndexOf(shell, window))];
}

RotateFlipType FlipOf(CopyTurn turn) {
  switch (turn) {
    case CopyTurn::Turn180:
      return Rotate180FlipNone;
    case CopyTurn::MirrorLeftRight:
      return RotateNoneFlipX;
    case CopyTurn::MirrorTopBottom:
      return RotateNoneFlipY;
    case CopyTurn::None:
      break;
  }
  return RotateNoneFlipNone;
}

void DrawCopy(HWND window, ImageBitmap& image) {
  RECT r{};
  GetClientRect(window, &r);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // Held until the drawing is done, so the picture cannot change under GDI+ while it is cropped
  // and scaled.
  std::lock_guard<std::mutex> hold(image.lock);
  if (!image.Exists() || w <= 0 || h <= 0) return;
  // Drawn only after the checks above, so a missing picture or an empty window uses up no number
  // of the shared stream.
  const CropRect crop = MonitorCrop(w, h, image.width, image.height, TheSharedRandom().NextUnit());
  GpBitmap* whole =
      WrapBottomUpPixels(image.width, image.height, image.stride, image.pixels.data());
  if (whole == nullptr) return;
  HDC dc = GetDC(window);
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(dc, &graphics) == Ok) {
    GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic);
    GpBitmap* copy = nullptr;
    // Turning works on a clone of the crop, which leaves the frame picture as it is.
    if (GdipCloneBitmapAreaI(crop.x, crop.y, crop.width, crop.height, PixelFormat32bppRGB, whole,
                             &copy) == Ok) {
      GdipImageRotateFlip(copy, FlipOf(CopyTurnFor(ShortRandom::Next())));
      GdipDrawImageRectI(graphics, copy, 0, 0, w, h);
      GdipDisposeImage(copy);
    } else {
      // Without a copy the crop is drawn directly, unturned.
      GdipDrawImageRectRectI(graphics, whole, 0, 0, w, h, crop.x, crop.y, crop.width, crop.height,
                             UnitPixel, nullptr, nullptr, nullptr);
    }
    // The graphics object goes before the DC it was made from.
    GdipDeleteGraphics(graphics);
  }
  ReleaseDC(window, dc);
  GdipDisposeImage(whole);
}

}  // namespace

LRESULT CALLBACK MonitorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) KeepShell(window, lParam);
  SaverShell* found = ShellOf(window);
  if (found == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  SaverShell& shell = *found;
  switch (message) {
    case WM_CREATE:
      // A random first delay of its own keeps the monitors from all changing at the same moment.
      SetTimer(window, SaverCore::kRefreshTimer,
               static_cast<UINT>(MonitorFirstDelay(ShortRandom::Next())), nullptr);
      return 0;
    case WM_DESTROY:
      KillTimer(window, SaverCore::kRefreshTimer);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT r{};
      GetClientRect(window, &r);
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      SelectObject(dc, GetStockObject(BLACK_PEN));
      // Paints plain black, not the last copy: DrawCopy draws straight to the window and keeps
      // nothing, so a repaint loses the copy until the next one.
      Rectangle(dc, r.left, r.top, r.right, r.bottom);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_TIMER:
      // A timer repeats until it is killed; stopping it first makes the delay count once.
      KillTimer(window, SaverCore::kRefreshTimer);
      // The core decides whether this monitor gets a copy now; otherwise the window stays as it
      // is.
      if (shell.core.MonitorCopyDue(MonitorIndexOf(shell, window))) {
        DrawCopy(window, shell.core.display.frameImage);
      }
      return 0;
    case WM_MOUSEMOVE: {
      // The coordinates are relative to this window, so a rule shared between monitors would see a
      // jump whenever the mouse crossed over.
      const MoveVerdict v = RuleFor(shell, window).Move(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      shell.core.SaverMouseMoved(v);
      // Closes the main window rather than this one, because the program ends through the main
      // window's WM_DESTROY.
      if (v.close) PostMessageW(shell.main, WM_CLOSE, 0, 0);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
