/*
 * Runs the settings dialog: it paints a tinted background, fills the controls from the settings,
 * shows a live preview and turns control changes into settings changes. SettingsDialogProc takes
 * the messages and passes them to handlers that share one DialogState. Once the preview thread
 * runs, it owns the picture, so a handler reads its controls on the dialog's thread and queues the
 * values through OnPreviewThread. Setup has a fixed order: bubbles replace sliders, the background
 * is painted, the controls are filled, the preview starts. CloseDialog ends the thread before it
 * applies the last queued changes.
 */
#include "settings_ui/win32/settings_dialog.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <functional>
#include <thread>

#include "app/win32/sans_font_family.h"
#include "app/win32/saver_shell.h"
#include "app/win32/web_page.h"
#include "base/elapsed_time.h"
#include "base/shared_random.h"
#include "base/short_random.h"
#include "colour/colourizer.h"
#include "persist/render_scale.h"
#include "persist/settings_catalogue.h"
#include "resources/resource_ids.h"
#include "settings_ui/dialog_values.h"
#include "settings_ui/win32/bubble_window.h"

namespace {

// SetTimer with an id that is already running restarts that timer, so one fixed id lets a run of
// quick texture changes end in a single restart.
constexpr UINT_PTR kTexturizeTimer = 99;
constexpr UINT kCycleBubbleFocus = WM_USER + 200;
constexpr UINT kArmTexturizeTimer = WM_USER + 201;
constexpr int kNumberTextLimit = 28;
constexpr int kPreviewBlockSize = 4;
// InitDialog swaps these controls for bubbles, and the focus round after a repaint walks the same
// list, so a slider missing here would get neither.
constexpr int kBubbleIds[] = {IDC_ITERATION_SLIDER, IDC_ANTIALIAS_SLIDER, IDC_VARIANCE_SLIDER,
                              IDC_HUES_SLIDER,      IDC_CYCLING_SLIDER,   IDC_TEXTURIZE_SLIDER};

// Drawn once per process: the dialog's tint changes from run to run only.
DialogTheme theme;

// The three atomics are the handshake between the dialog's thread and the preview thread. The
// other members belong to the dialog's thread, except that the preview thread reads `shell` when
// it starts.
struct DialogState {
  std::unique_ptr<Gdiplus::Bitmap> background;
  HICON icon = nullptr;
  // Made for the first edit box that asks and then kept, since Windows still uses the brush after
  // ControlColour has returned.
  HBRUSH editBrush = nullptr;
  HWND savedFocus = nullptr;
  bool keyMenu = false;
  // The hues value for the slider's opening position, not the stored setting; AcceptSettings
  // compares with it to see whether the user changed the hues.
  double startHues = 1.0;
  HWND preview = nullptr;
  std::thread previewThread;
  std::atomic<bool> stop{false};
  // Starts true because no thread exists yet. PreviewThread sets it as its last act, which ends
  // the wait in CloseDialog.
  std::atomic<bool> done{true};
  std::atomic<bool> owner{false};  // the preview thread owns the picture
  // Not owned: it arrives as the dialog's init parameter and has to outlive the dialog.
  SaverShell* shell = nullptr;
};
// Null before WM_INITDIALOG and again after WM_DESTROY. A dialog procedure also gets messages
// outside that span, hence the null tests there.
DialogState* state = nullptr;

// wchar_t is 16 bits wide on Windows, so copying unit by unit keeps surrogate pairs intact.
std::u16string ToU16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::wstring ToWide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

// The buffer holds the limit plus the closing null. Longer text is cut, and an empty box gives an
// empty string.
std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[kNumberTextLimit + 1] = {};
  GetDlgItemTextW(dialog, id, text, kNumberTextLimit + 1);
  return text;
}
// The C library's rules: leading spaces skipped, trailing text ignored, no
// number gives 0.
int ItemNumber(HWND dialog, int id) {
  // long is 32 bits on Windows, so wcstol's saturation survives the cast: "99999999999" gives
  // 2147483647 rather than a wrapped number.
  return static_cast<int>(std::wcstol(ItemText(dialog, id).c_str(), nullptr, 10));
}
// Keeps a typed fraction that ItemNumber drops: "12.5" gives 12.5 here and 12 there.
double ItemReal(HWND dialog, int id) { return std::wcstod(ItemText(dialog, id).c_str(), nullptr); }
// TRUE makes the box show a signed number, so -1 is not shown as 4294967295 in spite of the cast.
void SetItemNumber(HWND dialog, int id, int value) {
  SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE);
}

