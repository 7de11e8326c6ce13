// The interactive view's window side: the messages it takes from the main
// window procedure, and what it lays over the picture.
#include "app/win32/view_window.h"

#include "app/slideshow.h"

#include <shellapi.h>
#include <windowsx.h>

#include <string>
#include <vector>

#include "app/palette_strip.h"
#include "app/win32/saver_shell.h"
#include "base/diagnostics_sink.h"
#include "base/shared_random.h"
#include "colour/colourizer.h"
#include "colour/image_bitmap.h"
#include "colour/palette_bar.h"
#include "colour/plane_reprojection.h"
#include "resources/resource_ids.h"
#include "search/julia_constant.h"

namespace {

MouseButton ButtonOf(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return MouseButton::kLeft;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return MouseButton::kRight;
    // WM_MBUTTONDOWN has no case of its own and lands here, as would any other message, so callers
    // must pass button messages only.
    default:
      return MouseButton::kMiddle;
  }
}

// Index 0xFFFFFFFF asks for the number of files instead of a name. The handle is only read here;
// ViewMessage releases it afterwards.
std::vector<std::u16string> DroppedNames(HDROP drop) {
  std::vector<std::u16string> names;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    wchar_t name[MAX_PATH + 1] = {};
    // Names are taken up to the buffer; the view cuts them at 260 characters.
    DragQueryFileW(drop, i, name, MAX_PATH + 1);
    const std::wstring wide(name);
    names.emplace_back(wide.begin(), wide.end());
  }
  return names;
}

void InitMenu(SaverShell& shell, HMENU menu) {
  const ViewMenuState state = shell.core.view->MenuState();
  CheckMenuItem(menu, IDM_FULL_SCREEN, shell.fullScreenCheck ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(menu, IDM_SLIDESHOW, state.slideshowOn ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(menu, IDM_ANIMATE_PALETTE, state.animating ? MF_CHECKED : MF_UNCHECKED);
  EnableMenuItem(menu, IDM_UNDO, state.canUndo ? MF_ENABLED : MF_GRAYED);
}

}  // namespace

// True means the message is dealt with and result holds the answer; false leaves it to the caller.
// Messages for windows other than the main one, or arriving before the view exists, are refused
// without touching result.
bool ViewMessage(SaverShell& shell, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                 LRESULT& result) {
  if (window != shell.main || shell.core.view == nullptr) return false;
  InteractiveView& view = *shell.core.view;
  result = 0;
  switch (message) {
    case WM_CHAR:
      return view.Character(static_cast<char16_t>(wParam));
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The GET_X and GET_Y macros keep the sign, which matters while the mouse is captured and
      // can be left of or above the window: a low word of 0xFFFB is -5, where LOWORD would give
      // 65531.
      return view.Press(ButtonOf(message), (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0,
                        GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      return view.Release(ButtonOf(message), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_MOUSEMOVE:
      return view.Move(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_MOUSEWHEEL:
      return view.Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wParam);
      // The names are copied out before DragFinish frees the memory behind the handle.
      view.DropFiles(DroppedNames(drop));
      DragFinish(drop);
      return true;
    }
    case WM_COMMAND:
      return view.Command(LOWORD(wParam), static_cast<std::intptr_t>(lParam));
    case WM_TIMER:
      if (wParam == SaverCore::kInteractionTimer) {
        view.InteractionTimer();
        return true;
      }
      if (wParam == SaverCore::kColourAnimationTimer) {
        view.ColourAnimationTimer();
        return true;
      }
      // Timers with other ids are not the view's, so the caller gets to handle them.
      return false;
    case WM_INITMENU:
      InitMenu(shell, reinterpret_cast<HMENU>(wParam));
      return true;
    default:
      return false;
  }
}

namespace {

// The palette over the top rows of the client area, with the split marker.
void PaintPaletteStrip(SaverShell& shell, HDC dc) {
  RECT client{};
  GetClientRect(shell.main, &client);
  const int width = client.right - client.left;
  const std::vector<std::uint32_t> colours =
      PaletteStripColours(shell.core.settings.palette, width);
  // No colours means nothing to draw. Otherwise the loop below reads one colour for each client
  // column, so the list must be at least width long.
  if (colours.empty()) return;
  const int rows = kPaletteStripRows;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * rows);
  const int marker = SplitMarkerPixel(shell.core.settings.palette, shell.core.render.width);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      // A 32-bit DIB keeps blue in the lowest byte, so red and blue trade places first.
      std::uint32_t c = SwapRedBlue(colours[static_cast<std::size_t>(x)]);
      // The split marker: a black and white dashed column.
      if (marker > 0 && x == marker) c = (y / 2) % 2 ? 0x000000u : 0xFFFFFFu;
      // Rows follow each other without padding, since 32-bit pixels already meet the DIB's
      // four-byte row alignment.
      pixels[static_cast<std::size_t>(y) * width + x] = c;
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -rows;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, client.left, client.top, static_cast<DWORD>(width),
                    static_cast<DWORD>(rows), 0, 0, 0, static_cast<UINT>(rows), pixels.data(),
                    &info, DIB_RGB_COLORS);
}

}  // namespace

// Must run after the picture is drawn, or the picture would cover it. The histogram comes after
// the strip and so lies on top where they meet.
void PaintViewOverlays(SaverShell& shell, HDC dc) {
  if (shell.core.view == nullptr) return;
  const InteractiveView& view = *shell.core.view;
  if (view.stripShown) PaintPaletteStrip(shell, dc);
  const RenderSize& render = shell.core.render;
  const std::vector<HistogramLine> lines = HistogramLines(
      view.histogram, shell.core.settings.location.Limit, render.width, render.height);
  if (lines.empty()) return;
  // Picture pixels to client pixels, as the picture is placed.
  const int dx = -shell.core.offset.x;
  // With offset.top 32 and offset.y 10 this is 22, so picture row 10 lands on client row 32.
  const int dy = shell.core.offset.top - shell.core.offset.y;
  // The stock pen takes its colour from the DC, so each line only sets a colour and no pen has to
  // be created or deleted. The previous pen is put back at the end.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DC_PEN));
  for (const HistogramLine& line : lines) {
    SetDCPenColor(dc, static_cast<COLORREF>(line.rgb));  // red in the low byte, as COLORREF
    MoveToEx(dc, line.x + dx, line.y0 + dy, nullptr);
    // LineTo leaves out its end point: a line from 5 to 9 fills rows 5 to 8, and one with equal
    // ends draws nothing.
    LineTo(dc, line.x + dx, line.y1 + dy);
  }
  SelectObject(dc, old);
}
