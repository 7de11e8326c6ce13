#pragma once
#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "app/monitor_copy.h"
#include "app/picture_layout.h"
#include "app/run_mode.h"
#include "app/saver_core.h"
#include "app/saver_input.h"
#include "app/saver_window.h"
#include "app/win32/gdiplus_text_painter.h"
#include "base/diagnostics_sink.h"
#include "persist/win32/registry_store.h"

// The settings dialog of a configuration run. It sits above the shell, so the
// program's entry hands it in.
class SettingsUi {
 public:
  virtual ~SettingsUi() = default;
  // Window classes the dialog needs, registered with the shell's own.
  virtual bool RegisterClasses(HINSTANCE instance) = 0;
  virtual void UnregisterClasses(HINSTANCE instance) = 0;
  // Shows the dialog until the user leaves it.
  virtual void Run(HINSTANCE instance, class SaverShell& shell) = 0;
};

// The Windows saver's window side: the main window, the monitor windows and
// their state, over the saver core that owns and decides the rest. The window
// procedures find it through their window's user data and only translate
// messages into calls on it; it implements the core's window interface.
class SaverShell final : public SaverWindow {
 public:
  // Posted to the main window by another thread: a timer call that only
  // the window's own thread may make (wParam id, lParam period or -1).
  static constexpr UINT kTimerFromOtherThread = WM_APP + 27;
  // The same for the mouse capture (wParam: take it, or let it go).
  static constexpr UINT kCaptureFromOtherThread = WM_APP + 28;

  HINSTANCE instance = nullptr;
  SettingsUi* settingsUi = nullptr;
  std::wstring versionText;  // string resource 99, shown by the settings dialog
  RunCommand command;
  bool embedded = false;
  bool dialogRan = false;
  bool freshStart = false;
  double zoomDivisor = 1.0;
  int screenWidth = 0;
  int screenHeight = 0;

  RegistryStore store;
  GdiplusTextPainter textPainter;
  SaverCore core{*this, store, PlatformDiagnostics()};
  MonitorTable monitors;
  std::array<HWND, MonitorTable::kMaxMonitors> monitorWindows{};

  // Main window state.
  HWND main = nullptr;
  bool maximised = false;
  bool fullScreen = false;
  bool fullScreenCheck = false;
  int marker = 1;  // 1 = restored top-level window: the strip at the top is kept free
  bool sizing = false;
  RECT sizeStart{};
  RECT sizeProposed{};
  SaverMouseRule mouse;
  bool active = false;

  // Start-up and shut-down; returns the process exit code.
  int Run();

  // Window side.
  void OnCreate(HWND window);
  void OnSize(WPARAM kind);
  void OnExitSizeMove();
  void OnFullScreenCommand();
  void ResizePlanes(RenderSize size, int dx, int dy);
  void PaintFrame(HDC dc);
  void SaveImageAs();
  // The next-image command (40008).
  void NextImage(LPARAM lParam);
  void RecomputeOffset();

  // SaverWindow.
  void SetTimer(int id, int periodMs) override;
  void KillTimer(int id) override;
  void SetMonitorTimer(int monitor, int periodMs) override;
  void PostCommand(int id, std::intptr_t lParam) override;
  void RepaintNow() override;
  void InvalidatePicture() override;
  void ShowWaitCursor(bool on) override;
  void FocusWindow() override;
  void SetCursor(ViewCursor cursor) override;
  void CaptureMouse(bool capture) override;
  bool AskOkCancel(std::u16string_view text, std::u16string_view caption) override;
  int ClientWidth() override;
  int TopOffset() override;
  bool CanAllocate(std::uint64_t bytes) override;
  std::filesystem::path SnapshotFolder() override;
  std::string_view PictureExtension() override { return ".jpg"; }
  bool ClaimNewFile(const std::filesystem::path& path) override;
  bool WritePicture(ImageBitmap& image, const std::filesystem::path& path,
                    const std::u16string& locationText) override;
  void PictureSaved(ImageBitmap& image) override;
  TextPainter& ScreenTextPainter() override { return textPainter; }
  void DebugLine(const char* line) override { PlatformDiagnostics().DebugLine(line); }

 private:
  bool Start(int& exitCode);
  void CreateMonitorWindows();
  void ShutDown(bool saveSettings);
  RenderSize RenderSizeFromWindow();
  // Whether this thread is the main window's (timers, capture and focus
  // belong to it).
  bool OnWindowThread() const;
};

// The shell a window of ours belongs to: set from its creation parameter.
SaverShell* ShellOf(HWND window);
// Keeps the creation parameter as the window's shell; in WM_NCCREATE.
void KeepShell(HWND window, LPARAM createStruct);

// Window classes and their procedures.
inline constexpr wchar_t kMainClassName[] = L"KivMandelbrotSS";
inline constexpr wchar_t kMonitorClassName[] = L"KivMandelbrotSS-2";
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MonitorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Full screen over the nearest monitor, and back to a framed window.
void GoFullScreen(HWND window);
void GoWindowed(HWND window, HINSTANCE instance);
