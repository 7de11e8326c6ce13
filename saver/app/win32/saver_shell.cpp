/*
 * Runs the program from start-up through the message loop to shut-down, and connects the renderer,
 * the colouring, the location queue and the slideshow. Start loads the settings, starts the worker
 * pools and builds the engine before the window, because WM_CREATE already uses the renderer.
 * During the run the methods pass renderer events and idle steps on to the colouring, which reads
 * the shared display state that SyncDisplay refreshes. ShutDown stores the settings first, then
 * stops the workers before it frees the planes and pictures they use.
 */
#include "app/win32/saver_shell.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "base/elapsed_time.h"
#include "base/shared_random.h"
#include "base/short_random.h"
#include "app/render_slice_policy.h"
#include "base/diagnostics_sink.h"
#include "app/texture_randomiser.h"
#include "persist/win32/gdiplus_image.h"
#include "app/win32/picture_export.h"
#include "app/win32/view_window.h"
#include "colour/blend_table.h"
#include "colour/colourizer.h"
#include "colour/palette_generation.h"
#include "colour/refinement_pass.h"
#include "persist/all_settings.h"
#include "persist/location_text.h"
#include "persist/render_scale.h"
#include "persist/settings_catalogue.h"
#include "persist/snapshot_name.h"
#include "search/search_shared.h"
#include "resources/resource_ids.h"

namespace {

constexpr wchar_t kWindowTitle[] = L"Kiv Mandelbrot from Brindlewick (beta)";
constexpr wchar_t kMonitorTitle[] = L"Kiv Mandelbrot Multimon";
constexpr int kHotKeyFirst = -2;
constexpr int kHotKeySecond = -1;

std::u16string ToU16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::wstring ToWide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

void ShowStringResource(HINSTANCE instance, UINT id) {
  wchar_t text[256] = {};
  LoadStringW(instance, id, text, 256);
  MessageBoxW(nullptr, text, nullptr, MB_ICONEXCLAMATION);
}

bool RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_KIVMANDELBROT));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

std::vector<std::wstring> CommandArguments() {
  std::vector<std::wstring> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return args;
  // Argument 0 is the program itself and is skipped.
  for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
  LocalFree(argv);
  return args;
}

int AffinityProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  // Counts the set bits of the process mask: 0x0F gives 4 processors. A failed query counts as
  // one.
  return std::popcount(static_cast<std::uint64_t>(process));
}

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM table) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    reinterpret_cast<MonitorTable*>(table)->Add({r.left, r.top, r.right, r.bottom});
  }
  // TRUE keeps the enumeration going, even past a monitor whose data could not be read.
  return TRUE;
}

// The Win32 message queue as the main loop's pump.
class Win32MessagePump final : public MessagePump {
 public:
  Outcome WaitAndDispatch() override {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT and -1 for an error. Both end the loop, the error with
    // exit code 0.
    if (got == 0 || got == -1) return Quit(got == 0 ? static_cast<int>(msg.wParam) : 0);
    Dispatch(msg);
    return Outcome::Dispatched;
  }
  Outcome PollAndDispatch() override {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return Outcome::Empty;
    // PeekMessageW returns WM_QUIT like an ordinary message, so it has to be recognised here or
    // the loop would go on.
    if (msg.message == WM_QUIT) return Quit(static_cast<int>(msg.wParam));
    Dispatch(msg);
    return Outcome::Dispatched;
  }
  int QuitCode() const override { return code_; }

 private:
  Outcome Quit(int code) {
    code_ = code;
    return Outcome::Quit;
  }
  static void Dispatch(const MSG& msg) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  int code_ = 0;
};

}  // namespace

SaverShell& TheShell() {
  static SaverShell shell;
  return shell;
}

