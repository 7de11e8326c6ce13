#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "app/idle_step.h"
#include "app/monitor_copy.h"
#include "app/saver_core.h"
#include "app/saver_input.h"
#include "app/saver_window.h"
#include "colour/screen_text.h"
#include "mpfr_deep_precision.h"
#include "persist/linux/settings_file.h"
#include "saver_options.h"
#include "timer_table.h"
#include "x_image.h"

// X's own names are macros and typedefs that clash with the core's (None,
// Bool); this header names its types only by their tags.
struct _XDisplay;
struct _XGC;
union _XEvent;
using XWindowId = unsigned long;

// kivsaver's shell: the X window the saver core shows in. It translates X
// events into calls on the core, runs the message pump (posted commands, X
// events, window timers), paints and encodes; the core owns and decides the
// rest, as it does under the Windows shell. One per process, on the main
// thread.
class XSaver final : public SaverWindow, public MessagePump {
 public:
  // The monitor windows' timers after the main window's.
  static constexpr int kMonitorTimerBase = 100;

  explicit XSaver(SaverOptions options);
  ~XSaver() override;

  // Opens the display and the window, runs until the end, saves; returns the
  // exit code.
  int Run();
  // The end of the run was asked for (signal pipe, window closed, input).
  void RequestQuit() { core_.closing = true; }
  // The file descriptor SIGTERM, SIGINT and SIGHUP write to.
  void WatchSignals(int readFd) { signalFd_ = readFd; }

  // --- SaverWindow -------------------------------------------------------
  void SetTimer(int id, int periodMs) override;
  void KillTimer(int id) override;
  void SetMonitorTimer(int monitor, int periodMs) override;
  void PostCommand(int id, std::intptr_t lParam) override;
  void RepaintNow() override { Paint(); }
  void InvalidatePicture() override { Paint(); }
  void ShowWaitCursor(bool) override {}
  void FocusWindow() override {}
  // X grabs the pointer for the client that got the press until the
  // release, which is all the capture the gestures need.
  void SetCursor(ViewCursor) override {}
  void CaptureMouse(bool) override {}
  // There is no dialog to ask with; the one question (start over from the
  // top) is only asked by a menu kivsaver does not have.
  bool AskOkCancel(std::u16string_view, std::u16string_view) override { return false; }
  int ClientWidth() override { return windowWidth_; }
  int TopOffset() override { return 0; }
  bool CanAllocate(std::uint64_t bytes) override;
  std::filesystem::path SnapshotFolder() override;
  std::string_view PictureExtension() override { return ".png"; }
  bool ClaimNewFile(const std::filesystem::path& path) override;
  bool WritePicture(ImageBitmap& image, const std::filesystem::path& path,
                    const std::u16string& locationText) override;
  TextPainter& ScreenTextPainter() override { return *textPainter_; }
  void DebugLine(const char* line) override;

  // --- MessagePump -------------------------------------------------------
  Outcome WaitAndDispatch() override { return Dispatch(true); }
  Outcome PollAndDispatch() override { return Dispatch(false); }
  int QuitCode() const override { return 0; }

  // Timing of the path to the screen and of the zoom animation (--bench).
  int Bench(int frames);

 private:
  bool Start();
  // The window to draw in; w x h is the size of a window of our own.
  bool OpenWindow(int w, int h);
  void ShutDown(bool store);
  void CreateMonitorWindows();
  void WindowSizeChanged(int width, int height);
  void OnTimer(int id);
  void OnCommand(int id, std::intptr_t lParam);
  void OnEvent(_XEvent& event);
  void OnKey(_XEvent& event);
  void OnButton(const _XEvent& event);
  void OnMotion(int x, int y);
  void ToggleFullScreen();
  void Paint();
  void PaintMonitorCopy(std::size_t monitor);
  Outcome Dispatch(bool wait);
  // Reads the signal pipe without waiting; true once a signal came.
  bool SignalArrived();
  void WaitForInput(int timeoutMs);
  bool embedded() const { return options_.mode == ShowMode::kWindow; }

  SaverOptions options_;
  SettingsFile store_;
  std::unique_ptr<TextPainter> textPainter_;
  MpfrDeepPrecision deepPrecision_;  // outlives the core, which may use it
  SaverCore core_;

  TimerTable timers_;
  std::deque<std::pair<int, std::intptr_t>> commands_;
  int signalFd_ = -1;
  // The longest the window's thread went without looking at its events
  // (waiting in poll apart), which KIVSAVER_DEBUG reports at the end.
  std::chrono::steady_clock::time_point lastLook_{};
  double longestStallMs_ = 0.0;

  _XDisplay* x_ = nullptr;
  XWindowId window_ = 0;
  bool ownWindow_ = false;
  _XGC* gc_ = nullptr;
  unsigned long deleteWindow_ = 0;  // the WM_DELETE_WINDOW atom
  std::unique_ptr<XImageBuffer> image_;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  bool fullScreen_ = false;
  SaverMouseRule mouse_;
  std::array<bool, 256> keysDown_{};

  // Monitor windows of the full-screen saver beyond the first monitor.
  MonitorTable monitors_;
  struct MonitorWindow {
    XWindowId window = 0;
    MonitorMouseRule mouse;
    std::unique_ptr<XImageBuffer> image;
  };
  std::array<MonitorWindow, MonitorTable::kMaxMonitors> monitorWindows_{};
};
