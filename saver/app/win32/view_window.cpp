// The interactive view's window side: the shell as its host, and the
// messages it takes from the main window procedure.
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

// The enum value is itself the Win32 timer id, so it must equal the SaverShell constant that
// ViewMessage compares with wParam when WM_TIMER arrives.
UINT_PTR TimerId(ViewTimer timer) { return static_cast<UINT_PTR>(timer); }

// Turns the view's requests into work on the shell, keeping only a reference to it, so the shell
// has to outlive this object. Where a method shares its name with a free function or Win32 call,
// the leading :: is needed, because the unqualified name would find the member.
class ShellViewHost final : public InteractiveHost {
 public:
  explicit ShellViewHost(SaverShell& shell) : shell_(shell) {}

  void ResetColouring() override { ResetColouringState(shell_.display); }
  bool Embedded() override { return shell_.embedded; }
  bool DialogRun() override { return shell_.command.mode == RunMode::Configure; }
  ViewGeometry Geometry() override {
    ViewGeometry g;
    g.renderWidth = shell_.render.width;
    g.renderHeight = shell_.render.height;
    g.offset = shell_.offset;
    RECT client{};
    GetClientRect(shell_.main, &client);
    g.barWidth = client.right - client.left;
    g.referenceHeight = shell_.referenceHeight;
    g.resolutionScale = shell_.resolutionScale;
    return g;
  }
  std::int64_t NowMs() override { return shell_.NowMs(); }
  void SetTimer(ViewTimer timer, int periodMs) override {
    // The refresh timer belongs to the shell, so it is killed and started through the shell's own
    // calls. Other timers are set on the main window with no callback and come back as WM_TIMER
    // messages.
    if (timer == ViewTimer::kRefresh) {
      shell_.KillRefreshTimer();
      shell_.StartRefreshTimer(periodMs);
      return;
    }
    ::SetTimer(shell_.main, TimerId(timer), static_cast<UINT>(periodMs), nullptr);
  }
  void KillTimer(ViewTimer timer) override {
    if (timer == ViewTimer::kRefresh) {
      shell_.KillRefreshTimer();
      return;
    }
    ::KillTimer(shell_.main, TimerId(timer));
  }
  void StartRefreshTimer(int periodMs) override { shell_.StartRefreshTimer(periodMs); }
  void PostCommand(int id, std::intptr_t lParam) override {
    // Posting returns before the command runs; it comes back later as WM_COMMAND. ViewMessage
    // keeps only the low word of the id, so an id must fit in 16 bits.
    PostMessageW(shell_.main, WM_COMMAND, static_cast<WPARAM>(id), static_cast<LPARAM>(lParam));
  }
  void Repaint() override { shell_.RepaintNow(); }
  bool AskOkCancel(std::u16string_view text, std::u16string_view caption) override {
    // A string_view need not end in a null, which MessageBoxW requires, so both texts are copied.
    // Copying unit by unit is enough because wchar_t is 16 bits on Windows.
    const std::wstring t(text.begin(), text.end());
    const std::wstring c(caption.begin(), caption.end());
    return MessageBoxW(shell_.main, t.c_str(), c.c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
  }
  void SetCursor(ViewCursor cursor) override {
    const LPCWSTR shape = cursor == ViewCursor::kSizeWestEast ? IDC_SIZEWE : IDC_ARROW;
    ::SetCursor(LoadCursorW(nullptr, shape));
  }
  void CaptureMouse(bool capture) override {
    if (capture) {
      SetCapture(shell_.main);
    } else {
      ReleaseCapture();
    }
  }
  void Debug(const char* line) override { PlatformDiagnostics().DebugLine(line); }

  void SetRefreshArmed(bool armed) override {
    shell_.refresh.phase = armed ? kRefreshArmed : kRefreshOff;
  }
  void EnablePainting() override { shell_.paintingEnabled = true; }
  bool PlanesExist() override { return !shell_.planes.Empty(); }
  bool FrameComplete() override { return shell_.FrameComplete(); }
  void ResetFrame() override {
    if (!shell_.renderer) return;
    shell_.renderer->ResetFrame();
    shell_.renderer->SetFrameActive(true);
  }
  void ClearPlanes() override {
    if (!shell_.planes.Empty()) shell_.planes.Resize(shell_.planes.width, shell_.planes.height);
  }
  void RestartRenderIn(int ms) override {
    if (!shell_.renderer) return;
    shell_.renderer->SetRestartAt(shell_.NowMs() + ms);
    // The main loop only ticks an active frame; the restart happens in a tick.
    shell_.renderer->SetFrameActive(true);
  }
  // Render slices run inside calls from this thread and block it until they
  // end, so no slice can be running when a message is handled.
  void WaitRenderIdle() override {}
  void PanView(int dx, int dy) override {
    if (shell_.renderer) shell_.renderer->PanView(dx, dy, true);
  }
  void ZoomPlanes(float x0, float y0, float x1, float y1, bool zoomIn) override {
    ::ZoomPlanes(shell_.planes, x0, y0, x1, y1, zoomIn, shell_.engineRunning);
  }
  void RotatePlanes(double angle) override {
    if (!shell_.planes.Empty()) ::RotatePlanes(shell_.planes, angle);
  }
  void HoldPicture() override { CacheImage(shell_.display, true, nullptr); }
  void DissolveFromPicture() override {
    CacheImage(shell_.display, false, &shell_.display.frameImage);
  }
  void EndDissolve() override { shell_.display.dissolveOn = false; }
  void PreviewTransform(double angle, double scale, double cx, double cy) override {
    ColourRequest request;
    request.angle = angle;
    request.scale = scale;
    // The centre is passed on only when scaling. At scale 1.0 a pure turn leaves zoomX and zoomY
    // at the request's defaults and ignores cx and cy; at 1.25 both are used.
    if (scale != 1.0) {
      request.zoomX = cx;
      request.zoomY = cy;
    }
    Colour(request);
  }
  void Recolour(bool newRange) override {
    ColourRequest request;
    request.recompute = newRange;
    Colour(request);
  }
  void RedrawWithOverlays() override { Colour(ColourRequest{}); }
  void ResetRefinement() override { shell_.display.refine = RefineState{}; }
  void SetFineColouring(bool fine) override { shell_.display.fineColouring = fine ? 1 : 0; }
  // Without a renderer the current Limit comes back unchanged, and lowest, range and zoom are
  // ignored.
  int ChooseLimit(int lowest, int range, double zoom) override {
    return shell_.renderer ? shell_.renderer->ChooseLimit(lowest, range, zoom)
                           : shell_.settings.location.Limit;
  }
  bool PickJuliaConstant(double pct, double aspect) override {
    if (!shell_.renderer) return false;
    FractalLocation& l = shell_.settings.location;
    // Scales Zoom from the reference height to the rendered height: Zoom 2 at 600 rows against a
    // reference of 1200 gives 1.
    const double h = l.Zoom * shell_.render.height / shell_.referenceHeight;
    return ::PickJuliaConstant(shell_.renderer->Evaluator(), l.AValue, l.BValue, l.Rotate, h, pct,
                               aspect, l.Limit, l.Function, l.xJulia, l.yJulia, TheSharedRandom());
  }
  void SyncEvaluator() override {
    if (shell_.renderer) shell_.renderer->SyncEvaluator();
  }
  bool SlideshowRunning() override { return shell_.slideshow->Running(); }
  bool ZoomAnimationRunning() override { return shell_.slideshow->ZoomAnimationRunning(); }
  void FinishZoomAnimation() override { shell_.slideshow->FinishZoomAnimation(); }
  void Slideshow(SlideshowNote note) override {
    ::Slideshow* show = shell_.sequencer.get();
    if (show == nullptr) return;  // before start-up or after shut-down
    switch (note) {
      case SlideshowNote::kRestartShowingTime:
        show->RestartShowingTime();
        break;
      case SlideshowNote::kZoomCountReset:
        show->ResetZoomCount();
        break;
      case SlideshowNote::kTogglePause:
        show->PauseSlideshow(-1);
        break;
      case SlideshowNote::kKeyStep:
        // A key step ends the pause as well as setting the key search grid; kSearchGridForKey sets
        // the grid and does not clear a pause.
        show->ClearPaused();
        show->SetSearchGrid(::Slideshow::kKeySearchGrid);
        break;
      case SlideshowNote::kSearchGridForKey:
        show->SetSearchGrid(::Slideshow::kKeySearchGrid);
        break;
      case SlideshowNote::kLocationWanted:
        show->ClearNoLocation();
        break;
    }
  }
  void ResetGovernor() override { shell_.governor.ResetGovernor(); }

 private:
  // Preview, recolour and overlay redraws all end here. The display is synced with the shell
  // before ColourFrame uses it, and frameImage takes the result; with empty planes neither step
  // runs.
  void Colour(const ColourRequest& request) {
    if (shell_.planes.Empty()) return;
    shell_.SyncDisplay();
    ColourFrame(shell_.display, shell_.display.frameImage, request);
  }

  SaverShell& shell_;
};

// Members are built in declaration order, so host must stay above view, whose constructor takes
// it. Destruction runs the other way, and the view goes before its host.
struct ViewParts {
  ViewParts()
      : host(TheShell()), view(TheShell().settings, TheShell().undo, TheSharedRandom(), host) {}
  ShellViewHost host;
  InteractiveView view;
};

// The default stands for the middle button, so callers must pass only button messages; an
// unrelated message would also come back as kMiddle.
MouseButton ButtonOf(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return MouseButton::kLeft;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return MouseButton::kRight;
    default:
      return MouseButton::kMiddle;
  }
}