int SaverShell::Run() {
  int exitCode = 0;
  // GDI+ is started before Start and shut down after ShutDown, so it outlasts the pictures and the
  // drawing.
  GdiplusSession gdiplus;
  // A false return skips both the loop and ShutDown, so Start has to clean up after itself once it
  // has built the engine.
  if (Start(exitCode)) {
    if (command.mode == RunMode::Configure) {
      // The dialog's result is not used: what it applied live is stored
      // either way.
      dialogRan = true;
      if (settingsUi != nullptr) settingsUi->Run(instance);
    } else {
      Win32MessagePump pump;
      exitCode = RunMainLoop(pump, *this);
      // After the loop the hot keys go; the queue stays for the hand-over of
      // the next location in the save, and goes in the shut-down.
      UnregisterHotKey(main, kHotKeyFirst);
      UnregisterHotKey(main, kHotKeySecond);
    }
    // Without the dialog a configuration run has nothing of its own to save.
    ShutDown(command.mode != RunMode::Configure || dialogRan);
  }
  gdiplus.Shutdown();
  UnregisterClassW(kMainClassName, instance);
  UnregisterClassW(kMonitorClassName, instance);
  if (settingsUi != nullptr) settingsUi->UnregisterClasses(instance);
  return exitCode;
}

// Returns false with exitCode set when the program should end at once. A configuration run leaves
// early with an engine but no main window.
bool SaverShell::Start(int& exitCode) {
  INITCOMMONCONTROLSEX controls{8, 0x29C};
  InitCommonControlsEx(&controls);
  TheSharedRandom().Seed(static_cast<std::int32_t>(GetTickCount()));
  ElapsedTime(1000.0);  // the time line starts before any other thread exists
  wchar_t version[32] = {};
  LoadStringW(instance, IDS_VERSION, version, 32);
  versionText = version;

  // A running copy is recognised by its window class, whatever its mode, and this one then ends
  // with code 1.
  if (FindWindowW(kMainClassName, nullptr) != nullptr) {
    exitCode = 1;
    return false;
  }
  if (!RegisterWindowClass(instance, kMainClassName, MainWindowProc) ||
      !RegisterWindowClass(instance, kMonitorClassName, MonitorWindowProc) ||
      (settingsUi != nullptr && !settingsUi->RegisterClasses(instance))) {
    ShowStringResource(instance, IDS_CLASS_REGISTRATION_FAILED);
    exitCode = -1;
    return false;
  }

  screenWidth = GetSystemMetrics(SM_CXSCREEN);
  screenHeight = GetSystemMetrics(SM_CYSCREEN);
  int w = std::max(screenWidth, 256);
  int h = std::max(screenHeight, 208);
  ShortRandom::Seed(GetTickCount());

  const std::vector<std::wstring> args = CommandArguments();
  command = ParseRunCommand(args);
  if (command.exitNow) {
    exitCode = command.exitCode;
    return false;
  }
  // The preview takes its size from the host's window; its own window becomes a child of it
  // further down.
  if (command.mode == RunMode::Embedded) {
    RECT parent{};
    GetWindowRect(reinterpret_cast<HWND>(command.parent), &parent);
    w = parent.right - parent.left;
    h = parent.bottom - parent.top;
    embedded = true;
  }
  referenceHeight = embedded ? kPreviewReferenceHeight : 1024.0;
  // With a reference height of 1024 this gives 1024 by 683, since 1024 * 0.66667 + 0.5 is cut to
  // 683.
  RenderSize provisional{static_cast<int>(referenceHeight + 0.5),
                         static_cast<int>(referenceHeight * 0.66667 + 0.5)};

  SettingsLoadSteps steps;
  // Handed to LoadAllSettings as a step, so it can adjust the zoom while the settings load. A
  // negative Zoom marks a location without a stored view and makes this a fresh start.
  steps.afterLocation = [&](Settings& s) {
    zoomDivisor = 1.0;
    // For the 1024 by 683 size the divisor is about 0.667. It is kept because ShutDown hands it to
    // StoreAllSettings.
    if (command.mode == RunMode::Configure) zoomDivisor = provisional.height / referenceHeight;
    if (s.location.Zoom >= 0) {
      if (command.mode == RunMode::Configure) s.location.Zoom *= zoomDivisor;
    } else {
      freshStart = true;
      // The width is rounded up to a multiple of 4 and the height to an even number: 1366 by 767
      // becomes 1368 by 768, before the strip is taken off.
      provisional = {(w + 3) / 4 * 4, (h + 1) / 2 * 2 - (marker == 1 ? kTopStrip : 0)};
      referenceHeight = embedded ? kPreviewReferenceHeight : kSaverReferenceHeight;
      s.location.Zoom = 2.3 * referenceHeight / provisional.height;
      if (command.mode == RunMode::Configure) s.location.Zoom *= 2.0 / 3.0;
    }
    TheSharedRandom().Reseed(0);
  };
  LoadAllSettings(store, settings, RunKindFor(command.mode), &steps);

  processors = AffinityProcessors();
  // One processor still gets 2 workers and 64 get 32; the settings dialog's preview is held to 8.
  workerCount = std::clamp(processors, 2, 32);
  if (command.mode == RunMode::Configure) workerCount = std::min(workerCount, 8);
  resolutionScale = RenderScale(settings.app.Resolution);

  // Colouring pool first, with half the workers; then the rendering pool.
  if (processors > 1) colourPool.SetCount(workerCount / 2);
  colourPool.Start();
  renderPool.Start();
  colourRunner = std::make_unique<WorkerPoolRunner>(colourPool);
  renderRunner = std::make_unique<WorkerPoolRunner>(renderPool);

  BuildBlendTable(display.blendTable, settings.colour.BlackBlending);
  governor.Configure(settings.app.CPU, settings.app.SlowdownAfter);
  governor.ResetGovernor();
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  // The table needs a first entry, because the main window takes its frame from rects[0].
  if (monitors.count == 0) monitors.Add({0, 0, screenWidth, screenHeight});
  queue = std::make_unique<LocationQueue>(store, TheSharedRandom(), SystemSleepClock(),
                                          PlatformDiagnostics());
  queuedLocations = std::make_unique<QueuedLocations>(*queue);
  locations = queuedLocations.get();

  if (command.mode == RunMode::Configure) {
    // The settings dialog's preview renders at full resolution.
    resolutionScale = 1.0;
    CreateEngine();
    CreateLocationSearch();
    return true;
  }

  // Replaces the value used while loading. It has to come before CreateEngine, which passes it to
  // the renderer.
  referenceHeight = embedded ? kPreviewReferenceHeight : kSaverReferenceHeight;
  CreateEngine();

  RECT frame;
  if (embedded) {
    frame = {0, 0, w, h};
  } else {
    const ScreenRect& first = monitors.rects[0];
    frame = {first.left, first.top, first.right, first.bottom};
  }
  const int frameW = frame.right - frame.left;
  const int frameH = frame.bottom - frame.top;
  if (freshStart) FrameFreshView(frameW, frameH);

  if (embedded) {
    main =
        CreateWindowExW(0, kMainClassName, kWindowTitle, WS_CHILD | WS_VISIBLE, 0, 0, frameW,
                        frameH, reinterpret_cast<HWND>(command.parent), nullptr, instance, nullptr);
  } else {
    main = CreateWindowExW(WS_EX_TOPMOST | WS_EX_ACCEPTFILES, kMainClassName, kWindowTitle,
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left, frame.top, frameW,
                           frameH, nullptr, nullptr, instance, nullptr);
  }
  if (main == nullptr) {
    ShowStringResource(instance, IDS_WINDOW_CREATION_FAILED);
    exitCode = 12;
    // The pools already run, so they are stopped here; nothing is stored.
    ShutDown(false);
    return false;
  }

  StartPicture();

  if (command.mode == RunMode::Saver) {
    // Posted, so the switch to full screen happens once the main loop runs, after the rest of the
    // start-up.
    PostMessageW(main, WM_COMMAND, IDM_FULL_SCREEN, 0);
    CreateMonitorWindows();
  } else {
    settings.app.SlideTime = 15000;
    settings.app.SlideTimeF = 3000;
  }
  // The 1 arrives as lParam in the slideshow's StartStop. By the time the loop delivers this,
  // CreateLocationSearch has put the real slideshow in place.
  PostMessageW(main, WM_COMMAND, IDM_SLIDESHOW, 1);
  CreateLocationSearch();
  engineRunning = true;
  RegisterHotKey(main, kHotKeyFirst, 0, VK_SNAPSHOT);
  RegisterHotKey(main, kHotKeySecond, 0, VK_SNAPSHOT);
  return true;
}

