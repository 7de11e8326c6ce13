// The main window: a thin adapter from messages to the shell.
#include <windowsx.h>

#include <algorithm>
#include <cstdio>

#include "app/plane_resize.h"
#include "persist/win32/gdiplus_image.h"
#include "app/win32/saver_shell.h"
#include "app/win32/view_window.h"
#include "app/win32/web_page.h"
#include "base/diagnostics_sink.h"
#include "colour/colourizer.h"
#include "resources/resource_ids.h"
#include "search/search_shared.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

ClientRect ClientOf(HWND window) {
  // Starts zeroed, so a failed GetClientRect yields an empty client area.
  RECT r{};
  GetClientRect(window, &r);
  return {r.left, r.top, r.right, r.bottom};
}

BITMAPINFO BitmapInfoFor(const ImageBitmap& image) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = image.height;  // bottom-up, as stored
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  // Uncompressed 32-bit pixels need no colour table, so the header alone describes the picture.
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Black over the parts of the client area the scaled picture leaves free.
void BlackBars(HDC dc, const ClientRect& client, const FitRect& fit) {
  const int x0 = client.left + static_cast<int>(fit.x);
  const int y0 = client.top + static_cast<int>(fit.y);
  // The origin is cut to whole pixels and the size rounded to the nearest: a height of 479.6 from
  // y = 60 ends at 540, and the lower bar starts there.
  const int x1 = x0 + static_cast<int>(fit.width + 0.5);
  const int y1 = y0 + static_cast<int>(fit.height + 0.5);
  if (y0 > client.top)
    PatBlt(dc, client.left, client.top, client.Width(), y0 - client.top, BLACKNESS);
  if (y1 < client.bottom)
    PatBlt(dc, client.left, y1, client.Width(), client.bottom - y1, BLACKNESS);
  // The side bars span only y0 to y1, because the bars above and below already cover the full
  // width.
  if (x0 > client.left) PatBlt(dc, client.left, y0, x0 - client.left, y1 - y0, BLACKNESS);
  if (x1 < client.right) PatBlt(dc, x1, y0, client.right - x1, y1 - y0, BLACKNESS);
}

// Draws the picture scaled into a rectangle with high-quality bicubic filtering.
void DrawScaled(HDC dc, ImageBitmap& image, const FitRect& fit, int left, int top) {
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(dc, &graphics) != Ok) return;
  GdipSetCompositingQuality(graphics, CompositingQualityHighQuality);
  // Replaces what the window shows instead of blending with it.
  GdipSetCompositingMode(graphics, CompositingModeSourceCopy);
  GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic);
  // Samples at pixel centres, so that scaling does not shift the picture by half a source pixel.
  GdipSetPixelOffsetMode(graphics, PixelOffsetModeHalf);
  // When no bitmap comes back nothing is drawn, but the graphics object is still deleted below.
  // PaintFrame holds image.lock throughout, so the pixels stay put while GDI+ reads them.
  if (GpBitmap* bitmap =
          WrapBottomUpPixels(image.width, image.height, image.stride, image.pixels.data())) {
    GdipDrawImageRect(graphics, bitmap, static_cast<REAL>(left + fit.x),
                      static_cast<REAL>(top + fit.y), static_cast<REAL>(fit.width),
                      static_cast<REAL>(fit.height));
    GdipDisposeImage(bitmap);
  }
  GdipDeleteGraphics(graphics);
}

// Sorts a message into the classes SaverInputAction decides on. WM_KEYDOWN has no case because
// HandleMessage answers it before SaverInput is reached.
InputKind KindOf(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_SYSKEYDOWN:
      return InputKind::SystemKey;
    case WM_CHAR:
      return InputKind::Character;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return InputKind::ButtonDown;
    case WM_SYSCOMMAND: {
      // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
      // before the comparison.
      const WPARAM command = wParam & 0xFFF0;
      return command == SC_SCREENSAVE || command == SC_CLOSE ? InputKind::ScreenSaveOrClose
                                                             : InputKind::Other;
    }
    default:
      return InputKind::Other;
  }
}

