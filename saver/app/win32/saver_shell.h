#pragma once
#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "app/cpu_governor.h"
#include "app/idle_step.h"
#include "app/monitor_copy.h"
#include "app/picture_layout.h"
#include "app/progressive_refresh.h"
#include "app/run_mode.h"
#include "app/saver_input.h"
#include "app/slideshow.h"
#include "app/slideshow_control.h"
#include "app/win32/gdiplus_text_painter.h"
#include "app/win32/location_supply.h"
#include "app/win32/slideshow_window.h"
#include "base/diagnostics_sink.h"
#include "base/sleep_clock.h"
#include "colour/colourizer.h"
#include "colour/display_state.h"
#include "colour/worker_pool_runner.h"
#include "engine/frame_renderer.h"
#include "engine/pixel_buffers.h"
#include "engine/worker_pool.h"
#include "persist/settings.h"
#include "persist/undo_history.h"
#include "persist/win32/registry_store.h"
#include "search/location_finder.h"
#include "search/location_queue.h"

// The settings dialog of a configuration run. It sits above the shell, so the
// program's entry hands it in.
class SettingsUi {
 public:
  virtual ~SettingsUi() = default;
  // Window classes the dialog needs, registered with the shell's own.
  virtual bool RegisterClasses(HINSTANCE instance) = 0;
  virtual void UnregisterClasses(HINSTANCE instance) = 0;
  // Shows the dialog until the user leaves it.
  virtual void Run(HINSTANCE instance) = 0;
};

// Everything the running saver owns: the settings, the two pools, the
// renderer with its planes and pictures, and the window state of the main
// window. The window procedures only translate messages into calls on it.
// It is also the renderer's, the colourizer's and the idle step's host.
class SaverShell final : public RenderHost, public ColourHost, public IdleHost {
 public:
  static constexpr UINT_PTR kRefreshTimer = 1;
  static constexpr UINT_PTR kInteractionTimer = 2;
  static constexpr UINT_PTR kSlideshowTimer = 3;
  static constexpr UINT_PTR kColourAnimationTimer = 4;

  HINSTANCE instance = nullptr;
  SettingsUi* settingsUi = nullptr;
  std::wstring versionText;  // string resource 99, shown by the settings dialog
  RunCommand command;
  bool embedded = false;
  bool dialogRan = false;
  bool freshStart = false;
  double resolutionScale = 1.0;
  double referenceHeight = 1024.0;
  double zoomDivisor = 1.0;
  int processors = 1;
  int workerCount = 1;
  int screenWidth = 0;
  int screenHeight = 0;

  Settings settings;
  RegistryStore store;
  UndoHistory undo;
  WorkerPool colourPool;
  WorkerPool renderPool;
  std::unique_ptr<WorkerPoolRunner> colourRunner;
  std::unique_ptr<WorkerPoolRunner> renderRunner;
  std::unique_ptr<FrameRenderer> renderer;
  PixelBuffers planes;
  DisplayState display;
  GdiplusTextPainter textPainter;
  CpuGovernor governor{SystemSleepClock()};
  // The location queue with its background finder, and the finder of the
  // slideshow's zoom targets; created at start-up, gone before the pools stop.
  std::unique_ptr<LocationQueue> queue;
  std::unique_ptr<QueuedLocations> queuedLocations;
  std::unique_ptr<LocationFinder> zoomFinder;
  SlideshowWindow slideshowWindow{*this};
  std::unique_ptr<Slideshow> sequencer;
  StillPicture stillPicture;
  SlideshowControl* slideshow = &stillPicture;
  StoredViewOnly storedView;
  LocationSupply* locations = &storedView;
  MonitorTable monitors;
  std::array<HWND, MonitorTable::kMaxMonitors> monitorWindows{};

