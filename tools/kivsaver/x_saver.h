#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "app/cpu_governor.h"
#include "app/idle_step.h"
#include "app/interactive_view.h"
#include "app/monitor_copy.h"
#include "app/picture_layout.h"
#include "app/progressive_refresh.h"
#include "app/saver_input.h"
#include "app/slideshow.h"
#include "base/sleep_clock.h"
#include "colour/display_state.h"
#include "colour/screen_text.h"
#include "colour/worker_pool_runner.h"
#include "engine/frame_renderer.h"
#include "engine/pixel_buffers.h"
#include "engine/worker_pool.h"
#include "persist/linux/settings_file.h"
#include "persist/settings.h"
#include "persist/undo_history.h"
#include "search/location_finder.h"
#include "search/location_queue.h"
#include "saver_options.h"
#include "timer_table.h"
#include "x_image.h"
#include "x_slideshow_host.h"
#include "x_view_host.h"

// X's own names are macros and typedefs that clash with the core's (None,
// Bool); this header names its types only by their tags.
struct _XDisplay;
struct _XGC;
union _XEvent;
using XWindowId = unsigned long;

// kivsaver's shell: owns the settings, the pools, the renderer with its planes
// and pictures, the slideshow and the interactive view, and the X window they
// show in. The X events, the window timers and the posted commands are its
// message pump; everything else is the shared logic the Windows saver runs
// too. One per process, on the main thread.
class XSaver final : public RenderHost, public ColourHost, public IdleHost, public MessagePump {
 public:
  // The window timers (the numbers the shared logic uses) and the monitor
  // windows' timers after them.
  static constexpr int kRefreshTimer = 1;
  static constexpr int kInteractionTimer = 2;
  static constexpr int kSlideshowTimer = 3;
  static constexpr int kColourAnimationTimer = 4;
  static constexpr int kMonitorTimerBase = 100;

  explicit XSaver(SaverOptions options);
  ~XSaver() override;

  // Opens the display and the window, runs until the end, saves; returns the
  // exit code.
  int Run();
  // The end of the run was asked for (signal pipe, window closed, input).
  void RequestQuit() { quit_ = true; }
  // The file descriptor SIGTERM and SIGINT write to.
  void WatchSignals(int readFd) { signalFd_ = readFd; }

  // --- What the hosts reach ------------------------------------------------
  Settings settings;
  UndoHistory undo;
  DisplayState display;
  PixelBuffers planes;
  std::unique_ptr<FrameRenderer> renderer;
  CpuGovernor governor{SystemSleepClock()};
  std::unique_ptr<LocationQueue> queue;
  std::unique_ptr<LocationFinder> zoomFinder;
  std::unique_ptr<Slideshow> sequencer;
  std::unique_ptr<InteractiveView> view;
  RenderSize render;
  PictureOffset offset;
  RefreshState refresh;
  double referenceHeight = kSaverReferenceHeight;
  double resolutionScale = 1.0;
  bool paintingEnabled = true;
  bool engineRunning = false;
  bool embedded() const { return options_.mode == ShowMode::kWindow; }
  const SaverOptions& options() const { return options_; }

  void SetTimer(int id, int periodMs);
  void KillTimer(int id);
  void StartRefreshTimer(int periodMs);
  void PostCommand(int id, std::intptr_t lParam);
  void Recolour();
  void SyncDisplay();
  void StartNewFrame();
  void ColourAnimationFrame(const ColourRequest& request);
  int ClientWidth() const { return windowWidth_; }
  bool FullScreenWindow() const { return fullScreen_; }

  // --- RenderHost --------------------------------------------------------
  bool SlideshowRunning() override { return sequencer != nullptr && sequencer->Running(); }
  bool ShuttingDown() override { return quit_; }
  bool PanDragInProgress() override { return view->gesture == kGesturePan; }
  void ProgressiveColouringRestarts() override;
  void RefinementComplete() override { NoticeRefinementComplete(display); }
  void ColourProgressive() override;
  void ColourFinal(bool smoothing) override;
  void RepaintNow() override;
  void ArmRefreshTimer(int periodMs) override { StartRefreshTimer(periodMs); }
  void KillRefreshTimer() override { KillTimer(kRefreshTimer); }
  void PictureUpdated() override;
  void DebugTrace(const char* text) override;

  // --- ColourHost --------------------------------------------------------
  void RefinedPictureShown() override;

  // --- IdleHost ----------------------------------------------------------
  bool ZoomAnimationStep() override { return sequencer && sequencer->ZoomAnimationStep(); }
  bool ZoomAnimationRunning() override { return sequencer && sequencer->ZoomAnimationRunning(); }
  bool DissolveRunning() override { return display.dissolveOn; }
  bool ScreenTextFading() override { return display.screenText.textStrength > 0; }
  bool PaletteFadeWaiting() override {
    return FadeWaiting(settings.palette, view != nullptr && view->animation.animating);
  }
  bool FrameComplete() override {
    return renderer == nullptr || planes.Empty() || !renderer->FrameActive();
  }
  void RenderTick(int sliceMs) override;
  void GovernorPause() override { governor.Throttle(governor.CurrentLimit()); }
  bool RefinementStep() override;
  void QueueTick() override;
  void RecolourAndPaint() override;
  std::int64_t NowMs() override;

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
  void ShutDown();
  void LoadSettings();
  void CreateEngine();
  void CreateMonitorWindows();
  void StartPicture();
  void FrameFreshView(int frameW, int frameH);
  void ResizePlanes(RenderSize size);
  void WindowSizeChanged(int width, int height);
  void OnRefreshTimer();
  void OnTimer(int id);
  void OnCommand(int id, std::intptr_t lParam);
  void OnEvent(_XEvent& event);
  void OnKey(_XEvent& event);
  void OnButton(const _XEvent& event);
  void OnMotion(int x, int y);
  void ToggleFullScreen();
  void Paint();
  void PaintMonitorCopy(std::size_t monitor);
  void Snapshot();
  Outcome Dispatch(bool wait);
  bool WaitForInput(int timeoutMs);

  SaverOptions options_;
  SettingsFile store_;
  WorkerPool colourPool_;
  WorkerPool renderPool_;
  std::unique_ptr<WorkerPoolRunner> colourRunner_;
  std::unique_ptr<WorkerPoolRunner> renderRunner_;
  std::unique_ptr<TextPainter> textPainter_;
  XSlideshowHost slideshowHost_{*this};
  XViewHost viewHost_{*this};
  int processors_ = 1;
  int workerCount_ = 2;
  bool freshStart_ = false;

  TimerTable timers_;
  std::deque<std::pair<int, std::intptr_t>> commands_;
  bool quit_ = false;
  int signalFd_ = -1;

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
  bool pictureCompleted_ = false;
  bool pictureShown_ = false;
};