// Hands out pointers and references to members of the shell, so the engine must not outlive them.
// The planes are still empty here; OnCreate gives them their size.
void SaverShell::CreateEngine() {
  // The renderer and the colourizer work on the window's planes and
  // pictures; both exist before the window, which sizes them.
  renderer = std::make_unique<FrameRenderer>(settings.location, referenceHeight, settings.render,
                                             settings.texture, renderPool, *this, workerCount);
  renderer->SetPlanes(&planes);
  display.planes = &planes;
  display.palette = &settings.palette;
  display.colour = &settings.colour;
  display.render = &settings.render;
  display.texture = &settings.texture;
  display.colourPool = colourRunner.get();
  display.stripCount = processors;
  display.renderPool = renderRunner.get();
  display.renderJobs = workerCount;
  display.textPainter = &textPainter;
  display.host = this;
}

// Comes after the window in a normal run, so render holds the size OnCreate found. From here
// slideshow points at the real sequencer.
void SaverShell::CreateLocationSearch() {
  zoomFinder = std::make_unique<LocationFinder>();
  zoomFinder->SetSearchSize(render.width, render.height, static_cast<int>(referenceHeight));
  sequencer = std::make_unique<Slideshow>(settings, slideshowWindow, TheSharedRandom());
  slideshow = sequencer.get();
}