int SliderPos(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0));
}
void SetSlider(HWND dialog, int id, int position) {
  SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, position);
}
// The range goes first because a trackbar keeps its position within the range it has at that
// moment. Both ends travel in one LPARAM, so each must fit in 16 bits.
void SetupSlider(HWND dialog, int id, int low, int high, int line, int page, int position) {
  SendDlgItemMessageW(dialog, id, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
  SendDlgItemMessageW(dialog, id, TBM_SETLINESIZE, 0, line);
  SendDlgItemMessageW(dialog, id, TBM_SETPAGESIZE, 0, page);
  SetSlider(dialog, id, position);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

bool ClassIs(HWND window, const wchar_t* name) {
  wchar_t text[64] = {};
  GetClassNameW(window, text, 64);
  return lstrcmpiW(text, name) == 0;
}
// The button type is a number in the low style bits, not a flag, so it is masked out and compared
// whole; a plain bit test would match other types too.
bool IsGroupBox(HWND w) {
  return ClassIs(w, L"Button") && (GetWindowLongW(w, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}
bool IsBlackFrame(HWND w) {
  return ClassIs(w, L"Static") && (GetWindowLongW(w, GWL_STYLE) & SS_TYPEMASK) == SS_BLACKFRAME;
}

// The lowest byte is red, as in a COLORREF, while Gdiplus::Color takes alpha, red, green, blue:
// 0x0000FF becomes opaque red.
Gdiplus::Color Opaque(std::uint32_t rgb) {
  return Gdiplus::Color(255, rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF);
}

// A control's client area in the dialog's client coordinates.
Gdiplus::RectF ControlRectF(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  RECT r{};
  // A missing control gives an empty rectangle at the origin.
  if (control == nullptr) return {};
  GetClientRect(control, &r);
  // The count of 2 makes the call convert the RECT as two points, its top left and bottom right
  // corners.
  MapWindowPoints(control, dialog, reinterpret_cast<POINT*>(&r), 2);
  return {static_cast<float>(r.left), static_cast<float>(r.top),
          static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top)};
}

// Paints from back to front: gradient, panels, then the texture over both. A backgroundStart of 0
// marks a theme that has not been drawn, so asking for new colours clears the theme and the line
// after it draws another.
void PaintDialogBackground(HWND dialog, Gdiplus::Graphics& g, bool withPanels, bool newColours) {
  RECT client{};
  GetClientRect(dialog, &client);
  const int width = client.right - client.left;
  const Gdiplus::RectF r(0, 0, static_cast<float>(width), static_cast<float>(client.bottom));
  if (newColours) theme = DialogTheme{};
  if (theme.backgroundStart == 0) theme = DrawDialogTheme(TheSharedRandom());

  Gdiplus::LinearGradientBrush back(Gdiplus::PointF(r.X, r.Y),
                                    Gdiplus::PointF(r.GetRight(), r.GetBottom()),
                                    Opaque(theme.backgroundStart), Opaque(theme.backgroundEnd));
  g.FillRectangle(&back, r);
  // Spans the whole dialog, as the first gradient does, so a panel filled with it shows the
  // colours belonging to its own place.
  Gdiplus::LinearGradientBrush panel(Gdiplus::PointF(r.X, r.Y),
                                     Gdiplus::PointF(r.GetRight(), r.GetBottom()),
                                     Opaque(theme.panelStart), Opaque(theme.panelEnd));
  if (withPanels) {
    Gdiplus::SolidBrush shade(Gdiplus::Color(20, 0, 0, 0));
    Gdiplus::SolidBrush veil(Gdiplus::Color(80, 255, 255, 255));
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsGroupBox(child) && !IsBlackFrame(child)) continue;
      const Gdiplus::RectF box = ControlRectF(dialog, GetDlgCtrlID(child));
      // The shade lies one pixel to the right and below; what sticks out past the box reads as a
      // thin shadow.
      Gdiplus::RectF moved = box;
      moved.Offset(1, 1);
      g.FillRectangle(&shade, moved);
      if (GetDlgCtrlID(child) == IDC_POWER_GROUP) g.FillRectangle(&panel, box);
      g.FillRectangle(&veil, box);
    }
  }
  // A faint brushed texture: short pale strokes along every row.
  for (int y = 0; y < client.bottom; ++y) {
    for (int i = 0; i < 50; ++i) {
      const int r1 = ShortRandom::Next();
      const int r2 = ShortRandom::Next();
      // With non-negative draws grey lies between 236 and 255, and the alpha below between 1 and
      // 10 of 255, so a single stroke is barely visible.
      const BYTE grey = static_cast<BYTE>(255 - r2 % 20);
      Gdiplus::Pen pen(Gdiplus::Color(static_cast<BYTE>(r1 % 10 + 1), grey, grey, grey), 1.0f);
      const int c = static_cast<int>(TheSharedRandom().NextInteger() %
                                     static_cast<unsigned>(std::max(width, 1)));
      const double u = TheSharedRandom().NextUnit();
      // The fourth power makes long strokes rare: at a width of 400, a draw of 0.5 gives 0.0625 *
      // 400 + 1 = 26 pixels, and only draws near 1 reach across the dialog.
      const int length = static_cast<int>(std::pow(u, 4) * width + 1);
      const int x1 = c - length / 2;
      // The stroke is centred on c, so near an edge it would run past it; both ends are held
      // inside the dialog.
      g.DrawLine(&pen, std::max(x1, 1), y, std::min(width - 1, x1 + length), y);
    }
  }
}

// A group box's caption, running upwards along its left edge, centred along
// its height. The text is drawn level into its own bitmap, which is then
// turned: a turned world transform is not honoured by every GDI+ for text.
// The white letters sit in a dark outline, so they read on the pale panels
// as on the dark end of the gradient.
void DrawGroupCaption(Gdiplus::Graphics& g, const Gdiplus::Font& font, const std::wstring& text,
                      const Gdiplus::RectF& box) {
  Gdiplus::RectF measured;
  g.MeasureString(text.c_str(), -1, &font, Gdiplus::PointF(0, 0), &measured);
  // The text starts at (1, 1) and its outline reaches one pixel to each side, so the bitmap needs
  // a margin beyond the measured size.
  const int w = static_cast<int>(std::ceil(measured.Width)) + 3;
  const int h = static_cast<int>(std::ceil(measured.Height)) + 3;
  Gdiplus::Bitmap level(w, h, PixelFormat32bppARGB);
  {
    // The inner block ends this Graphics before the bitmap is turned, so that no drawing object is
    // still attached to it then.
    Gdiplus::Graphics lg(&level);
    lg.Clear(Gdiplus::Color(0, 0, 0, 0));
    lg.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::SolidBrush outline(Gdiplus::Color(150, 0, 0, 0));
    Gdiplus::SolidBrush light(Gdiplus::Color(255, 255, 255, 255));
    // Eight copies shifted by one pixel in each direction build the outline. The white text must
    // come after them or they would darken it.
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (dx == 0 && dy == 0) continue;
        lg.DrawString(text.c_str(), -1, &font,
                      Gdiplus::PointF(static_cast<float>(1 + dx), static_cast<float>(1 + dy)),
                      &outline);
      }
    }
    lg.DrawString(text.c_str(), -1, &font, Gdiplus::PointF(1, 1), &light);
  }
  level.RotateFlip(Gdiplus::Rotate270FlipNone);
  const float x0 = box.X + 2;
  // The lower end of the centred text. For a box from 10 to 110 and a text 60 long this is 110 -
  // 20 = 90; the turned bitmap, 63 high, then starts at 90 - 61 = 29.
  const float y0 = box.GetBottom() - (box.Height - measured.Width) / 2;
  g.DrawImage(&level, x0, y0 - static_cast<float>(w - 2));
}

