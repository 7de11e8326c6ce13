/*
 * Puts the bubble slider on the screen as a Win32 child window that answers trackbar messages.
 * ReplaceWithBubble hides a dialog's control and creates the bubble in its place; BubbleProc
 * passes messages to the Bubble functions, and these call back through BubbleWindow for timers,
 * capture, notifications and painting. The BubbleWindow object hangs on the window's user data
 * from WM_CREATE until WM_DESTROY deletes it. GDI+ must be running while such a window lives, and
 * RegisterBubbleClass must come before the first ReplaceWithBubble.
 */
#include "settings_ui/win32/bubble_window.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "settings_ui/bubble_control.h"

namespace {

constexpr int kMovedIdOffset = 17000;
constexpr int kTextLimit = 254;

// One control: its state, and the window services the state asks for.
class BubbleWindow final : public BubbleHost {
 public:
  HWND window = nullptr;
  int x = 0, y = 0;  // the control's place in the parent's client area
  BubbleState state;
  Gdiplus::Color colour{255, 200, 150, 250};
  // Borrowed from whoever sends kBubbleSetBackground: nothing here deletes it, so it must outlive
  // the painting that uses it.
  Gdiplus::Image* background = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> backBuffer;

  void StartTimer(int id, int periodMs) override {
    SetTimer(window, static_cast<UINT_PTR>(id), static_cast<UINT>(periodMs), nullptr);
  }
  void StopTimer(int id) override { KillTimer(window, static_cast<UINT_PTR>(id)); }
  void CaptureMouse(bool capture) override {
    if (capture) {
      SetCapture(window);
    } else if (GetCapture() == window) {
      ReleaseCapture();
    }
  }
  void TakeFocus() override { SetFocus(window); }
  void Notify(int code, int position) override {
    // SendMessageW returns only after the parent has handled the message, which may call back into
    // BubbleProc meanwhile. Just the low 16 bits of the position fit; TBM_GETPOS returns the whole
    // of it.
    SendMessageW(GetParent(window), WM_HSCROLL,
                 MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position & 0xFFFF)),
                 reinterpret_cast<LPARAM>(window));
  }
  void Repaint() override {
    HDC dc = GetDC(window);
    if (dc == nullptr) return;
    Paint(dc);
    ReleaseDC(window, dc);
  }

  void LayOut() {
    RECT client{};
    GetClientRect(window, &client);
    LayOutBubble(state, client.left, client.top, client.right - client.left,
                 client.bottom - client.top);
  }

  void Paint(HDC target);

 private:
  void PickColourFromBackground();
};

Gdiplus::Color Scaled(const Gdiplus::Color& c, double factor, BYTE alpha) {
  auto f = [factor](BYTE v) { return static_cast<BYTE>(v * factor); };
  return Gdiplus::Color(alpha, f(c.GetR()), f(c.GetG()), f(c.GetB()));
}

Gdiplus::Color Lighter(const Gdiplus::Color& c, BYTE alpha) {
  auto f = [](BYTE v) { return static_cast<BYTE>(v + (255 - v) * 0.7); };
  return Gdiplus::Color(alpha, f(c.GetR()), f(c.GetG()), f(c.GetB()));
}

// A disc filled with a path gradient from `centre` to `rim`.
void FillDisc(Gdiplus::Graphics& g, Gdiplus::RectF box, Gdiplus::Color centre, Gdiplus::Color rim,
              const Gdiplus::PointF* centrePoint, bool bell, float bellScale, bool gamma,
              float focusScale) {
  Gdiplus::GraphicsPath path;
  path.AddEllipse(box);
  Gdiplus::PathGradientBrush brush(&path);
  brush.SetCenterColor(centre);
  INT count = 1;
  brush.SetSurroundColors(&rim, &count);
  if (centrePoint != nullptr) brush.SetCenterPoint(*centrePoint);
  // A bell focus of 0 puts the centre colour at the edge and the rim colour at the centre point,
  // so with bell set the two colour arguments trade places.
  if (bell) brush.SetBlendBellShape(0.0f, bellScale);
  brush.SetGammaCorrection(gamma ? TRUE : FALSE);
  // The centre colour fills this share of the disc before the fade begins: 0.8 leaves only the
  // outer fifth of the radius to fade.
  if (focusScale > 0) brush.SetFocusScales(focusScale, focusScale);
  g.FillPath(&brush, &path);
}

// The bubble takes the colour of the background beneath its left edge.
void BubbleWindow::PickColourFromBackground() {
  // GetPixel belongs to Bitmap, so the image handed over must really be one; the cast does not
  // check it.
  auto* bitmap = static_cast<Gdiplus::Bitmap*>(background);
  int sum[3] = {0, 0, 0};
  int n = 0;
  const int left = static_cast<int>(state.layout.thumbLeft);
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = 3; dy <= 5; ++dy) {
      Gdiplus::Color c;
      if (bitmap->GetPixel(x + left + dx, y + dy, &c) != Gdiplus::Ok) continue;
      sum[0] += c.GetR();
      sum[1] += c.GetG();
      sum[2] += c.GetB();
      ++n;
    }
  }
  // Near the image's edge some of the nine pixels cannot be read; the colour from before is then
  // kept rather than an average of fewer.
  if (n == 9) {
    colour = Gdiplus::Color(255, static_cast<BYTE>(sum[0] / 9), static_cast<BYTE>(sum[1] / 9),
                            static_cast<BYTE>(sum[2] / 9));
  }
}