// The saver input rule for every message the window does not handle itself.
LRESULT SaverInput(SaverShell& shell, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) {
    if (!shell.embedded) {
      const MoveVerdict v = shell.mouse.Move(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // The core hears of every move's verdict, not just of the one that closes.
      shell.core.SaverMouseMoved(v);
      // Posted, so the window is destroyed only after this message has been dealt with.
      if (v.close) PostMessageW(shell.main, WM_CLOSE, 0, 0);
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_NCACTIVATE) {
    // The mouse rule is told of activation and deactivation alike, before the two are answered
    // differently.
    shell.mouse.ActivationChanged();
    // Answering FALSE to a deactivation keeps the title bar from changing to its inactive look.
    if (!wParam) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_SETCURSOR) {
    SetCursor(nullptr);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  switch (SaverInputAction(KindOf(message, wParam), shell.embedded)) {
    case InputAction::Close:
      PostMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    case InputAction::CloseThenDefault:
      // The close waits in the queue while the default processing still gets this message.
      PostMessageW(window, WM_CLOSE, 0, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    case InputAction::ClickClose: {
      POINT before{};
      GetCursorPos(&before);
      // Moves the cursor one pixel and reads it back instead of assuming the result: in the
      // bottom-right corner of the screen the system holds the cursor where it was.
      // CursorAfterClick picks the final place from both positions.
      SetCursorPos(before.x + 1, before.y + 1);
      POINT after{};
      GetCursorPos(&after);
      const CursorPoint to = CursorAfterClick({before.x, before.y}, {after.x, after.y});
      SetCursorPos(to.x, to.y);
      PostMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    }
    case InputAction::Swallow:
      return 0;
    case InputAction::Default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void GoFullScreen(HWND window) {
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  style &= ~static_cast<LONG_PTR>(WS_CAPTION | WS_VSCROLL | WS_THICKFRAME);
  SetWindowLongPtrW(window, GWL_STYLE, style);
  HMENU menu = GetMenu(window);
  // SetMenu only detaches the menu without freeing it, so the handle is fetched first and
  // destroyed once the window no longer uses it.
  SetMenu(window, nullptr);
  if (menu != nullptr) DestroyMenu(menu);  // the next windowed mode loads its own
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return;
  // The whole monitor, not its work area, so the window also covers the taskbar.
  const RECT& r = info.rcMonitor;
  // SWP_FRAMECHANGED makes the system apply the style set above; without it the old frame would
  // stay cached.
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_FRAMECHANGED);
}

void GoWindowed(HWND window, HINSTANCE instance) {
  const LONG_PTR old = GetWindowLongPtrW(window, GWL_STYLE);
  const LONG_PTR style = (old & ~static_cast<LONG_PTR>(WS_VSCROLL)) | WS_CAPTION | WS_THICKFRAME;
  // Only a real style change recalculates the frame; the window keeps its place and size.
  if (style != old) {
    SetWindowLongPtrW(window, GWL_STYLE, style);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  // Loading only when there is no menu avoids replacing, and so leaking, one already attached.
  if (GetMenu(window) == nullptr) SetMenu(window, LoadMenuA(instance, KIV_MENU_NAME));
}

// A maximised window renders at the size of its whole monitor even when it has a caption, so going
// between full screen and maximised on one monitor needs no new planes. Without monitor details
// the stored screen size stands in. In other states the client area decides.
RenderSize SaverShell::RenderSizeFromWindow() {
  if (maximised && !embedded) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    int w = screenWidth;
    int h = screenHeight;
    if (GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &info)) {
      w = info.rcMonitor.right - info.rcMonitor.left;
      h = info.rcMonitor.bottom - info.rcMonitor.top;
    }
    return RenderSizeFor(w, h, false, core.resolutionScale);
  }
  const ClientRect client = ClientOf(main);
  return RenderSizeFor(client.Width(), client.Height(), marker == 1 && !embedded,
                       core.resolutionScale);
}

void SaverShell::RecomputeOffset() {
  // The offset is derived from the render size, the client area, maximised and marker, so it must
  // be recomputed after a change to one of them.
  core.offset = PictureOffsetFor(core.render, ClientOf(main), maximised, marker == 1, embedded);
}

void SaverShell::OnCreate(HWND window) {
  main = window;
  // Every view of a kind frames a location alike: the full-screen saver's
  // Zoom spans 784 pixels, the embedded views' (the system's preview and the
  // settings dialog's) 100.
  core.SetReferenceHeight(embedded ? kPreviewReferenceHeight : kSaverReferenceHeight);
  const ClientRect client = ClientOf(window);
  const RenderSize size = RenderSizeFor(client.Width(), client.Height(), marker == 1 && !embedded,
                                        core.resolutionScale);
  const PictureOffset place = PictureOffsetFor(size, client, maximised, marker == 1, embedded);
  // A failure is reported but does not stop the window from being created; PaintFrame paints black
  // as long as the picture does not exist.
  if (!core.SizeFirstPicture(size, place)) {
    wchar_t text[100];
    std::swprintf(text, 100, L"Cannot lock in memory of %ld bytes",
                  static_cast<long>(size.width) * size.height);
    MessageBoxW(window, text, L"Hey!", MB_ICONEXCLAMATION);
  }
  if (!embedded) {
    ::SetCursor(nullptr);
    // ShowCursor keeps a count, so this call is balanced by ShowCursor(TRUE) in WM_DESTROY.
    ShowCursor(FALSE);
  }
}

void SaverShell::ResizePlanes(RenderSize size, int dx, int dy) {
  // The core resizes first, because RecomputeOffset works from core.render.
  core.ResizePlanes(size, dx, dy);
  RecomputeOffset();
}

// Acts only on a change between maximised and restored. Dragging a border leaves the planes alone
// until OnExitSizeMove.
void SaverShell::OnSize(WPARAM kind) {
  if (embedded) return;
  bool changed = false;
  if (kind == SIZE_MAXIMIZED && !maximised) {
    // Set before GoFullScreen, whose SetWindowPos can send another WM_SIZE; the nested call then
    // finds nothing changed.
    maximised = true;
    if (fullScreen) GoFullScreen(main);
    changed = true;
  } else if (kind == SIZE_RESTORED && maximised) {
    maximised = false;
    if (fullScreen) {
      GoWindowed(main, instance);
      fullScreen = false;
    }
    marker = 1;
    changed = true;
  }
  if (!changed) return;
  RecomputeOffset();
  const RenderSize size = RenderSizeFromWindow();
  if (!(size == core.render)) ResizePlanes(size, 0, 0);
}

void SaverShell::OnExitSizeMove() {
  // Ends the shift PaintFrame applies during a drag, since the planes now take the final size.
  sizing = false;
  const ClientRect client = ClientOf(main);
  DebugPrint(PlatformDiagnostics(), "WM_EXITSIZEMOVE: %d, %d, %d, %d\n", client.left, client.top,
             client.right, client.bottom);
  const RenderSize size = RenderSizeFor(client.Width(), client.Height(), marker == 1 && !embedded,
                                        core.resolutionScale);
  DebugPrint(PlatformDiagnostics(), "newmagx = %d, newmagy = %d\n", size.width, size.height);
  RECT now{};
  GetWindowRect(main, &now);
  if (!(size == core.render)) {
    // Passes on how far the top-left corner moved: a left edge dragged from 200 to 160 gives dx =
    // 40, while dragging the right edge gives 0. A mere move of the window keeps its size and
    // never gets here.
    ResizePlanes(size, sizeStart.left - now.left, sizeStart.top - now.top);
  }
}

void SaverShell::OnFullScreenCommand() {
  if (embedded) return;
  if (!fullScreen) {
    fullScreenCheck = true;
    // Must be set before ShowWindow, which sends WM_SIZE at once: OnSize calls GoFullScreen only
    // when fullScreen is true, and only while maximised is still false. That is why maximised is
    // set after the branch.
    fullScreen = true;
    marker = 0;
    if (!maximised) {
      ShowWindow(main, SW_MAXIMIZE);
    } else {
      // An already maximised window gets no such change in OnSize, so the frame is removed and the
      // offset recomputed here.
      GoFullScreen(main);
      RecomputeOffset();
    }
    maximised = true;
    SetFocus(main);
  } else {
    fullScreenCheck = false;
    // Leaving full screen ends in a maximised window with caption and menu, not a restored one. As
    // maximised stays true, a SIZE_MAXIMIZED sent on the way does nothing in OnSize.
    GoWindowed(main, instance);
    ShowWindow(main, SW_MAXIMIZE);
    RecomputeOffset();
    marker = 0;
    fullScreen = false;
  }
}

void SaverShell::PaintFrame(HDC dc) {
  ImageBitmap& image = core.display.frameImage;
  const RenderSize& render = core.render;
  const ClientRect client = ClientOf(main);
  const bool restoredTopLevel = !embedded && marker == 1 && !maximised;
  // Held until the function returns, PaintViewOverlays included. A std::mutex is not recursive, so
  // nothing called from here may lock the picture again.
  std::lock_guard<std::mutex> hold(image.lock);
  if (!image.Exists()) {
    PatBlt(dc, 0, 0, client.Width(), client.Height(), BLACKNESS);
    return;
  }
  if (restoredTopLevel) {
    // The palette bar of the interactive view is drawn in this strip.
    PatBlt(dc, 0, 0, client.Width(), kTopStrip, BLACKNESS);
  }
  if (PaintsPixelForPixel(embedded, core.resolutionScale, render, client.Width(),
                          client.Height())) {
    PaintPlacement p = PlacementFor(render, client, core.offset, restoredTopLevel);
    if (sizing) {
      // Keeps the picture still on the screen while the left or top edge is dragged: with the edge
      // going from 200 to 160 the client origin moves 40 pixels left and destX grows by 40.
      p.destX += sizeStart.left - sizeProposed.left;
      p.destY += sizeStart.top - sizeProposed.top;
    }
    // The placement comes from the render size, so it is cut to what the stored image really
    // holds; if nothing is left, the overlays are skipped too.
    const int w = std::min(p.width, image.width - p.sourceX);
    const int h = std::min(p.height, image.height - p.sourceY);
    if (w <= 0 || h <= 0) return;
    const BITMAPINFO info = BitmapInfoFor(image);
    // Source rows count from the bottom of a bottom-up picture.
    SetDIBitsToDevice(dc, p.destX, p.destY, static_cast<DWORD>(w), static_cast<DWORD>(h), p.sourceX,
                      image.height - p.sourceY - h, 0, static_cast<UINT>(image.height),
                      image.pixels.data(), &info, DIB_RGB_COLORS);
  } else {
    const int top = restoredTopLevel ? kTopStrip : 0;
    // The picture is fitted into the client area below the strip. The fit is relative to that
    // area, which is why both calls below also get its origin.
    ClientRect area = client;
    area.top += top;
    const FitRect fit = FitPicture(image.width, image.height, area.Width(), area.Height());
    BlackBars(dc, area, fit);
    DrawScaled(dc, image, fit, area.left, area.top);
  }
  // Drawn last, on top of the picture, in both branches.
  PaintViewOverlays(*this, dc);
}

namespace {

// Messages that change the picture, the location or the limit: in the
// settings dialog the preview's window is served by the dialog's thread, so
// these go to the picture's owner (the preview thread) instead.
bool ChangesThePicture(UINT message) {
  switch (message) {
    case WM_TIMER:
    case WM_COMMAND:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_HOTKEY:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
    case WM_DROPFILES:
      return true;
    default:
      return false;
  }
}

LRESULT HandleMessage(SaverShell& shell, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The interactive view gets each message first; when it takes one, its result stands and the
  // saver's rules are not consulted.
  if (LRESULT result = 0; ViewMessage(shell, window, message, wParam, lParam, result))
    return result;
  switch (message) {
    case WM_CREATE:
      shell.OnCreate(window);
      return 0;
    case WM_SIZE:
      // OnCreate sets main, so a WM_SIZE that arrives earlier is ignored.
      if (shell.main == window) shell.OnSize(wParam);
      return 0;
    case WM_ENTERSIZEMOVE:
      GetWindowRect(window, &shell.sizeStart);
      // Starting equal to sizeStart makes the first shift zero.
      shell.sizeProposed = shell.sizeStart;
      return 0;
    case WM_SIZING:
      shell.sizeProposed = *reinterpret_cast<RECT*>(lParam);
      // Dragging back to the starting rectangle clears the flag again.
      shell.sizing = !EqualRect(&shell.sizeProposed, &shell.sizeStart);
      return TRUE;
    case WM_EXITSIZEMOVE:
      shell.OnExitSizeMove();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      // BeginPaint and EndPaint run even when painting is off: they validate the window, and
      // without them WM_PAINT would keep coming.
      if (shell.core.paintingEnabled) shell.PaintFrame(dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background is erased, which avoids a flash before PaintFrame covers the window.
      return 1;
    case WM_MOVE:
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {100, 100};
      return 0;
    }
    case WM_SHOWWINDOW:
      if (lParam == SW_PARENTOPENING) shell.core.refresh.phase = kRefreshDue;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ACTIVATEAPP:
      shell.active = wParam != 0;
      return 0;
    case WM_CLOSE:
      // Set before the search and the animation are ended, so code run on the way out already sees
      // it; the window is destroyed last.
      shell.core.closing = true;
      SetSearchClosing(true);  // a search the window waits for ends now
      shell.core.slideshow->FinishZoomAnimation();
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      KillTimer(window, SaverCore::kRefreshTimer);
      KillTimer(window, SaverCore::kColourAnimationTimer);
      shell.core.refreshTimer = false;
      shell.core.display.dissolveOn = false;
      if (!shell.embedded) ShowCursor(TRUE);
      // The settings dialog's preview ends with the dialog, not the program.
      if (window == shell.main && shell.command.mode != RunMode::Configure) PostQuitMessage(0);
      return 0;
    case WM_TIMER:
      if (wParam == SaverCore::kRefreshTimer) {
        shell.core.OnRefreshTimer(IsIconic(window) != 0);
      } else if (wParam == SaverCore::kSlideshowTimer) {
        shell.core.slideshow->TimerStep();
      } else {
        // A timer with an unknown number is stopped, or it would go on firing for nothing.
        KillTimer(window, wParam);
      }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDM_FULL_SCREEN:
          shell.OnFullScreenCommand();
          return 0;
        case IDM_SLIDESHOW:
          shell.core.slideshow->StartStop(lParam);
          return 0;
        case IDM_NEXT_IMAGE:
          shell.NextImage(lParam);
          return 0;
        case IDM_SAVE:
          shell.SaveImageAs();
          return 0;
        case IDM_EXIT:
          PostMessageW(window, WM_CLOSE, 0, 0);
          return 0;
        case IDM_WEB_PAGE:
          OpenMakerWebPage(shell.store, shell.core.settings.app.WebSite,
                           std::u16string(shell.versionText.begin(), shell.versionText.end()), 0);
          return 0;
        default:
          // The interactive view's commands plug in here.
          return DefWindowProcW(window, message, wParam, lParam);
      }
    case WM_INITMENU: {
      HMENU menu = reinterpret_cast<HMENU>(wParam);
      // The check marks are brought up to date as the menu opens, so code that changes these
      // states need not touch the menu.
      CheckMenuItem(menu, IDM_FULL_SCREEN, shell.fullScreenCheck ? MF_CHECKED : MF_UNCHECKED);
      CheckMenuItem(menu, IDM_SLIDESHOW,
                    shell.core.slideshow->Running() ? MF_CHECKED : MF_UNCHECKED);
      return 0;
    }
    case WM_KEYDOWN:
      if (SnapshotKey(static_cast<int>(wParam), static_cast<std::uint32_t>(lParam))) {
        shell.core.Snapshot();
        return DefWindowProcW(window, message, wParam, lParam);
      }
      return 0;
    case WM_HOTKEY:
      // wParam is unsigned, so it is cast before being compared with the negative numbers of the
      // system's own snapshot hot keys.
      if (static_cast<int>(wParam) == -2 || static_cast<int>(wParam) == -1) {
        shell.core.Snapshot();
        return 1;
      }
      return 0;
    case WM_CHAR:
      // The interactive view's character keys go first once they exist.
      if (SnapshotCharacter(static_cast<char16_t>(wParam))) return 0;
      return SaverInput(shell, window, message, wParam, lParam);
    default:
      return SaverInput(shell, window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stores the shell at the first message that carries it. Messages sent even earlier, such as
  // WM_GETMINMAXINFO, find no shell and get the default handling.
  if (message == WM_NCCREATE) KeepShell(window, lParam);
  SaverShell* found = ShellOf(window);
  if (found == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  SaverShell& shell = *found;
  switch (message) {
    case SaverShell::kTimerFromOtherThread:
      // SetTimer works only on the thread that owns the window, so other threads send their
      // request here: lParam is the interval in milliseconds, and a negative one stops the timer.
      if (lParam < 0) {
        KillTimer(window, wParam);
      } else {
        SetTimer(window, wParam, static_cast<UINT>(lParam), nullptr);
      }
      return 0;
    case SaverShell::kCaptureFromOtherThread:
      // Mouse capture, too, can be taken only by the window's own thread.
      shell.CaptureMouse(wParam != 0);
      return 0;
    default:
      break;
  }
  if (ChangesThePicture(message) && !shell.core.OnOwnerThread()) {
    // The message's values are captured by copy and the shell by reference. The result of
    // HandleMessage is dropped, and the sender gets 0.
    shell.core.RunOnOwner([&shell, window, message, wParam, lParam] {
      HandleMessage(shell, window, message, wParam, lParam);
    });
    return 0;
  }
  return HandleMessage(shell, window, message, wParam, lParam);
}