// The preview's picture belongs to the preview thread (see SaverCore): the
// controls hand it their changes, which it applies between render slices.
void OnPreviewThread(std::function<void(SaverCore&)> change) {
  // The change may run after the handler that made it has returned, so callers capture values, not
  // references to locals. Controls are read before the call, on the dialog's thread.
  SaverCore& core = state->shell->core;
  core.RunOnOwner([&core, change = std::move(change)] { change(core); });
}

// A texture setting changed: the picture is computed anew, dissolving from
// the one on show.
void RestartPreview() {
  OnPreviewThread([](SaverCore& core) { core.RestartPicture(); });
}

// Reads the settings directly, which is right only while no preview thread owns them. Setting an
// edit box's text notifies the dialog at once, so the typed-value handlers already run during this
// and need state->shell.
void FillControls(HWND dialog) {
  const Settings& s = state->shell->core.settings;
  const AppSettings& a = s.app;
  SetItemNumber(dialog, IDC_SLIDE_SECONDS, SlideSecondsShown(a.SlideTime, a.SlideTimeF));
  SetItemNumber(dialog, IDC_ZOOM_COUNT, ZoomCountShown(a.SlideZooms));
  SendDlgItemMessageW(dialog, IDC_SLIDE_SECONDS_SPIN, UDM_SETRANGE32, 15, 300);
  SendDlgItemMessageW(dialog, IDC_ZOOM_COUNT_SPIN, UDM_SETRANGE32, 1, 10);
  CheckDlgButton(dialog, IDC_LET_FINISH, a.LetFinish ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_JULIA_ZOOMS, a.JuliaZooms ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_RANDOM_FRACTAL, a.RandomFunction ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_MAXIMIZE, s.colour.Maximize ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_LANDSCAPES, s.texture.Light3D ? BST_CHECKED : BST_UNCHECKED);

  // The list index doubles as the function's number: it selects the entry here, and FractalChosen
  // stores it unchanged, so the entries must keep this order.
  for (int f = 0; f < 8; ++f) {
    // The temporary string lives to the end of the statement, and the message has been handled by
    // then, so the pointer is valid for the whole call.
    SendDlgItemMessageW(dialog, IDC_FRACTAL, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(ToWide(FractalName(f)).c_str()));
  }
  SendDlgItemMessageW(dialog, IDC_FRACTAL, CB_SETCURSEL, s.location.Function, 0);
  for (int r = 0; r < static_cast<int>(kRenderScaleTable.size()); ++r) {
    SendDlgItemMessageW(dialog, IDC_RESOLUTION, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(ToWide(ResolutionLabel(r)).c_str()));
  }
  SendDlgItemMessageW(dialog, IDC_RESOLUTION, CB_SETCURSEL, a.Resolution, 0);
  EnableWindow(GetDlgItem(dialog, IDC_FRACTAL), !a.RandomFunction);

  SetItemNumber(dialog, IDC_ITERATION_TEXT, s.render.IterationRange);
  SetupSlider(dialog, IDC_ITERATION_SLIDER, 0, 10000, 10, 100,
              IterationSliderPosition(s.render.IterationRange));
  const int quality = AntialiasQualityShown(s.render.AntialiasLevel);
  SetItemNumber(dialog, IDC_ANTIALIAS_TEXT, quality);
  SetupSlider(dialog, IDC_ANTIALIAS_SLIDER, 1, 100, 2, 10, quality);
  const int variance = SliderPositionOf(s.colour.Random, kVarianceLow, kVarianceHigh);
  SetItemNumber(dialog, IDC_VARIANCE_TEXT, variance);
  SetupSlider(dialog, IDC_VARIANCE_SLIDER, 0, 100, 1, 10, variance);
  const int hues = SliderPositionOf(s.palette.ColorPowAll, kHuesLow, kHuesHigh);
  // Taken from the rounded slider position, because AcceptSettings recomputes its value from the
  // box. Comparing with the stored setting could report a change that is only rounding.
  state->startHues = SliderValueFor(hues, kHuesLow, kHuesHigh);
  SetItemNumber(dialog, IDC_HUES_TEXT, hues);
  SetupSlider(dialog, IDC_HUES_SLIDER, 0, 100, 1, 10, hues);
  const int cycling = SliderPositionOf(s.colour.RotateSpeed, kCyclingLow, kCyclingHigh);
  SetItemNumber(dialog, IDC_CYCLING_TEXT, cycling);
  SetupSlider(dialog, IDC_CYCLING_SLIDER, 0, 100, 1, 10, cycling);
  // Adding 0.5 rounds to the nearest whole number, so a float just under 0.29 still shows as 29
  // and not 28.
  const int texturize = static_cast<int>(s.texture.ContrastMax * 100 + 0.5);
  SetItemNumber(dialog, IDC_TEXTURIZE_TEXT, texturize);
  SetupSlider(dialog, IDC_TEXTURIZE_SLIDER, 0, 100, 2, 10, texturize);

  SetItemNumber(dialog, IDC_CPU, a.CPU);
  SetItemNumber(dialog, IDC_SLOWDOWN, SlowdownMinutesShown(a.SlowdownAfter));
}

