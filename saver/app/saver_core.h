#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core_slideshow_host.h"
#include "app/core_view_host.h"
#include "app/cpu_governor.h"
#include "app/deep_explorer.h"
#include "app/idle_step.h"
#include "app/interactive_view.h"
#include "app/location_supply.h"
#include "app/monitor_copy.h"
#include "app/picture_layout.h"
#include "app/progressive_refresh.h"
#include "app/saver_input.h"
#include "app/saver_window.h"
#include "app/slideshow.h"
#include "app/slideshow_control.h"
#include "base/diagnostics_sink.h"
#include "base/sleep_clock.h"
#include "colour/display_state.h"
#include "colour/worker_pool_runner.h"
#include "engine/frame_renderer.h"
#include "engine/pixel_buffers.h"
#include "engine/worker_pool.h"
#include "persist/settings.h"
#include "persist/settings_store.h"
#include "persist/undo_history.h"
#include "search/location_finder.h"
#include "search/location_queue.h"

// The kind of run the core serves; the window side decides it.
struct CoreRole {
  bool embedded = false;      // a preview or the settings dialog's preview: the mouse explores
  bool configureRun = false;  // the settings dialog's preview
  bool fastCycling = false;   // an embedded preview shows its pictures briefly
  bool slideshowAsPreview = false;  // the slideshow times its pictures as in a preview
  // The explorer window of kivsaver: its help overlay, and a screen text
  // when a key pauses, stops or starts the slideshow.
  bool explains = false;
};

// Everything a running saver owns and decides, whichever window system shows
// it: the settings, undo, the two pools, planes and pictures, the renderer,
// governor, location queue and finders, the slideshow and the interactive
// view. It is the renderer's, the colourizer's and the idle step's host, and
// hosts the slideshow and the view through small adapters; what only a window
// system does goes through SaverWindow.
//
// One owner of the picture: the planes, the location and the limit change
// only on the thread that runs RenderTick, between slices. In the saver that
// is the window's thread. In a configuration run the preview's own thread
// runs the idle step while the dialog's thread serves the windows: the
// dialog and the preview's mouse hand their changes to RunOnOwner, and the
// owner applies them at the start of its next tick. Nothing else may call a
// pool's RunJobs, which allows one caller at a time.
class SaverCore : public RenderHost, public ColourHost, public IdleHost {
 public:
  // The window timers the shared logic uses.
  static constexpr int kRefreshTimer = 1;
  static constexpr int kInteractionTimer = 2;
  static constexpr int kSlideshowTimer = 3;
  static constexpr int kColourAnimationTimer = 4;

  // governorClock: the clock the CPU governor paces and slows down by.
  SaverCore(SaverWindow& window, SettingsStore& store, DiagnosticsSink& diagnostics,
            SleepClock& governorClock = SystemSleepClock());
  ~SaverCore() override;
  SaverCore(const SaverCore&) = delete;
  SaverCore& operator=(const SaverCore&) = delete;

  // --- Start-up and shut-down, in their fixed order ------------------------
  // Pools, blend table, governor, location queue, view, renderer on the
  // loaded settings. workerCount: threads of the rendering pool.
  void StartEngine(CoreRole role, int processors, int workerCount);
  // The interactive view over the settings and undo (StartEngine makes it;
  // the window tests make it alone).
  void CreateView();
  // Without a stored view: the whole set, centred, in a picture of this many
  // plane pixels (the window's size times the resolution scale).
  void FrameFreshView(int pictureW, int pictureH);
  // Planes and pictures for the window's first size; false when the memory
  // could not be had (the window then stays up without a picture).
  bool SizeFirstPicture(RenderSize size, PictureOffset pictureOffset);
  // The pixels the view's Zoom spans: 784 in the full-screen saver, 100 in
  // the embedded views; the window sets it when it is created.
  void SetReferenceHeight(double height);
  // A first palette and texture, and the frame that shows them.
  void StartPicture();
  // The zoom-target finder and the slideshow sequencer (after the window).
  void StartSlideshow();
  // Stops the zoom finder, stores the settings (store), then frees the queue
  // and the finder before the pools stop and the planes and pictures go.
  void ShutDown(const std::function<void()>& store);

  // Zooms past kMinZoom (down to kMinDeepZoom) with the arithmetic the front
  // end gives (deep_explorer.h); the Mandelbrot form of z^2 + c only. Before
  // StartEngine; precision must outlive the core.
  void EnableDeepZoom(DeepPrecision& precision);
  bool DeepZoomEnabled() const { return deep_ != nullptr; }
  bool DeepViewActive() const { return deep_ != nullptr && deep_->Active(); }
  // The settings as a location file is to hold them: the deep view's lines
  // and the clamped ordinary view beside them while deep, else as they are.
  // Owner's thread.
  Settings FiledSettings();

  // --- The explorer's help (CoreRole::explains) -----------------------------
  // A key pressed in the explorer. While the help shows, any key hides it
  // and does nothing else; else a first press of F1, h or ? shows it. True
  // when the key was taken.
  bool HelpKey(bool f1, char32_t c, bool repeat);
  bool HelpShown() const { return helpShown_; }
  // With the help shown, a copy of the picture with the overlay drawn over
  // it, for painting (the picture itself stays clean for colouring and
  // snapshots); else null. Owner's thread; holds the picture's lock only to
  // copy it.
  const ImageBitmap* HelpPicture();