// Composes the picture in backBuffer from the bottom layer up (background, groove, shadow, bubble,
// shine, highlight) and copies it over in one go, so no half-drawn state is seen.
void BubbleWindow::Paint(HDC target) {
  if (backBuffer == nullptr) return;
  const BubbleLayout& l = state.layout;
  Gdiplus::Graphics g(backBuffer.get());
  const Gdiplus::RectF control(static_cast<float>(l.left), static_cast<float>(l.top),
                               static_cast<float>(l.width), static_cast<float>(l.height));
  if (background != nullptr) {
    // The image is taken to cover the parent's client area: the piece at the control's own place
    // is copied, so the control seems transparent.
    g.DrawImage(background, control, static_cast<float>(x + l.left), static_cast<float>(y + l.top),
                static_cast<float>(l.width), static_cast<float>(l.height), Gdiplus::UnitPixel);
    PickColourFromBackground();
  } else {
    g.Clear(Gdiplus::Color(255, 240, 240, 240));
  }
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.SetCompositingQuality(Gdiplus::CompositingQualityHighQuality);
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);

  const float trackLeft = static_cast<float>(l.trackLeft);
  const float trackTop = static_cast<float>(l.trackTop);
  const float trackWidth = static_cast<float>(l.trackWidth);
  // Two strips one pixel apart, dark above and light below, make the groove look sunk. With the
  // focus the dark one grows fainter and the light one stronger, which marks the focus.
  Gdiplus::SolidBrush groove(Gdiplus::Color(state.focused ? 55 : 65, 0, 0, 0));
  g.FillRectangle(&groove, trackLeft - 1, trackTop - 2, trackWidth - 1, 4.0f);
  Gdiplus::SolidBrush grooveLight(Gdiplus::Color(state.focused ? 95 : 40, 255, 255, 255));
  g.FillRectangle(&grooveLight, trackLeft, trackTop - 1, trackWidth - 1, 4.0f);

  const BubbleStrength strength = BubbleStrengthOf(state);
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  const float size = static_cast<float>(l.thumbSize);
  const float cx = size / 2 + static_cast<float>(l.thumbLeft) - 1;
  const float cy = size / 2 + static_cast<float>(l.thumbTop) - 2.5f;
  const float r0 = (size - 1) / 2;
  const float rho = r0 + 1;

  const float rs = r0 + 0.5f;
  FillDisc(g, {cx + 2 - rs, cy + 2 - rs, 2 * rs, 2 * rs},
           Gdiplus::Color(static_cast<BYTE>(strength.shadowAlpha), 0, 0, 0),
           Gdiplus::Color(1, 0, 0, 0), nullptr, false, 0, false, 0.8f);

  const BYTE alpha = static_cast<BYTE>(strength.bubbleAlpha);
  // With the bell blend the light colour sits at this point, toward the lower right, and the dark
  // one at the edge.
  const Gdiplus::PointF bubbleCentre(cx + 0.42f * rho, cy + 0.42f * rho);
  FillDisc(g, {cx - rho, cy - rho, 2 * rho, 2 * rho}, Scaled(colour, 0.45, alpha),
           Lighter(colour, alpha), &bubbleCentre, true, 0.85f, false, 0);

  // Here the bell blend puts the white at this point, toward the upper left, and lets it fade to
  // nothing at the edge.
  const Gdiplus::PointF shine(cx - 0.3f * rho, cy - 0.3f * rho);
  FillDisc(g, {cx - 0.8f * rho, cy - 0.8f * rho, 1.1f * rho, 1.1f * rho},
           Gdiplus::Color(0, 255, 255, 255), Gdiplus::Color(255, 255, 255, 255), &shine, true, 1.0f,
           true, 0);

  if (state.mode == BubbleMode::Hover || state.mode == BubbleMode::Drag) {
    const float rg = 0.92f * rho;
    FillDisc(g, {cx - rg, cy - rg, 2 * rg, 2 * rg}, Gdiplus::Color(210, 255, 255, 150),
             Gdiplus::Color(0, 255, 255, 255), nullptr, false, 0, false, 0);
  }
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);

  Gdiplus::Graphics screen(target);
  screen.DrawImage(backBuffer.get(), 0, 0);
}

BubbleKey KeyOf(WPARAM key) {
  switch (key) {
    case VK_PRIOR:
      return BubbleKey::PageUp;
    case VK_NEXT:
      return BubbleKey::PageDown;
    case VK_END:
      return BubbleKey::End;
    case VK_HOME:
      return BubbleKey::Home;
    case VK_LEFT:
      return BubbleKey::Left;
    case VK_UP:
      return BubbleKey::Up;
    case VK_RIGHT:
      return BubbleKey::Right;
    case VK_DOWN:
      return BubbleKey::Down;
    default:
      return BubbleKey::Other;
  }
}