// Needs state->background and the bubbles to exist. Captions go on after the panels, which would
// veil them, and the bubbles receive the bitmap last, when it is complete. They get a pointer to
// it, not a copy.
void PaintBackgroundImage(HWND dialog) {
  Gdiplus::Graphics g(state->background.get());
  if (g.GetLastStatus() != Gdiplus::Ok) return;  // the dialog works without its look
  PaintDialogBackground(dialog, g, true, false);
  g.SetCompositingQuality(Gdiplus::CompositingQualityHighQuality);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintSystemDefault);
  const std::wstring family = SansFontFamilyName();
  auto font = std::make_unique<Gdiplus::Font>(family.c_str(), 15.0f, Gdiplus::FontStyleBold,
                                              Gdiplus::UnitPoint);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsGroupBox(child)) continue;
    wchar_t text[64] = {};
    GetWindowTextW(child, text, 64);
    DrawGroupCaption(g, *font, text, ControlRectF(dialog, GetDlgCtrlID(child)));
  }
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassIs(child, kBubbleClassName)) {
      SendMessageW(child, kBubbleSetBackground, 0,
                   reinterpret_cast<LPARAM>(state->background.get()));
    }
  }
}

// Applies the queued changes before each computing step, so a change waits for one step at most.
// It ends on the dialog's request or when the core is closing.
void PreviewThread() {
  SaverShell& shell = *state->shell;
  // The picture is this thread's once the dialog has handed it over.
  while (!state->owner.load()) Sleep(1);
  IdleTimes times;
  while (!state->stop.load() && !shell.core.closing) {
    shell.core.ApplyPendingChanges();
    // Nothing left to compute: rest a little instead of spinning.
    if (!IdleStep(shell.core, times)) Sleep(10);
  }
  // Nothing may touch the picture after this: the dialog's thread takes it back once it has seen
  // the flag and joined.
  state->done.store(true);
}

void CreatePreview(HWND dialog) {
  SaverShell& shell = *state->shell;
  const Gdiplus::RectF place = ControlRectF(dialog, IDC_PREVIEW_PLACE);
  shell.core.renderer->SetBlockSize(kPreviewBlockSize);
  shell.embedded = true;
  // Rounds up to a multiple of 4, the preview's block size: 150 becomes 153 / 4 * 4 = 152, and 152
  // stays 152.
  const int width = (static_cast<int>(place.Width) + 3) / 4 * 4;
  const int height = (static_cast<int>(place.Height) + 3) / 4 * 4;
  state->preview =
      CreateWindowExW(0, kMainClassName, L"Kiv Mandelbrot Mini Preview", WS_CHILD | WS_VISIBLE,
                      static_cast<int>(place.X), static_cast<int>(place.Y), width, height, dialog,
                      nullptr, shell.instance, &shell);
  // Without a window no thread is started. The dialog goes on without a preview, and CloseDialog
  // finds nothing to join.
  if (state->preview == nullptr) return;
  if (shell.freshStart) shell.core.FrameFreshView(width, height);
  shell.core.StartPicture();
  ShowWindow(GetDlgItem(dialog, IDC_PREVIEW_PLACE), SW_HIDE);
  // Posted, not sent, so the command waits in this thread's queue instead of being handled in the
  // middle of the setup.
  PostMessageW(state->preview, WM_COMMAND, IDM_SLIDESHOW, 1);
  // These steps run on the dialog's thread, which is allowed only because the picture has not been
  // handed over yet.
  IdleTimes times;
  IdleStep(shell.core, times);
  IdleStep(shell.core, times);
  // Reset before the thread starts, since it reads them at once; a `stop` left true by an earlier
  // dialog would end it immediately.
  state->stop.store(false);
  state->done.store(false);
  state->owner.store(false);
  // The thread's id exists only once it has been started, yet it must not touch the picture before
  // SetOwner has recorded that id. It therefore waits until `owner` is set, as the last step.
  state->previewThread = std::thread(PreviewThread);
  // From here on the preview's window hands the picture's changes over.
  shell.core.SetOwner(state->previewThread.get_id());
  state->owner.store(true);
}

void InitDialog(HWND dialog) {
  SaverShell& shell = *state->shell;
  RECT window{};
  GetWindowRect(dialog, &window);
  state->icon = LoadIconW(shell.instance, MAKEINTRESOURCEW(IDI_KIVMANDELBROT));

  wchar_t text[256] = {};
  LoadStringW(shell.instance, IDS_DIALOG_CAPTION, text, 256);
  SetWindowTextW(dialog, text);
  wchar_t format[128] = {};
  LoadStringW(shell.instance, IDS_VERSION_LINE, format, 128);
  // The format comes from the resources and must take a character and then a string, in this
  // order.
  std::swprintf(text, 256, format, static_cast<wchar_t>(169), shell.versionText.c_str());
  std::wstring line = std::wstring(text) + L"  [64-bit]";
  line.resize(std::min<std::size_t>(line.size(), 255));
  SetDlgItemTextW(dialog, IDC_VERSION_LINE, line.c_str());
  LoadStringW(shell.instance, IDS_UPDATES_BUTTON, text, 256);
  SetDlgItemTextW(dialog, IDC_UPDATES, text);

  // Sized from the whole window, frame included, so it covers the smaller client area. The minimum
  // of 1 keeps the bitmap valid for an empty window.
  state->background = std::make_unique<Gdiplus::Bitmap>(
      std::max<int>(1, window.right - window.left), std::max<int>(1, window.bottom - window.top),
      PixelFormat32bppARGB);
  // Must come before the painting, which finds the bubbles by their window class to give them the
  // background.
  for (int id : kBubbleIds) ReplaceWithBubble(shell.instance, dialog, id);
  PaintBackgroundImage(dialog);

  const int w = window.right - window.left;
  const int h = window.bottom - window.top;
  // Centres the window: 1024 / 2 - 400 / 2 puts a 400 pixel wide dialog at 312. The zero sizes are
  // ignored because of SWP_NOSIZE.
  SetWindowPos(dialog, nullptr, shell.screenWidth / 2 - w / 2, shell.screenHeight / 2 - h / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);

  FillControls(dialog);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // Their panels and captions are already in the background picture; a visible group box would
    // draw its own frame and text over them.
    if (IsGroupBox(child)) ShowWindow(child, SW_HIDE);
  }
  shell.core.engineRunning = true;
  SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state->icon));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state->icon));
  // Comes last because it starts the thread; from then on the settings may be changed only through
  // OnPreviewThread.
  CreatePreview(dialog);
}