// Centres the view on (-0.6, 0) with 3 units across the shorter side at full resolution. For 1920
// by 1080, Zoom / referenceHeight is 3 / 1080 per pixel, so AValue is -0.6 - 960 * 3 / 1080, about
// -3.27, and BValue is -1.5, as long as ClampZoom leaves the zoom alone.
void SaverShell::FrameFreshView(int frameW, int frameH) {
  const double zoom = 3.0 / resolutionScale * referenceHeight / std::min(frameW, frameH);
  settings.location.Zoom = ClampZoom(zoom);
  settings.location.AValue = -0.6 - (frameW / 2) * settings.location.Zoom / referenceHeight;
  settings.location.BValue = -(frameH / 2) * settings.location.Zoom / referenceHeight;
}

void SaverShell::StartPicture() {
  NewPalette(settings.palette, TheSharedRandom(), settings.colour, settings.location.Function,
             static_cast<std::uint32_t>(NowMs()), false, 0);
  RandomiseTexture(false, {settings.location.Function, settings.render.IterationRange},
                   TheSharedRandom(), settings.texture, settings.colour.Enhance);
  // The frame starts once the texture it is shaded with is drawn.
  renderer->StartFrame();
}

void SaverShell::CreateMonitorWindows() {
  // Monitor 0 belongs to the main window. A window that cannot be created leaves its slot null,
  // which RefinedPictureShown checks.
  for (int i = 1; i < monitors.count; ++i) {
    const ScreenRect& r = monitors.rects[static_cast<std::size_t>(i)];
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST, kMonitorClassName, kMonitorTitle, WS_VISIBLE, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, main, nullptr, instance, nullptr);
    if (window == nullptr) continue;
    monitorWindows[static_cast<std::size_t>(i)] = window;
    GoFullScreen(window);
    ShowWindow(window, SW_SHOWMAXIMIZED);
  }
}

// Order matters: searches are told to end and the finder is stopped before the settings are
// stored, while the queue lives on because it supplies the next run's location.
void SaverShell::ShutDown(bool saveSettings) {
  engineRunning = false;
  SetSearchClosing(true);
  slideshow->FinishZoomAnimation();
  if (zoomFinder != nullptr) zoomFinder->StopFinder();
  if (saveSettings) {
    const RunKind kind = embedded ? RunKind::Preview : RunKindFor(command.mode);
    StoreAllSettings(store, settings, kind, dialogRan, zoomDivisor,
                     command.mode == RunMode::Configure ? nullptr : locations);
  }
  // The queue's finder ends before the pools; the pools stop before the
  // planes and pictures they work on are freed.
  locations = &storedView;
  queuedLocations.reset();
  queue.reset();
  zoomFinder.reset();
  colourPool.StopAll();
  renderPool.StopAll();
  display.colourPool = nullptr;
  display.renderPool = nullptr;
  renderer.reset();
  display.frameImage.Free();
  display.cachedImage.Free();
  display.refinedImage.Free();
  planes.Resize(0, 0);
  Sleep(100);
  undo = UndoHistory{};
}