  // --- The picture ----------------------------------------------------------
  // New planes of this size keeping the computed pixels (moved by dx, dy);
  // false when the memory check refused the size (nothing changed).
  bool ResizePlanes(RenderSize size, int dx, int dy);
  void Recolour();
  void SyncDisplay();
  void StartNewFrame();
  void ColourAnimationFrame(const ColourRequest& request);
  void StartRefreshTimer(int periodMs);
  void OnRefreshTimer(bool minimised);
  // Timer 1 of monitor window n: its copy of the picture, or a retry.
  // Returns whether the window shows a new copy (the caller paints it).
  bool MonitorCopyDue(int monitor);
  void MonitorWindowsOpened(int count) { monitorCount_ = count; }
  // The picture and its .kiv with the next free number; both or neither are
  // written, and the screen text says which.
  bool Snapshot();
  // A mouse move in the full-screen saver, on the main window or a monitor
  // window, as that window's rule judged it.
  void SaverMouseMoved(const MoveVerdict& verdict);

  // The settings dialog's changes of the running picture; each runs on the
  // owner's thread.
  // A new iteration range: the limit is chosen again and the cells above
  // the new one retired.
  void ChangeIterationRange(int range);
  // A texture setting changed: the picture is computed anew, dissolving
  // from the one on show.
  void RestartPicture();
  // A colour setting changed: the picture on show takes it at once.
  void RecolourForSettings(bool newPaletteSoon);

  // Runs change on the owner's thread between slices (see above). Called on
  // the owner's thread it runs at once.
  void RunOnOwner(std::function<void()> change);
  // The owner's thread from now on (the configuration run's preview thread).
  void TakeOwnership() { SetOwner(std::this_thread::get_id()); }
  void SetOwner(std::thread::id owner);
  bool OnOwnerThread() const;
  // Applies what other threads handed in; the owner calls it.
  void ApplyPendingChanges();

  // --- RenderHost --------------------------------------------------------
  bool SlideshowRunning() override { return slideshow->Running(); }
  bool ShuttingDown() override { return closing; }
  bool PanDragInProgress() override { return view != nullptr && view->gesture == kGesturePan; }
  void ProgressiveColouringRestarts() override;
  void ColourProgressive() override;
  void ColourFinal(bool smoothing) override;
  void RepaintNow() override { window_.RepaintNow(); }
  void ArmRefreshTimer(int periodMs) override { StartRefreshTimer(periodMs); }
  void KillRefreshTimer() override;
  void PictureUpdated() override;
  void DebugTrace(const char* text) override { diagnostics_.DebugLine(text); }

  // --- ColourHost --------------------------------------------------------
  void RefinedPictureShown() override;

  // --- IdleHost ----------------------------------------------------------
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
  void HoldQueue() override {
    if (queue != nullptr) queue->HoldBackground();
  }
  void RecolourAndPaint() override;
  std::int64_t NowMs() override;

  SaverWindow& window() { return window_; }
  SettingsStore& store() { return store_; }
  DiagnosticsSink& diagnostics() { return diagnostics_; }
  const CoreRole& role() const { return role_; }

  // --- State the window side and the hosts read -----------------------------
  Settings settings;
  UndoHistory undo;
  WorkerPool colourPool;
  WorkerPool renderPool;
  std::unique_ptr<WorkerPoolRunner> colourRunner;
  std::unique_ptr<WorkerPoolRunner> renderRunner;
  std::unique_ptr<FrameRenderer> renderer;
  PixelBuffers planes;
  DisplayState display;
  CpuGovernor governor;
  std::unique_ptr<LocationQueue> queue;
  std::unique_ptr<QueuedLocations> queuedLocations;
  std::unique_ptr<LocationFinder> zoomFinder;
  std::unique_ptr<Slideshow> sequencer;
  std::unique_ptr<InteractiveView> view;
  StillPicture stillPicture;
  SlideshowControl* slideshow = &stillPicture;
  StoredViewOnly storedView;
  LocationSupply* locations = &storedView;
  RenderSize render;
  PictureOffset offset;
  RefreshState refresh;
  double referenceHeight = kSaverReferenceHeight;
  double resolutionScale = 1.0;
  int processors = 1;
  int workerCount = 1;
  bool paintingEnabled = true;
  bool engineRunning = false;
  bool closing = false;
  bool refreshTimer = false;
  // A finished picture the monitor windows have not yet copied.
  bool pictureCompleted = false;
  bool pictureShown = false;

 private:
  void CreateEngine();

  SaverWindow& window_;
  SettingsStore& store_;
  DiagnosticsSink& diagnostics_;
  CoreRole role_;
  CoreSlideshowHost slideshowHost_{*this};
  CoreViewHost viewHost_{*this};
  int monitorCount_ = 0;
  bool helpShown_ = false;
  std::unique_ptr<DeepExplorer> deep_;
  ImageBitmap helpPicture_;

  mutable std::mutex changesLock_;
  std::vector<std::function<void()>> changes_;
  std::thread::id owner_;
};