// --- Controls -----------------------------------------------------------

void IterationRangeTyped(HWND dialog) {
  // Queues the change even if the slider already agrees, because SliderMoved only writes the box
  // and relies on this handler to apply the value.
  const int x = IterationRangeFor(ItemNumber(dialog, IDC_ITERATION_TEXT));
  const int position = IterationSliderPosition(x);
  if (SliderPos(dialog, IDC_ITERATION_SLIDER) != position)
    SetSlider(dialog, IDC_ITERATION_SLIDER, position);
  OnPreviewThread([x](SaverCore& core) { core.ChangeIterationRange(x); });
}

// The early return breaks the circle between box and slider. When SliderMoved writes the box, the
// slider already stands at that number, so nothing is queued here and SliderMoved queues the
// change itself.
void VarianceTyped(HWND dialog) {
  const int v = std::clamp(ItemNumber(dialog, IDC_VARIANCE_TEXT), 0, 100);
  if (SliderPos(dialog, IDC_VARIANCE_SLIDER) == v) return;
  SetSlider(dialog, IDC_VARIANCE_SLIDER, v);
  const double random =
      SliderValueFor(ItemReal(dialog, IDC_VARIANCE_TEXT), kVarianceLow, kVarianceHigh);
  OnPreviewThread([random](SaverCore& core) {
    core.settings.colour.Random = random;
    core.RecolourForSettings(true);
  });
}

// Stops on an unchanged slider for the same reason as VarianceTyped, but applies the clamped whole
// number: 250 counts as 100 and an empty box as 0.
void HuesTyped(HWND dialog) {
  const int v = std::clamp(ItemNumber(dialog, IDC_HUES_TEXT), 0, 100);
  if (SliderPos(dialog, IDC_HUES_SLIDER) == v) return;
  SetSlider(dialog, IDC_HUES_SLIDER, v);
  const double hues = SliderValueFor(v, kHuesLow, kHuesHigh);
  OnPreviewThread([hues](SaverCore& core) {
    core.settings.palette.SetHues(hues);
    core.RecolourForSettings(false);
  });
}

void CyclingAt(int position) {
  const double speed = SliderValueFor(position, kCyclingLow, kCyclingHigh);
  OnPreviewThread([speed](SaverCore& core) {
    // Running rates are scaled by new over old, so this must come before the new speed is stored:
    // going from 2 to 3 multiplies them by 1.5. Afterwards the ratio would be 1.
    core.slideshow->ScaleCyclingRates(speed / core.settings.colour.RotateSpeed);
    core.settings.colour.RotateSpeed = speed;
  });
}

void CyclingTyped(HWND dialog) {
  const int v = std::clamp(ItemNumber(dialog, IDC_CYCLING_TEXT), 0, 100);
  if (SliderPos(dialog, IDC_CYCLING_SLIDER) == v) return;
  SetSlider(dialog, IDC_CYCLING_SLIDER, v);
  CyclingAt(v);
}

// Serves typing and the slider alike, as SliderMoved only writes the box. The change itself
// decides between a delayed restart and an immediate recolouring.
void TexturizeTyped(HWND dialog) {
  const int t = std::clamp(ItemNumber(dialog, IDC_TEXTURIZE_TEXT), 0, 100);
  if (SliderPos(dialog, IDC_TEXTURIZE_SLIDER) != t) SetSlider(dialog, IDC_TEXTURIZE_SLIDER, t);
  OnPreviewThread([dialog, t](SaverCore& core) {
    TextureSettings& texture = core.settings.texture;
    const float f = static_cast<float>(t / 100.0);
    // A box reports more than once for one edit; an unchanged value stops here, so that it neither
    // rearms the timer nor recolours.
    if (f == texture.ContrastMax) return;
    texture.ContrastMax = texture.ContrastHi = texture.ContrastLo = f;
    if ((t != 0) == texture.Texture) {
      // The same kind of picture, only stronger or weaker: redraw once the
      // slider rests (the timer is the dialog's, armed on its thread).
      PostMessageW(dialog, kArmTexturizeTimer, 0, 0);
      return;
    }
    // Reached only when the texture goes on or off, such as from 30 to 0. A step from 30 to 50 has
    // already left through the timer branch.
    texture.Texture = t != 0;
    if (t == 0 && texture.Light3D) {
      texture.NumLights = 2;
      texture.Shadow =
          static_cast<float>(TheSharedRandom().NextUnit() * 0.95 * std::pow(f, 0.2) + 0.05);
    }
    if (core.renderer != nullptr && core.renderer->LowestState() != 0) {
      ResetColouringState(core.display);
      if (!core.planes.Empty()) core.RecolourForSettings(false);
    }
  });
}

void FractalChosen(HWND dialog) {
  const int chosen = static_cast<int>(SendDlgItemMessageW(dialog, IDC_FRACTAL, CB_GETCURSEL, 0, 0));
  // The combo box answers -1 when nothing is selected. Without a preview the choice is still
  // stored, but there is no window to ask for a new picture.
  if (chosen < 0 || state->preview == nullptr) {
    if (chosen >= 0) {
      OnPreviewThread([chosen](SaverCore& core) { core.settings.location.Function = chosen; });
    }
    return;
  }
  // Copied to a local so that the change, which runs on the preview thread, does not read `state`.
  HWND preview = state->preview;
  OnPreviewThread([chosen, preview](SaverCore& core) {
    // One choice can arrive twice, on selection and again when the list loses the focus; the
    // second finds the number already stored.
    if (chosen == core.settings.location.Function) return;
    core.settings.location.Function = chosen;
    core.settings.location.Julia = false;
    core.slideshow->ShowNewViewFor(core.NowMs() + 10000 - core.settings.app.SlideTime);
    PostMessageW(preview, WM_COMMAND, IDM_NEW, 1);
  });
}
// The list index is stored as the resolution's number, matching the order in which FillControls
// added the labels. The picture is not restarted here.
void ResolutionChosen(HWND dialog) {
  const LRESULT chosen = SendDlgItemMessageW(dialog, IDC_RESOLUTION, CB_GETCURSEL, 0, 0);
  if (chosen >= 0) {
    OnPreviewThread(
        [chosen](SaverCore& core) { core.settings.app.Resolution = static_cast<int>(chosen); });
  }
}

