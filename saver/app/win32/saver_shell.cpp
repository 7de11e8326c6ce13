/*
 * Runs the saver from start-up to exit and carries out the window work the core asks for. Run
 * calls Start, which readies random numbers, classes, command, settings, engine and window in that
 * order, then hands over to the settings dialog or the message loop, and finally to ShutDown,
 * which stores the settings. The windows receive the shell as their creation parameter, so their
 * procedures can find it again. Much of the rest is called by the core: most of it tolerates a
 * missing main window, and timer and capture calls made on another thread are posted to the
 * window's own. The last part picks the snapshot folder, claims file names and writes pictures.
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

// Copies unit by unit: wchar_t is 16 bits on Windows, so surrogate pairs pass through unchanged.
std::u16string ToU16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::wstring ToWide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

// Has no owner window, since it reports failures from before a main window exists. The zeroed
// buffer turns a failed load into an empty message instead of garbage.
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

// Starts at 1 because argument 0 is the program itself. The strings are copied before LocalFree,
// which releases the whole array as one block.
std::vector<std::wstring> CommandArguments() {
  std::vector<std::wstring> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return args;
  for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
  LocalFree(argv);
  return args;
}

// Counts the set bits of the process mask, so a process limited to mask 0x0F on a larger machine
// gives 4. A failed query counts as one processor.
int AffinityProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  return std::popcount(static_cast<std::uint64_t>(process));
}

// Called once per monitor, with the table's address passed through the LPARAM. A monitor that
// cannot be described is skipped, and TRUE keeps the enumeration going.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM table) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    reinterpret_cast<MonitorTable*>(table)->Add({r.left, r.top, r.right, r.bottom});
  }
  return TRUE;
}

// The Win32 message queue as the main loop's pump.
class Win32MessagePump final : public MessagePump {
 public:
  Outcome WaitAndDispatch() override {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, when msg holds nothing usable. Both end
    // the loop, the error with code 0.
    if (got == 0 || got == -1) return Quit(got == 0 ? static_cast<int>(msg.wParam) : 0);
    Dispatch(msg);
    return Outcome::Dispatched;
  }
  Outcome PollAndDispatch() override {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return Outcome::Empty;
    // PeekMessageW returns WM_QUIT like any other message, so it must be caught before dispatching
    // or the loop would never learn of it.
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

// Null until KeepShell has run. Windows sends a top-level window WM_GETMINMAXINFO before
// WM_NCCREATE, so a procedure must be ready for null.
SaverShell* ShellOf(HWND window) {
  return reinterpret_cast<SaverShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The creation parameter is the "this" that Start and CreateMonitorWindows pass to
// CreateWindowExW.
void KeepShell(HWND window, LPARAM createStruct) {
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(createStruct);
  SetWindowLongPtrW(
      window, GWLP_USERDATA,
      reinterpret_cast<LONG_PTR>(create != nullptr ? create->lpCreateParams : nullptr));
}

// ShutDown is called here only after a successful Start; a Start that fails once the engine is
// running shuts it down itself. GDI+ is closed after ShutDown, and the classes go last, as a class
// with open windows cannot be unregistered.
int SaverShell::Run() {
  int exitCode = 0;
  GdiplusSession gdiplus;
  if (Start(exitCode)) {
    if (command.mode == RunMode::Configure) {
      // The dialog's result is not used: what it applied live is stored
      // either way.
      dialogRan = true;
      if (settingsUi != nullptr) settingsUi->Run(instance, *this);
    } else {
      Win32MessagePump pump;
      exitCode = RunMainLoop(pump, core);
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

// True means the caller must run the chosen mode and then call ShutDown. False means exit at once
// with exitCode: 1 if a main window already exists, -1 if a class cannot be registered, 12 if the
// main window cannot be created, or the code the command line asked for.
bool SaverShell::Start(int& exitCode) {
  INITCOMMONCONTROLSEX controls{8, 0x29C};
  InitCommonControlsEx(&controls);
  TheSharedRandom().Seed(static_cast<std::int32_t>(GetTickCount()));
  ElapsedTime(1000.0);  // the time line starts before any other thread exists
  wchar_t version[32] = {};
  LoadStringW(instance, IDS_VERSION, version, 32);
  versionText = version;

  // Searches top-level windows only, so a preview, which is a child of its host's window, does not
  // count as a running copy. It comes before the command line is parsed and so applies to each
  // mode.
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
  if (command.mode == RunMode::Embedded) {
    RECT parent{};
    GetWindowRect(reinterpret_cast<HWND>(command.parent), &parent);
    w = parent.right - parent.left;
    h = parent.bottom - parent.top;
    embedded = true;
  }
  Settings& settings = core.settings;
  double referenceHeight = embedded ? kPreviewReferenceHeight : 1024.0;
  // With a reference height of 1024 this is 1024 by 683, as 1024 * 0.66667 + 0.5 is cut to 683.
  RenderSize provisional{static_cast<int>(referenceHeight + 0.5),
                         static_cast<int>(referenceHeight * 0.66667 + 0.5)};

  SettingsLoadSteps steps;
  // Works on locals by reference, so it may only be called while Start is running. What it sets,
  // freshStart and referenceHeight, is read after LoadAllSettings returns.
  steps.afterLocation = [&](Settings& s) {
    zoomDivisor = 1.0;
    // About 0.667 (683 / 1024) in a configuration run. The loaded zoom is multiplied by it, and
    // ShutDown passes the same factor to StoreAllSettings.
    if (command.mode == RunMode::Configure) zoomDivisor = provisional.height / referenceHeight;
    if (s.location.Zoom >= 0) {
      if (command.mode == RunMode::Configure) s.location.Zoom *= zoomDivisor;
    } else {
      // A negative zoom means there is no location to resume, so a starting view is worked out
      // from the real window size.
      freshStart = true;
      // Rounds the width up to a multiple of 4 and the height up to an even number: 1366 by 769
      // becomes 1368 by 770, less the top strip while marker is 1.
      provisional = {(w + 3) / 4 * 4, (h + 1) / 2 * 2 - (marker == 1 ? kTopStrip : 0)};
      referenceHeight = embedded ? kPreviewReferenceHeight : kSaverReferenceHeight;
      // A picture exactly as high as the reference gets zoom 2.3; one half as high gets 4.6.
      s.location.Zoom = 2.3 * referenceHeight / provisional.height;
      if (command.mode == RunMode::Configure) s.location.Zoom *= 2.0 / 3.0;
    }
    TheSharedRandom().Reseed(0);
  };
  LoadAllSettings(store, settings, RunKindFor(command.mode), &steps);

  const int processors = AffinityProcessors();
  // One processor still gives 2 workers and 64 give 32; a configuration run stops at 8. The engine
  // is also told the unclamped processor count.
  int workerCount = std::clamp(processors, 2, 32);
  if (command.mode == RunMode::Configure) workerCount = std::min(workerCount, 8);
  // The settings dialog's preview renders at full resolution.
  core.resolutionScale =
      command.mode == RunMode::Configure ? 1.0 : RenderScale(settings.app.Resolution);
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  // Guarantees at least one entry, which the window placement below relies on when it reads
  // rects[0].
  if (monitors.count == 0) monitors.Add({0, 0, screenWidth, screenHeight});

  CoreRole role;
  role.embedded = embedded;
  role.configureRun = command.mode == RunMode::Configure;
  role.slideshowAsPreview = embedded;
  role.fastCycling = embedded;
  // This branch returns without creating a main window, posting commands or registering hot keys.
  // Only the role is marked embedded; the shell's own flag stays false.
  if (command.mode == RunMode::Configure) {
    // The dialog's preview is an embedded view; its window sets the
    // reference height again when it is created.
    core.referenceHeight = referenceHeight;
    role.embedded = true;
    role.slideshowAsPreview = true;
    core.StartEngine(role, processors, workerCount);
    core.StartSlideshow();
    return true;
  }

  core.referenceHeight = embedded ? kPreviewReferenceHeight : kSaverReferenceHeight;
  core.StartEngine(role, processors, workerCount);

  RECT frame;
  if (embedded) {
    frame = {0, 0, w, h};
  } else {
    const ScreenRect& first = monitors.rects[0];
    frame = {first.left, first.top, first.right, first.bottom};
  }
  const int frameW = frame.right - frame.left;
  const int frameH = frame.bottom - frame.top;
  // Only a fresh start is framed to the window; a loaded location keeps its own view.
  if (freshStart) {
    const RenderSize picture =
        RenderSizeFor(frameW, frameH, marker == 1 && !embedded, core.resolutionScale);
    core.FrameFreshView(picture.width, picture.height);
  }

  if (embedded) {
    main = CreateWindowExW(0, kMainClassName, kWindowTitle, WS_CHILD | WS_VISIBLE, 0, 0, frameW,
                           frameH, reinterpret_cast<HWND>(command.parent), nullptr, instance, this);
  } else {
    main = CreateWindowExW(WS_EX_TOPMOST | WS_EX_ACCEPTFILES, kMainClassName, kWindowTitle,
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left, frame.top, frameW,
                           frameH, nullptr, nullptr, instance, this);
  }
  // The engine is already running here, and Run will not call ShutDown after a false return, so it
  // is stopped now without storing anything.
  if (main == nullptr) {
    ShowStringResource(instance, IDS_WINDOW_CREATION_FAILED);
    exitCode = 12;
    ShutDown(false);
    return false;
  }

  core.StartPicture();

  if (command.mode == RunMode::Saver) {
    // Posted, not called, so it is handled once the message loop runs, and ahead of the slideshow
    // command posted below.
    PostMessageW(main, WM_COMMAND, IDM_FULL_SCREEN, 0);
    CreateMonitorWindows();
  } else {
    // Replaces the slide times just loaded, so it has to stay after LoadAllSettings.
    settings.app.SlideTime = 15000;
    settings.app.SlideTimeF = 3000;
  }
  PostMessageW(main, WM_COMMAND, IDM_SLIDESHOW, 1);
  core.StartSlideshow();
  core.engineRunning = true;
  RegisterHotKey(main, kHotKeyFirst, 0, VK_SNAPSHOT);
  RegisterHotKey(main, kHotKeySecond, 0, VK_SNAPSHOT);
  return true;
}

// Starts at 1 because monitor 0 belongs to the main window. Each window sits in the slot of its
// monitor's index, where SetMonitorTimer looks it up. The main window owns them, so destroying it
// destroys them too.
void SaverShell::CreateMonitorWindows() {
  for (int i = 1; i < monitors.count; ++i) {
    const ScreenRect& r = monitors.rects[static_cast<std::size_t>(i)];
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST, kMonitorClassName, kMonitorTitle, WS_VISIBLE, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, main, nullptr, instance, this);
    // The slot stays null, which SetMonitorTimer skips; the count given to the core below still
    // includes this monitor.
    if (window == nullptr) continue;
    monitorWindows[static_cast<std::size_t>(i)] = window;
    GoFullScreen(window);
    ShowWindow(window, SW_SHOWMAXIMIZED);
  }
  core.MonitorWindowsOpened(monitors.count);
}

// The core decides when the storing step runs, and the step uses this call's locals, so it must
// finish before core.ShutDown returns. A configuration run passes no locations.
void SaverShell::ShutDown(bool saveSettings) {
  core.ShutDown([&] {
    if (!saveSettings) return;
    const RunKind kind = embedded ? RunKind::Preview : RunKindFor(command.mode);
    StoreAllSettings(store, core.settings, kind, dialogRan, zoomDivisor,
                     command.mode == RunMode::Configure ? nullptr : core.locations);
  });
  Sleep(100);
}

void SaverShell::NextImage(LPARAM lParam) {
  if (core.sequencer != nullptr) core.sequencer->NextImage(static_cast<int>(lParam));
}

// --- SaverWindow ---------------------------------------------------------------

bool SaverShell::OnWindowThread() const {
  // Also false when there is no window, which SetCursor relies on instead of testing main itself.
  return main != nullptr && GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId();
}

// Setting an id that is already running replaces its period. The "::" is needed because this
// method hides the Win32 function of the same name.
void SaverShell::SetTimer(int id, int periodMs) {
  if (main == nullptr) return;
  // Timers belong to the window's thread; the settings dialog's preview
  // thread hands its calls over.
  if (!OnWindowThread()) {
    PostMessageW(main, kTimerFromOtherThread, static_cast<WPARAM>(id), periodMs);
    return;
  }
  ::SetTimer(main, static_cast<UINT_PTR>(id), static_cast<UINT>(periodMs), nullptr);
}

void SaverShell::KillTimer(int id) {
  if (main == nullptr) return;
  if (!OnWindowThread()) {
    // Uses the same message as SetTimer with -1 as the period, so sets and kills posted by one
    // thread are handled in the order they were made.
    PostMessageW(main, kTimerFromOtherThread, static_cast<WPARAM>(id), -1);
    return;
  }
  ::KillTimer(main, static_cast<UINT_PTR>(id));
}

void SaverShell::SetMonitorTimer(int monitor, int periodMs) {
  // Slot 0 is never filled, since the main window has its own timers. A null handle must not reach
  // ::SetTimer, which would then create a timer tied to no window.
  if (monitor <= 0 || monitor >= static_cast<int>(monitorWindows.size())) return;
  HWND window = monitorWindows[static_cast<std::size_t>(monitor)];
  if (window != nullptr)
    ::SetTimer(window, SaverCore::kRefreshTimer, static_cast<UINT>(periodMs), nullptr);
}

// Returns before the command is handled, so the caller cannot count on its effect yet.
void SaverShell::PostCommand(int id, std::intptr_t lParam) {
  if (main != nullptr) PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(id), lParam);
}

// UpdateWindow paints before it returns, but only if something is invalid, hence the invalidation
// first.
void SaverShell::RepaintNow() {
  if (main == nullptr) return;
  InvalidateRect(main, nullptr, FALSE);
  UpdateWindow(main);
}

// Painting waits until the queue has nothing more urgent, and several calls before then merge into
// one paint.
void SaverShell::InvalidatePicture() {
  if (main != nullptr) InvalidateRect(main, nullptr, FALSE);
}

void SaverShell::ShowWaitCursor(bool on) {
  // The saver and the previews hide the pointer; only a framed window shows it.
  if (embedded || command.mode == RunMode::Saver) return;
  ::SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(on ? IDC_WAIT : IDC_ARROW)));
}

void SaverShell::FocusWindow() {
  // A preview must not take the keyboard from its host or the dialog. Giving
  // the focus to a window that has it would still reach the input rule as an
  // activation change and drop the mouse anchor.
  if (!embedded && main != nullptr && GetFocus() != main) SetFocus(main);
}

void SaverShell::SetCursor(ViewCursor cursor) {
  if (!OnWindowThread()) return;  // the pointer's shape is the window thread's
  const LPCWSTR shape = cursor == ViewCursor::kSizeWestEast ? IDC_SIZEWE : IDC_ARROW;
  ::SetCursor(LoadCursorW(nullptr, shape));
}

void SaverShell::CaptureMouse(bool capture) {
  if (main == nullptr) return;
  // Windows lets a thread capture the mouse only for its own windows, so other threads post the
  // request.
  if (!OnWindowThread()) {
    PostMessageW(main, kCaptureFromOtherThread, capture ? 1 : 0, 0);
    return;
  }
  if (capture) {
    SetCapture(main);
  } else {
    ReleaseCapture();
  }
}

// The views need not end in a zero, so both are copied into strings that do. Messages are still
// dispatched while the box is open, so other handlers can run before this returns. Closing the box
// or failing to show it counts as Cancel.
bool SaverShell::AskOkCancel(std::u16string_view text, std::u16string_view caption) {
  const std::wstring t(text.begin(), text.end());
  const std::wstring c(caption.begin(), caption.end());
  return MessageBoxW(main, t.c_str(), c.c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// Without a window the zeroed rectangle gives 0, so callers must cope with a width of 0.
int SaverShell::ClientWidth() {
  RECT client{};
  if (main != nullptr) GetClientRect(main, &client);
  return client.right - client.left;
}

int SaverShell::TopOffset() {
  const bool restoredTopLevel = !embedded && marker == 1 && !maximised;
  return restoredTopLevel ? kTopStrip : 0;
}

// Compares with the memory the process can still commit. This is an estimate and reserves nothing,
// so a later allocation can still fail. If the query itself fails, the answer is yes.
bool SaverShell::CanAllocate(std::uint64_t bytes) {
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  if (!GlobalMemoryStatusEx(&memory)) return true;
  return bytes < memory.ullAvailPageFile;
}

// --- Picture export ----------------------------------------------------------

std::filesystem::path SaverShell::SnapshotFolder() {
  // The stored AutoSaveDir, or the pictures folder's own subfolder, which is
  // then stored.
  std::optional<std::u16string> stored;
  const std::u16string dir =
      ReadRegString(store, kOptionsKey, u"AutoSaveDir", kAutoSaveDirLimit - 1, u"");
  // An empty string stands for "not set" here and for the pictures folder below, so
  // ChooseAutoSaveFolder sees an absent value and can fall back, at worst to the current
  // directory.
  if (!dir.empty()) stored = dir;
  std::optional<std::u16string> pictures;
  const std::wstring known = KnownFolder(CSIDL_MYPICTURES);
  if (!known.empty()) pictures = ToU16(known);
  const AutoSaveFolder folder = ChooseAutoSaveFolder(stored, pictures, ToU16(CurrentDirectory()));
  if (folder.store) WriteRegString(store, kOptionsKey, u"AutoSaveDir", folder.path);
  CreateFolderPath(ToWide(folder.path));
  return std::filesystem::path(ToWide(folder.path));
}

// CREATE_NEW tests for the name and creates the file in one step, so two callers cannot both win
// the same name. The empty file stays behind as the claim. False may also mean the folder is
// missing or not writable, not just that the name is taken.
bool SaverShell::ClaimNewFile(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// Always writes JPEG, matching the ".jpg" that PictureExtension reports; the location text is not
// used.
bool SaverShell::WritePicture(ImageBitmap& image, const std::filesystem::path& path,
                              const std::u16string&) {
  return WriteJpegFile(image, path.wstring());
}

void SaverShell::PictureSaved(ImageBitmap& image) { CopyImageToClipboard(main, image); }