  // Main window state.
  HWND main = nullptr;
  RenderSize render;
  PictureOffset offset;
  bool maximised = false;
  bool fullScreen = false;
  bool fullScreenCheck = false;
  int marker = 1;  // 1 = restored top-level window: the strip at the top is kept free
  bool paintingEnabled = true;
  bool sizing = false;
  RECT sizeStart{};
  RECT sizeProposed{};
  RefreshState refresh;
  bool refreshTimer = false;
  SaverMouseRule mouse;
  bool active = false;
  bool closing = false;
  bool engineRunning = false;
  // A finished picture the monitor windows have not yet copied.
  bool pictureCompleted = false;
  bool pictureShown = false;
  bool saving = false;

  // Start-up and shut-down; returns the process exit code.
  int Run();
  // The renderer and the colourizer on the window's planes and pictures.
  void CreateEngine();
  // A first palette and texture, and the frame that shows them.
  void StartPicture();
  // Without a stored view: the whole set, centred, in a frame of this size.
  void FrameFreshView(int frameW, int frameH);

  // Window side.
  void OnCreate(HWND window);
  void OnSize(WPARAM kind);
  void OnExitSizeMove();
  void OnRefreshTimer();
  void OnFullScreenCommand();
  void ResizePlanes(RenderSize size, int dx, int dy);
  void PaintFrame(HDC dc);
  void Recolour();
  void Screenshot();
  void SaveImageAs();
  void StartRefreshTimer(int periodMs);
  // Hands colouring the state it reads from the shell, the slideshow and the
  // interactive view.
  void SyncDisplay();
  // The next-image command (40008).
  void NextImage(LPARAM lParam);
  // One frame of the animated zoom, drawn from the frozen old picture.
  void ColourAnimationFrame(const ColourRequest& request);
  // A new frame of the current location; the refresh is armed unless an
  // animated zoom shows its frames.
  void StartNewFrame();

  // RenderHost.
  bool SlideshowRunning() override { return slideshow->Running(); }
  bool ShuttingDown() override { return closing; }
  bool DragInProgress();  // the interactive view's gestures
  bool PanDragInProgress() override;
  void ProgressiveColouringRestarts() override;
  void RefinementComplete() override;
  void ColourProgressive() override;
  void ColourFinal(bool smoothing) override;
  void RepaintNow() override;
  void ArmRefreshTimer(int periodMs) override { StartRefreshTimer(periodMs); }
  void KillRefreshTimer() override;
  void PictureUpdated() override;
  void DebugTrace(const char* text) override { PlatformDiagnostics().DebugLine(text); }

  // ColourHost.
  void RefinedPictureShown() override;

  // IdleHost.
  bool ZoomAnimationStep() override { return slideshow->ZoomAnimationStep(); }
  bool ZoomAnimationRunning() override { return slideshow->ZoomAnimationRunning(); }
  bool DissolveRunning() override { return display.dissolveOn; }
  bool ScreenTextFading() override { return display.screenText.textStrength > 0; }
  bool PaletteFadeWaiting() override;
  // Without planes (the memory could not be had) there is nothing to compute.
  bool FrameComplete() override {
    return renderer == nullptr || planes.Empty() || !renderer->FrameActive();
  }
  void RenderTick(int sliceMs) override;
  void GovernorPause() override { governor.Throttle(governor.CurrentLimit()); }
  bool RefinementStep() override;
  void QueueTick() override;
  void RecolourAndPaint() override;
  std::int64_t NowMs() override;

 private:
  bool Start(int& exitCode);
  void CreateMonitorWindows();
  void ShutDown(bool saveSettings);
  void CreateLocationSearch();
  RenderSize RenderSizeFromWindow();
  void RecomputeOffset();
};

// The one shell of the process; the window procedures reach it here.
SaverShell& TheShell();

// Window classes and their procedures.
inline constexpr wchar_t kMainClassName[] = L"KivMandelbrotSS";
inline constexpr wchar_t kMonitorClassName[] = L"KivMandelbrotSS-2";
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MonitorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Full screen over the nearest monitor, and back to a framed window.
void GoFullScreen(HWND window);
void GoWindowed(HWND window, HINSTANCE instance);