// Writing a box triggers its handler before the write returns. Iteration and texture rely on that
// handler to apply the value; variance, hues and cycling queue it here, because their handlers
// stop at a slider that already agrees.
void SliderMoved(HWND dialog, HWND slider) {
  // The slider follows the mouse by reading back the position it reports.
  const int p = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
  SendMessageW(slider, TBM_SETPOS, TRUE, p);
  switch (GetDlgCtrlID(slider)) {
    case IDC_ITERATION_SLIDER: {
      const int v = IterationRangeAt(p);
      SetItemNumber(dialog, IDC_ITERATION_TEXT, v);
      // Puts the slider on the exact position of the value shown, since several positions may
      // stand for the same iteration range.
      SendMessageW(slider, TBM_SETPOS, TRUE, IterationSliderPosition(v));
      break;
    }
    case IDC_ANTIALIAS_SLIDER:
      // Converts to a level and back, so the box shows a quality that really exists; its handler
      // then moves the slider there. The level itself is stored on OK.
      SetItemNumber(dialog, IDC_ANTIALIAS_TEXT, AntialiasQualityShown(AntialiasLevelFor(p)));
      break;
    case IDC_VARIANCE_SLIDER:
      SetItemNumber(dialog, IDC_VARIANCE_TEXT, p);
      OnPreviewThread([p](SaverCore& core) {
        core.settings.colour.Random = SliderValueFor(p, kVarianceLow, kVarianceHigh);
        core.RecolourForSettings(true);
      });
      break;
    case IDC_HUES_SLIDER:
      SetItemNumber(dialog, IDC_HUES_TEXT, p);
      OnPreviewThread([p](SaverCore& core) {
        core.settings.palette.SetHues(SliderValueFor(p, kHuesLow, kHuesHigh));
        core.RecolourForSettings(false);
      });
      break;
    case IDC_CYCLING_SLIDER:
      SetItemNumber(dialog, IDC_CYCLING_TEXT, p);
      CyclingAt(p);
      break;
    case IDC_TEXTURIZE_SLIDER:
      SetItemNumber(dialog, IDC_TEXTURIZE_TEXT, p);  // its box applies it
      break;
    default:
      break;
  }
}

// Collects the values that have no live handler, such as the zoom count and the CPU figure, and
// reads the live ones again. Resolution and fractal are absent, as their own handlers store them.
void AcceptSettings(HWND dialog) {
  // Every box is read here, on the dialog's thread; the preview thread takes
  // the values over.
  const int range = IterationRangeFor(ItemNumber(dialog, IDC_ITERATION_TEXT));
  const bool light3D = Checked(dialog, IDC_LANDSCAPES);
  const int cpu = CpuFor(ItemNumber(dialog, IDC_CPU));
  const SlideTiming timing = SlideTimingFor(ItemNumber(dialog, IDC_SLIDE_SECONDS));
  const int zooms = SlideZoomsFor(ItemNumber(dialog, IDC_ZOOM_COUNT));
  // A typed slider position counts within the slider's 0..100, so that what
  // OK stores is what the next load accepts.
  const double hues = SliderValueFor(ItemReal(dialog, IDC_HUES_TEXT), kHuesLow, kHuesHigh);
  const double cycling =
      SliderValueFor(ItemReal(dialog, IDC_CYCLING_TEXT), kCyclingLow, kCyclingHigh);
  const auto slowdown = SlowdownAfterFor(ItemNumber(dialog, IDC_SLOWDOWN));
  // Exact comparison works because both sides come from SliderValueFor: an untouched 40 gives the
  // same double again, while a typed 40.5 counts as new. Unchanged hues leave the palette alone.
  const bool newHues = hues != state->startHues;
  const int texturize = ItemNumber(dialog, IDC_TEXTURIZE_TEXT);
  const int antialias = AntialiasLevelFor(ItemNumber(dialog, IDC_ANTIALIAS_TEXT));
  const double random =
      SliderValueFor(ItemReal(dialog, IDC_VARIANCE_TEXT), kVarianceLow, kVarianceHigh);
  const bool maximize = Checked(dialog, IDC_MAXIMIZE);
  const bool letFinish = Checked(dialog, IDC_LET_FINISH);
  const bool juliaZooms = Checked(dialog, IDC_JULIA_ZOOMS);
  const bool randomFunction = Checked(dialog, IDC_RANDOM_FRACTAL);
  // Captures copies of all the values, since the boxes may be gone when this runs. CloseDialog
  // applies whatever is still queued.
  OnPreviewThread([=](SaverCore& core) {
    Settings& s = core.settings;
    s.render.IterationRange = range;
    s.texture.Light3D = light3D;
    s.app.CPU = cpu;
    s.app.SlideTime = timing.slideTime;
    s.app.SlideTimeF = timing.slideTimeF;
    s.app.SlideZooms = zooms;
    s.colour.RotateSpeed = cycling;
    s.app.SlowdownAfter = slowdown;
    if (newHues) s.palette.SetHues(hues);
    ApplyTexturize(texturize, s.texture, TheSharedRandom());
    s.render.AntialiasLevel = antialias;
    s.colour.Random = random;
    s.colour.Maximize = maximize;
    s.app.LetFinish = letFinish;
    s.app.JuliaZooms = juliaZooms;
    s.app.RandomFunction = randomFunction;
  });
}