// --- RenderHost and ColourHost ------------------------------------------

void SaverShell::SyncDisplay() {
  display.limit = settings.location.Limit;
  display.slideshowState = slideshow->Running() ? 1 : 0;
  display.zoomTransition = slideshow->ZoomAnimationRunning();
  display.userInteracting = TheView().Interacting();
}

bool SaverShell::DragInProgress() { return TheView().gesture != kGestureNone; }
bool SaverShell::PanDragInProgress() { return TheView().gesture == kGesturePan; }

void SaverShell::ProgressiveColouringRestarts() {
  // A new frame: the monitor windows wait for it to complete.
  pictureCompleted = false;
  RestartProgressiveColouring(display);
}
void SaverShell::RefinementComplete() { NoticeRefinementComplete(display); }

// While the animated zoom shows its frames the picture belongs to them; the
// new frame is coloured once the animation ends.
void SaverShell::ColourProgressive() {
  if (slideshow->ZoomAnimationRunning()) return;
  SyncDisplay();
  ColourProgressivePicture(display);
  // The colouring has just computed rangeLow, so it is published after the call, not before.
  PublishRangeLow(display.rangeLow);
}

void SaverShell::ColourFinal(bool smoothing) {
  if (slideshow->ZoomAnimationRunning()) return;
  SyncDisplay();
  ColourFinalPicture(display, smoothing);
  PublishRangeLow(display.rangeLow);
}

// Runs during a zoom animation too, unlike the two methods above, which leave the picture alone
// then.
void SaverShell::ColourAnimationFrame(const ColourRequest& request) {
  SyncDisplay();
  ColourFrame(display, display.frameImage, request, true);
}

void SaverShell::StartNewFrame() {
  if (renderer == nullptr) return;
  renderer->StartFrame();
  // The new frame is computed during a zoom animation as well, but no refresh is armed, so the
  // animation keeps the screen.
  if (slideshow->ZoomAnimationRunning()) return;
  refresh.phase = kRefreshArmed;
  StartRefreshTimer(20);
}

void SaverShell::NextImage(LPARAM lParam) {
  if (sequencer != nullptr) sequencer->NextImage(static_cast<int>(lParam));
}

void SaverShell::RepaintNow() {
  if (main == nullptr) return;
  // UpdateWindow sends WM_PAINT at once instead of waiting for the queue to empty, so the picture
  // is on the screen when this returns.
  InvalidateRect(main, nullptr, FALSE);
  UpdateWindow(main);
}

void SaverShell::StartRefreshTimer(int periodMs) {
  // A second call while the timer runs keeps the first period. A failed SetTimer leaves the flag
  // false, so a later call can try again.
  if (refreshTimer || main == nullptr) return;
  refreshTimer = SetTimer(main, kRefreshTimer, static_cast<UINT>(periodMs), nullptr) != 0;
}

void SaverShell::KillRefreshTimer() {
  if (main != nullptr) KillTimer(main, kRefreshTimer);
  refreshTimer = false;
}

// The monitor windows read both flags: completed lets them copy, and not yet shown selects the
// delay for a new picture.
void SaverShell::PictureUpdated() {
  pictureCompleted = true;
  pictureShown = false;
}

void SaverShell::RefinedPictureShown() {
  RepaintNow();
  for (HWND w : monitorWindows) {
    // Setting a timer with an identifier in use replaces it, so the windows draw the refined
    // picture after a second instead of at the end of their longer delay.
    if (w != nullptr) SetTimer(w, kRefreshTimer, 1000, nullptr);
  }
}

// --- IdleHost --------------------------------------------------------------