LRESULT CALLBACK BubbleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<BubbleWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    self = static_cast<BubbleWindow*>(create->lpCreateParams);
    if (self == nullptr) return -1;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window = window;
    self->x = create->x;
    self->y = create->y;
    self->LayOut();
    RECT client{};
    GetClientRect(window, &client);
    self->backBuffer = std::make_unique<Gdiplus::Bitmap>(
        std::max<int>(1, client.right), std::max<int>(1, client.bottom), PixelFormat32bppARGB);
    return 0;
  }
  // Before WM_CREATE has stored the object, and again after WM_DESTROY, there is no state to work
  // on.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  BubbleState& s = self->state;
  switch (message) {
    case TBM_GETPOS:
      return BubbleGetPos(s);
    case TBM_SETPOS:
      BubbleSetPos(s, *self, wParam != 0, static_cast<int>(lParam));
      return 0;
    case TBM_SETRANGE:
      BubbleSetRange(s, *self, wParam != 0, static_cast<short>(LOWORD(lParam)),
                     static_cast<short>(HIWORD(lParam)));
      return 0;
    case TBM_SETPAGESIZE:
      s.page = static_cast<int>(lParam);
      return 0;
    case TBM_SETLINESIZE:
      s.line = static_cast<int>(lParam);
      return 0;
    case kBubbleSetBackground:
      self->background = reinterpret_cast<Gdiplus::Image*>(lParam);
      return 0;
    case WM_GETDLGCODE:
      // Without this the dialog would take the arrow keys to move between its controls and
      // BubbleKeyDown would not see them.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE: {
      self->LayOut();
      RECT client{};
      GetClientRect(window, &client);
      self->backBuffer = std::make_unique<Gdiplus::Bitmap>(
          std::max<int>(1, client.right), std::max<int>(1, client.bottom), PixelFormat32bppARGB);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      self->Paint(dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Says the background is done, as Paint covers the whole area; erasing first would flicker.
      return 1;
    case WM_SETFOCUS:
      BubbleFocus(s, *self, true);
      return 0;
    case WM_KILLFOCUS:
      BubbleFocus(s, *self, false);
      return 0;
    case WM_KEYDOWN:
      BubbleKeyDown(s, *self, KeyOf(wParam));
      return 0;
    case WM_MOUSEMOVE:
      BubbleMouseMove(s, *self, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second press of a quick pair comes as this message, and it must act as a
    // press too.
    case WM_LBUTTONDBLCLK:
      BubbleButtonDown(s, *self, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      BubbleButtonUp(s, *self);
      return 0;
    case WM_TIMER:
      BubbleTimer(s, *self, static_cast<int>(wParam));
      return 0;
    case WM_DESTROY:
      // Cleared before the delete, so the messages that still follow, such as WM_NCDESTROY, do not
      // reach a deleted object.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete self;
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterBubbleClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = BubbleProc;
  wc.hInstance = instance;
  wc.lpszClassName = kBubbleClassName;
  return RegisterClassExW(&wc) != 0;
}

void UnregisterBubbleClass(HINSTANCE instance) { UnregisterClassW(kBubbleClassName, instance); }

// Range, position and step sizes are not taken over: the bubble starts with the defaults of
// BubbleState until TBM_ messages set them.
HWND ReplaceWithBubble(HINSTANCE instance, HWND dialog, int id) {
  HWND old = GetDlgItem(dialog, id);
  if (old == nullptr) return nullptr;
  RECT r{};
  GetClientRect(old, &r);
  MapWindowPoints(old, dialog, reinterpret_cast<POINT*>(&r), 2);
  // Read before ShowWindow hides the control, so a WS_VISIBLE in the style passes to the bubble.
  const LONG style = GetWindowLongW(old, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(old, GWL_EXSTYLE);
  wchar_t text[kTextLimit + 1] = {};
  GetWindowTextW(old, text, kTextLimit + 1);
  ShowWindow(old, SW_HIDE);
  // The old control stays but gives up its id, so GetDlgItem(dialog, id) finds the bubble.
  SetWindowLongPtrW(old, GWLP_ID, id + kMovedIdOffset);

  auto* state = new BubbleWindow;
  HWND bubble = CreateWindowExW(static_cast<DWORD>(exStyle), kBubbleClassName, text,
                                static_cast<DWORD>(style) | WS_CHILD, r.left, r.top - 4,
                                r.right - r.left, r.bottom - r.top + 8, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, state);
  if (bubble == nullptr) {
    // No window took the object over, so it is freed here; otherwise WM_DESTROY does it.
    delete state;
    return nullptr;
  }
  // Placed right behind the old control in the z-order, which is also the dialog's tab order.
  SetWindowPos(bubble, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return bubble;
}