// For the slider boxes the notification code is not looked at, so their handlers run on every
// notice and must tolerate repeats.
void OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK:
      AcceptSettings(dialog);
      EndDialog(dialog, 1);
      return;
    case IDCANCEL:
      // Settings that controls have already changed through the preview are not put back here; the
      // caller only learns of the cancel from the 0.
      EndDialog(dialog, 0);
      return;
    case IDC_SLIDE_SECONDS:
      // Waits until the box loses the focus, so a half-typed number, such as the 1 of 120, is not
      // applied.
      if (code == EN_KILLFOCUS) {
        const SlideTiming t = SlideTimingFor(ItemNumber(dialog, IDC_SLIDE_SECONDS));
        OnPreviewThread([t](SaverCore& core) {
          core.settings.app.SlideTime = t.slideTime;
          core.settings.app.SlideTimeF = t.slideTimeF;
        });
      }
      return;
    case IDC_LET_FINISH:
      if (code == BN_CLICKED) {
        const bool on = Checked(dialog, IDC_LET_FINISH);
        OnPreviewThread([on](SaverCore& core) { core.settings.app.LetFinish = on; });
      }
      return;
    case IDC_FRACTAL:
      if (code == CBN_KILLFOCUS || code == CBN_SELENDOK) FractalChosen(dialog);
      return;
    case IDC_RESOLUTION:
      if (code == CBN_SELCHANGE || code == CBN_KILLFOCUS || code == CBN_SELENDOK) {
        ResolutionChosen(dialog);
      }
      return;
    case IDC_RANDOM_FRACTAL:
      if (code == BN_CLICKED) {
        // Only greys the list out or frees it; the check itself is stored on OK.
        EnableWindow(GetDlgItem(dialog, IDC_FRACTAL), !Checked(dialog, IDC_RANDOM_FRACTAL));
      }
      return;
    case IDC_ITERATION_TEXT:
      IterationRangeTyped(dialog);
      return;
    case IDC_ANTIALIAS_TEXT: {
      // An empty or unreadable box counts as 0 and puts the slider at 1, while the box keeps its
      // text.
      const int q = std::clamp(ItemNumber(dialog, IDC_ANTIALIAS_TEXT), 1, 100);
      if (SliderPos(dialog, IDC_ANTIALIAS_SLIDER) != q) SetSlider(dialog, IDC_ANTIALIAS_SLIDER, q);
      return;
    }
    case IDC_VARIANCE_TEXT:
      VarianceTyped(dialog);
      return;
    case IDC_HUES_TEXT:
      HuesTyped(dialog);
      return;
    case IDC_CYCLING_TEXT:
      CyclingTyped(dialog);
      return;
    case IDC_TEXTURIZE_TEXT:
      TexturizeTyped(dialog);
      return;
    case IDC_MAXIMIZE:
      if (code == BN_CLICKED) {
        const bool on = Checked(dialog, IDC_MAXIMIZE);
        OnPreviewThread([on](SaverCore& core) {
          if (on == core.settings.colour.Maximize) return;
          core.settings.colour.Maximize = on;
          core.RecolourForSettings(true);
        });
      }
      return;
    case IDC_LANDSCAPES:
      if (code == BN_CLICKED) {
        const bool on = Checked(dialog, IDC_LANDSCAPES);
        OnPreviewThread([on](SaverCore& core) {
          if (on == core.settings.texture.Light3D) return;
          core.settings.texture.Light3D = on;
          // Each switch draws a new shadow from 0.33 up to 0.83: a draw of 0.4 gives 0.53.
          core.settings.texture.Shadow =
              static_cast<float>(TheSharedRandom().NextUnit() * 0.5 + 0.33);
          core.RestartPicture();
        });
      }
      return;
    case IDC_HELP_PAGE:
      OpenWebPage(3);
      return;
    case IDC_UPDATES:
      OpenWebPage(1);
      return;
    case IDC_VISIT_SITE:
      OpenWebPage(0);
      return;
    default:
      return;
  }
}

// The captions' controls draw over the painted background.
HBRUSH ControlColour(HWND dialog, UINT message, HDC dc, HWND control) {
  // Read-only and disabled edit boxes ask with WM_CTLCOLORSTATIC, so the class is tested as well
  // as the message.
  if (message == WM_CTLCOLOREDIT || ClassIs(control, L"Edit")) {
    if (theme.backgroundStart == 0 && state->editBrush == nullptr) {
      return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    }
    const std::uint32_t tint = EditTint(theme.backgroundStart);
    if (state->editBrush == nullptr) state->editBrush = CreateSolidBrush(tint);
    SetBkColor(dc, tint);
    SetBkMode(dc, OPAQUE);
    return state->editBrush;
  }
  // Check boxes also ask with WM_CTLCOLORSTATIC, so they are picked out by id.
  const int id = GetDlgCtrlID(control);
  const bool button = message == WM_CTLCOLORBTN || id == IDC_LET_FINISH ||
                      id == IDC_RANDOM_FRACTAL || id == IDC_MAXIMIZE || id == IDC_JULIA_ZOOMS ||
                      id == IDC_LANDSCAPES;
  // Copies the piece of background lying under the control to the control's own origin: one at
  // (20, 300) gets the picture from (20, 300) on.
  if (button && state->background != nullptr) {
    RECT r{};
    GetClientRect(control, &r);
    POINT at{0, 0};
    MapWindowPoints(control, dialog, &at, 1);
    Gdiplus::Graphics g(dc);
    g.DrawImage(state->background.get(), 0.0f, 0.0f, static_cast<float>(at.x),
                static_cast<float>(at.y), static_cast<float>(r.right), static_cast<float>(r.bottom),
                Gdiplus::UnitPixel);
  }
  // The hollow brush paints nothing and the text leaves its background alone, so the dialog's
  // picture stays visible behind it.
  SetBkMode(dc, TRANSPARENT);
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CloseDialog() {
  SaverShell& shell = *state->shell;
  // The preview thread ends first; the picture is then this thread's again,
  // and what the controls handed over last is applied before the preview
  // window closes.
  state->stop.store(true);
  // The preview thread may be waiting for this thread to paint; sent
  // messages are served while it finishes.
  while (state->previewThread.joinable() && !state->done.load()) {
    MSG msg;
    // Looks without removing anything: the call lets messages sent from other threads be handled,
    // while posted ones stay queued.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(50);
  }
  if (state->previewThread.joinable()) state->previewThread.join();
  // Ownership comes back before the queue is emptied, so that the last changes, including those
  // from OK, run on this thread.
  shell.core.TakeOwnership();
  shell.core.ApplyPendingChanges();
  if (state->preview != nullptr && IsWindow(state->preview)) {
    SendMessageW(state->preview, WM_CLOSE, 0, 0);
  }
  state->background.reset();
  if (state->editBrush != nullptr) DeleteObject(state->editBrush);
  // The DialogState is static and serves the next dialog too, which must not find a deleted brush.
  state->editBrush = nullptr;
  shell.embedded = false;
  shell.main = nullptr;
}

}  // namespace