std::vector<std::u16string> DroppedNames(HDROP drop) {
  std::vector<std::u16string> names;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The extra element holds the terminating null, leaving room for 260 characters. Zero filling
    // makes a failed query give an empty name.
    wchar_t name[MAX_PATH + 1] = {};
    // Names are taken up to the buffer; the view cuts them at 260 characters.
    DragQueryFileW(drop, i, name, MAX_PATH + 1);
    const std::wstring wide(name);
    names.emplace_back(wide.begin(), wide.end());
  }
  return names;
}

// Runs on WM_INITMENU, so the marks are brought up to date just before the menu shows. The flags
// carry no MF_BYPOSITION, so items are found by command id, in submenus too.
void InitMenu(SaverShell& shell, HMENU menu) {
  const ViewMenuState state = TheView().MenuState();
  CheckMenuItem(menu, IDM_FULL_SCREEN, shell.fullScreenCheck ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(menu, IDM_SLIDESHOW, state.slideshowOn ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(menu, IDM_ANIMATE_PALETTE, state.animating ? MF_CHECKED : MF_UNCHECKED);
  EnableMenuItem(menu, IDM_UNDO, state.canUndo ? MF_ENABLED : MF_GRAYED);
}

}  // namespace

InteractiveView& TheView() {
  static ViewParts parts;
  return parts.view;
}

bool ViewMessage(SaverShell& shell, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                 LRESULT& result) {
  if (window != shell.main) return false;
  InteractiveView& view = TheView();
  // Handled messages answer 0. The value is written even when false is returned below, so a caller
  // must go by the return value to learn whether the message was handled.
  result = 0;
  switch (message) {
    case WM_CHAR:
      return view.Character(static_cast<char16_t>(wParam));
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Coordinates are sign-extended because a captured mouse can be left of or above the client
      // area: x = -5 arrives as 0xFFFB, which LOWORD would read as 65531.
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
      // The names are copied out first, since DragFinish frees the memory behind the drop handle.
      view.DropFiles(DroppedNames(drop));
      DragFinish(drop);
      return true;
    }
    case WM_COMMAND:
      // The high word is dropped because it only tells a menu choice from an accelerator; both run
      // the same command.
      return view.Command(LOWORD(wParam), static_cast<std::intptr_t>(lParam));
    case WM_TIMER:
      if (wParam == SaverShell::kInteractionTimer) {
        view.InteractionTimer();
        return true;
      }
      if (wParam == SaverShell::kColourAnimationTimer) {
        view.ColourAnimationTimer();
        return true;
      }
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
  const std::vector<std::uint32_t> colours = PaletteStripColours(shell.settings.palette, width);
  if (colours.empty()) return;
  const int rows = kPaletteStripRows;
  // At 32 bits a pixel each row is already a multiple of four bytes, as a DIB needs, so rows
  // follow one another without padding.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * rows);
  // A marker of 0 or less draws nothing. Otherwise its column changes colour every two rows: rows
  // 0 and 1 are white, 2 and 3 black, 4 and 5 white again.
  const int marker = SplitMarkerPixel(shell.settings.palette, shell.render.width);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t c = SwapRedBlue(colours[static_cast<std::size_t>(x)]);
      // The split marker: a black and white dashed column.
      if (marker > 0 && x == marker) c = (y / 2) % 2 ? 0x000000u : 0xFFFFFFu;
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

void PaintViewOverlays(SaverShell& shell, HDC dc) {
  const InteractiveView& view = TheView();
  if (view.stripShown) PaintPaletteStrip(shell, dc);
  const std::vector<HistogramLine> lines = HistogramLines(
      view.histogram, shell.settings.location.Limit, shell.render.width, shell.render.height);
  if (lines.empty()) return;
  // Picture pixels to client pixels, as the picture is placed.
  const int dx = -shell.offset.x;
  // With offset.x 100, offset.top 20 and offset.y 50, picture point (150, 80) lands at client
  // point (50, 50).
  const int dy = shell.offset.top - shell.offset.y;
  // DC_PEN takes its colour from the device context, so one stock pen serves all the lines and
  // none has to be created or deleted.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DC_PEN));
  for (const HistogramLine& line : lines) {
    SetDCPenColor(dc, static_cast<COLORREF>(line.rgb));  // red in the low byte, as COLORREF
    MoveToEx(dc, line.x + dx, line.y0 + dy, nullptr);
    // LineTo leaves out its end point: from y0 = 100 to y1 = 90 the rows 100 to 91 are drawn, and
    // equal ends draw nothing.
    LineTo(dc, line.x + dx, line.y1 + dy);
  }
  SelectObject(dc, old);
}