void SaverShell::RenderTick(int sliceMs) {
  // Skipped while there is no renderer or no memory for the planes, so a window without a picture
  // does not try to render.
  if (renderer != nullptr && !planes.Empty())
    renderer->RenderTick(
        ChooseRenderSlice({sliceMs, SlideshowRunning(), DragInProgress(), PanDragInProgress()}));
}

bool SaverShell::RefinementStep() {
  SyncDisplay();
  return RefineTick(display, NowMs());
}

bool SaverShell::PaletteFadeWaiting() {
  return FadeWaiting(settings.palette, TheView().animation.animating);
}

void SaverShell::RecolourAndPaint() {
  Recolour();
  RepaintNow();
}

std::int64_t SaverShell::NowMs() { return ElapsedTime(1000.0); }

void SaverShell::QueueTick() {
  if (queue != nullptr) {
    // The conditions are handed over before the tick, so the refill below works with the present
    // function, limit and load. Until the sequencer exists the search grid is 10.
    QueueConditions c;
    c.function = settings.location.Function;
    c.limit = settings.location.Limit;
    c.iterationRange = settings.render.IterationRange;
    c.searchGrid = sequencer != nullptr ? sequencer->searchGrid() : 10;
    c.systemLoad = governor.SmoothedLoad();
    c.gestureActive = display.userInteracting;
    queue->SetConditions(c);
  }
  locations->QueueTick();
}

void SaverShell::Recolour() {
  SyncDisplay();
  ColourFrame(display, display.frameImage, ColourRequest{});
}

// --- Picture export ----------------------------------------------------------

void SaverShell::Screenshot() {
  // The folder: the stored AutoSaveDir, or the pictures folder's own
  // subfolder, which is then stored.
  std::optional<std::u16string> stored;
  const std::u16string dir = ReadRegString(store, kOptionsKey, u"AutoSaveDir", 254, u"");
  if (!dir.empty()) stored = dir;
  std::optional<std::u16string> pictures;
  const std::wstring known = KnownFolder(CSIDL_MYPICTURES);
  if (!known.empty()) pictures = ToU16(known);
  const AutoSaveFolder folder = ChooseAutoSaveFolder(stored, pictures, ToU16(CurrentDirectory()));
  if (folder.store) WriteRegString(store, kOptionsKey, u"AutoSaveDir", folder.path);
  CreateFolderPath(ToWide(folder.path));

  // All rows again on the fine path, without the screen text, and no other
  // colouring until the files are written.
  ++display.fineColouring;
  SyncDisplay();
  {
    // The inner block releases the lock before WriteJpegFile and CopyImageToClipboard, which lock
    // the same mutex and would otherwise block.
    std::lock_guard<std::mutex> hold(display.frameImage.lock);
    ColourPictureForSaving(display);
  }
  // Set after the saving colours are in place and lifted once the file and clipboard copies are
  // made, so both hold the same picture.
  display.colouringSuspended = true;
  saving = true;

  const std::u16string prefix =
      ReadRegString(store, kOptionsKey, u"AutoSavePrefix", 254, kDefaultSnapshotPrefix);
  const int next = static_cast<int>(ReadRegDword(store, kOptionsKey, u"NextIndex", 1));
  // The callback tells ChooseSnapshot whether a path is taken, by asking for the file's
  // attributes.
  const SnapshotChoice choice =
      ChooseSnapshot(folder.path, prefix, next, [](const std::u16string& path) {
        return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
      });
  // Stored before the file is written, so the index moves on even if the write fails.
  WriteRegDword(store, kOptionsKey, u"NextIndex", static_cast<std::uint32_t>(choice.nextIndex));

  // The message comes first: it is drawn by the next colourings.
  SetScreenText(display.screenText, u"Saved image to " + choice.jpegPath);
  const std::wstring jpeg = ToWide(choice.jpegPath);
  WriteJpegFile(display.frameImage, jpeg);
  const std::filesystem::path kiv = LocationFileFor(std::filesystem::path(jpeg));
  WriteLocationText(settings, &kiv, nullptr);

  CopyImageToClipboard(main, display.frameImage);
  display.colouringSuspended = false;
  saving = false;
  --display.fineColouring;
}