// Supports one dialog at a time, because every helper works through the single `state`. Returning
// FALSE leaves a message to the dialog's default handling.
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static DialogState dialogState;
  switch (message) {
    case WM_INITDIALOG:
      // Set before InitDialog, whose calls send messages back into this procedure.
      state = &dialogState;
      state->shell = reinterpret_cast<SaverShell*>(lParam);
      InitDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      if (state != nullptr) OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      // Takes the same path as the Cancel button, so there is one way out.
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_HSCROLL:
      if (lParam != 0) SliderMoved(dialog, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_MOUSEWHEEL: {
      // The wheel goes to the window with the focus; over the preview it
      // is meant for the preview.
      if (state == nullptr || state->preview == nullptr) return FALSE;
      // The message carries screen coordinates, as GetWindowRect does. The macros keep the sign,
      // which is negative on a monitor left of the main one.
      POINT cursor{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT area{};
      GetWindowRect(state->preview, &area);
      if (!PtInRect(&area, cursor)) return FALSE;
      SendMessageW(state->preview, WM_MOUSEWHEEL, wParam, lParam);
      return TRUE;
    }
    case kArmTexturizeTimer:
      // Each arming starts the half second anew, so the restart comes only when no change has
      // arrived for 500 ms.
      SetTimer(dialog, kTexturizeTimer, 500, nullptr);
      return TRUE;
    case WM_TIMER:
      if (wParam == kTexturizeTimer) {
        // Windows timers repeat, so it is stopped first to restart the picture once per pause.
        KillTimer(dialog, kTexturizeTimer);
        RestartPreview();
      }
      return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      if (state == nullptr) return FALSE;
      return reinterpret_cast<INT_PTR>(ControlColour(dialog, message, reinterpret_cast<HDC>(wParam),
                                                     reinterpret_cast<HWND>(lParam)));
    case WM_ERASEBKGND:
      if (state == nullptr || state->background == nullptr) return FALSE;
      {
        Gdiplus::Graphics g(reinterpret_cast<HDC>(wParam));
        g.DrawImage(state->background.get(), 0, 0);
      }
      // A dialog procedure's own return value only says that the message was handled; the answer
      // for the erased background travels in this slot.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_PAINT: {
      if (state == nullptr || state->background == nullptr) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      {
        Gdiplus::Graphics g(dc);
        const RECT& r = ps.rcPaint;
        // Copies just the damaged rectangle, from the same place in the picture, which is laid out
        // in client coordinates.
        g.DrawImage(state->background.get(), static_cast<float>(r.left), static_cast<float>(r.top),
                    static_cast<float>(r.left), static_cast<float>(r.top),
                    static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top),
                    Gdiplus::UnitPixel);
      }
      EndPaint(dialog, &ps);
      // Posted so that the bubbles repaint after this painting has ended and lie on top of it.
      PostMessageW(dialog, kCycleBubbleFocus, 0, 0);
      return TRUE;
    }
    case kCycleBubbleFocus: {
      // Each bubble repaints on a focus change, over the fresh background.
      HWND before = GetFocus();
      for (int id : kBubbleIds) SetFocus(GetDlgItem(dialog, id));
      // A focus remembered from deactivation has priority over the one found now, so the round
      // does not lose it.
      SetFocus(state != nullptr && state->savedFocus != nullptr ? state->savedFocus : before);
      return TRUE;
    }
    case WM_SYSCOMMAND:
      // The low four bits of the command are used by Windows itself and must be masked off. The
      // flag limits the full redraw to the first keyboard menu command.
      if ((wParam & 0xFFF0) == SC_KEYMENU && state != nullptr && !state->keyMenu) {
        state->keyMenu = true;
        InvalidateRect(dialog, nullptr, TRUE);
      }
      return FALSE;
    case WM_ACTIVATEAPP:
      if (state == nullptr) return FALSE;
      // Zero means that the application is losing activation. The focus is noted then and given
      // back once on return.
      if (wParam == 0) {
        state->savedFocus = GetFocus();
      } else if (state->savedFocus != nullptr) {
        SetFocus(state->savedFocus);
        state->savedFocus = nullptr;
      }
      return FALSE;
    case WM_DESTROY:
      if (state != nullptr) {
        CloseDialog();
        if (state->icon != nullptr) DestroyIcon(state->icon);
        state->icon = nullptr;
        // Cleared last, because CloseDialog needs it and closing the preview can send messages
        // back here; later messages then meet the null tests.
        state = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Works only while the dialog is open, since the shell with the store and the site setting is
// reached through `state`.
void OpenWebPage(int page) {
  SaverShell& shell = *state->shell;
  OpenMakerWebPage(shell.store, shell.core.settings.app.WebSite, ToU16(shell.versionText), page);
}
