#include "app/saver_core.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/explorer_help.h"
#include "app/plane_resize.h"
#include "app/render_slice_policy.h"
#include "app/texture_randomiser.h"
#include "base/elapsed_time.h"
#include "base/shared_random.h"
#include "base/short_random.h"
#include "colour/blend_table.h"
#include "colour/colourizer.h"
#include "colour/palette_generation.h"
#include "colour/refinement_pass.h"
#include "persist/location_text.h"
#include "persist/settings_catalogue.h"
#include "persist/snapshot_name.h"
#include "search/search_shared.h"

namespace {

// A monitor window copies a finished refinement this long after it shows.
int MonitorRefinedDelay(std::uint32_t random) { return static_cast<int>(random % 1000) + 100; }

}  // namespace

SaverCore::SaverCore(SaverWindow& window, SettingsStore& store, DiagnosticsSink& diagnostics,
                     SleepClock& governorClock)
    : governor(governorClock),
      window_(window),
      store_(store),
      diagnostics_(diagnostics),
      owner_(std::this_thread::get_id()) {}

SaverCore::~SaverCore() {
  // The reference worker hands its results to the pending changes, which go
  // before the explorer does.
  if (deep_ != nullptr) deep_->StopBackground();
  // The pools stop before the planes and pictures they work on are freed.
  if (zoomFinder != nullptr) zoomFinder->StopFinder();
  queuedLocations.reset();
  queue.reset();
  zoomFinder.reset();
  colourPool.StopAll();
  renderPool.StopAll();
}

std::int64_t SaverCore::NowMs() { return ElapsedTime(1000.0); }

// --- The explorer's help ----------------------------------------------------

bool SaverCore::HelpKey(bool f1, char32_t c, bool repeat) {
  if (!role_.explains) return false;
  if (helpShown_) {
    // A held key's repeats neither hide the help again nor reach the view.
    if (!repeat) {
      helpShown_ = false;
      helpPicture_.Free();
      RepaintNow();
    }
    return true;
  }
  if (repeat || !(f1 || IsHelpCharacter(c))) return false;
  helpShown_ = true;
  RepaintNow();
  return true;
}

const ImageBitmap* SaverCore::HelpPicture() {
  if (!helpShown_) return nullptr;
  ImageBitmap& picture = display.frameImage;
  {
    std::lock_guard<std::mutex> hold(picture.lock);
    if (!picture.Exists()) return nullptr;
    if (helpPicture_.width != picture.width || helpPicture_.height != picture.height) {
      helpPicture_.Resize(picture.width, picture.height);
    }
    CopyImageRows(picture, helpPicture_, 0, picture.height);
  }
  DrawHelpOverlay(helpPicture_, window_.ScreenTextPainter());
  return &helpPicture_;
}

// --- Start-up and shut-down ------------------------------------------------

void SaverCore::StartEngine(CoreRole role, int processorCount, int workers) {
  role_ = role;
  SetSearchClosing(false);  // a run starts: searches may run until shut-down
  processors = std::max(processorCount, 1);
  workerCount = std::max(workers, 1);
  // Colouring pool first, with half the workers; then the rendering pool.
  if (processors > 1) colourPool.SetCount(workerCount / 2);
  colourPool.Start();
  renderPool.Start();
  colourRunner = std::make_unique<WorkerPoolRunner>(colourPool);
  renderRunner = std::make_unique<WorkerPoolRunner>(renderPool);

  BuildBlendTable(display.blendTable, settings.colour.BlackBlending);
  governor.Configure(settings.app.CPU, settings.app.SlowdownAfter);
  governor.ResetGovernor();
  queue =
      std::make_unique<LocationQueue>(store_, TheSharedRandom(), SystemSleepClock(), diagnostics_);
  queuedLocations = std::make_unique<QueuedLocations>(*queue);
  locations = queuedLocations.get();
  CreateView();
  CreateEngine();
}

void SaverCore::CreateView() {
  if (view == nullptr) {
    view = std::make_unique<InteractiveView>(settings, undo, TheSharedRandom(), viewHost_);
  }
  if (deep_ != nullptr) {
    view->zoomFloor = kMinDeepZoom;
    view->deep = deep_.get();
  }
}

void SaverCore::CreateEngine() {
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
  // Animation frames colour on the render workers, idle between slices: the
  // colouring pool has half as many threads. Only the owner of the picture
  // draws them, so the render pool keeps one caller.
  display.animationPool = renderRunner.get();
  display.textPainter = &window_.ScreenTextPainter();
  display.host = this;
}

void SaverCore::FrameFreshView(int pictureW, int pictureH) {
  // The location counts in plane pixels, so the set is centred in the
  // picture, whatever the resolution scale makes of the window.
  const double w = std::max(pictureW, 1);
  const double h = std::max(pictureH, 1);
  const double zoom = 3.0 * referenceHeight / std::min(w, h);
  settings.location.Zoom = ClampZoom(zoom);
  settings.location.AValue = -0.6 - (w / 2) * settings.location.Zoom / referenceHeight;
  settings.location.BValue = -(h / 2) * settings.location.Zoom / referenceHeight;
}

bool SaverCore::SizeFirstPicture(RenderSize size, PictureOffset pictureOffset) {
  render = size;
  offset = pictureOffset;
  renderer->ResetFrame();
  const bool fits = window_.CanAllocate(WindowBufferBytes(size.width, size.height));
  if (fits) {
    planes.Resize(size.width, size.height);
    display.frameImage.Resize(size.width, size.height);
    display.cachedImage.Resize(size.width, size.height);
    display.refinedImage.Resize(size.width, size.height);
  }
  settings.palette.dirty = true;
  refresh.phase = kRefreshArmed;
  Recolour();
  StartRefreshTimer(20);
  return fits;
}

void SaverCore::SetReferenceHeight(double height) {
  referenceHeight = height;
  if (renderer != nullptr) renderer->SetReferenceHeight(height);
  if (zoomFinder != nullptr) {
    zoomFinder->SetSearchSize(render.width, render.height, static_cast<int>(referenceHeight));
  }
}

void SaverCore::StartPicture() {
  NewPalette(settings.palette, TheSharedRandom(), settings.colour, settings.location.Function,
             static_cast<std::uint32_t>(NowMs()), false, 0);
  RandomiseTexture(false, {settings.location.Function, settings.render.IterationRange},
                   TheSharedRandom(), settings.texture, settings.colour.Enhance);
  // The frame starts once the texture it is shaded with is drawn.
  renderer->StartFrame();
}

void SaverCore::StartSlideshow() {
  zoomFinder = std::make_unique<LocationFinder>();
  zoomFinder->SetSearchSize(render.width, render.height, static_cast<int>(referenceHeight));
  sequencer = std::make_unique<Slideshow>(settings, slideshowHost_, TheSharedRandom());
  slideshow = sequencer.get();
}

void SaverCore::EnableDeepZoom(DeepPrecision& precision) {
  deep_ = std::make_unique<DeepExplorer>(precision);
  // References are made off the owner's thread; each comes back through the
  // owner rule, like the dialog's changes.
  deep_->MakeInBackground([this](std::shared_ptr<ReferenceResult> result) {
    RunOnOwner([this, result] { deep_->Deliver(result); });
  });
  if (view != nullptr) {
    view->zoomFloor = kMinDeepZoom;
    view->deep = deep_.get();
  }
}

Settings SaverCore::FiledSettings() {
  if (!DeepViewActive() || renderer == nullptr) return settings;
  deep_->Prepare(settings, *renderer, planes.width, planes.height, referenceHeight, false);
  return deep_->Filed(settings, planes.width, planes.height, referenceHeight);
}

void SaverCore::ShutDown(const std::function<void()>& store) {
  engineRunning = false;
  SetSearchClosing(true);
  slideshow->FinishZoomAnimation();
  if (zoomFinder != nullptr) zoomFinder->StopFinder();
  // The store keeps ordinary views only: a deep view is stored as the
  // clamped view about its centre.
  if (DeepViewActive()) settings = FiledSettings();
  if (store) store();
  // The reference worker ends before the renderer and the core it hands to.
  if (deep_ != nullptr) deep_->StopBackground();
  // The queue's finder ends before the pools; the pools stop before the
  // planes and pictures they work on are freed.
  locations = &storedView;
  queuedLocations.reset();
  queue.reset();
  slideshow = &stillPicture;
  sequencer.reset();
  zoomFinder.reset();
  colourPool.StopAll();
  renderPool.StopAll();
  display.colourPool = nullptr;
  display.renderPool = nullptr;
  display.animationPool = nullptr;
  renderer.reset();
  display.frameImage.Free();
  display.cachedImage.Free();
  display.refinedImage.Free();
  planes.Resize(0, 0);
  undo = UndoHistory{};
}

// --- The picture -------------------------------------------------------------

bool SaverCore::ResizePlanes(RenderSize size, int dx, int dy) {
  KillRefreshTimer();
  window_.KillTimer(kInteractionTimer);
  slideshow->FinishZoomAnimation();
  if (!window_.CanAllocate(WindowBufferBytes(size.width, size.height))) {
    StartRefreshTimer(50);
    return false;
  }
  renderer->ResetFrame();  // no slice runs while the planes change
  paintingEnabled = false;
  refresh.phase = kRefreshOff;
  if (dx != 0 || dy != 0) renderer->PanView(dx, dy, false);
  PixelBuffers fresh;
  fresh.Resize(size.width, size.height);
  CopyOverlappingCells(planes, fresh, dx, dy);
  std::swap(planes, fresh);
  render = size;
  display.frameImage.Resize(size.width, size.height);
  display.cachedImage.Resize(size.width, size.height);
  display.refinedImage.Resize(size.width, size.height);
  ResetColouringState(display);
  paintingEnabled = true;
  refresh.phase = kRefreshArmed;
  renderer->ResetFrame();
  renderer->SetFrameActive(true);
  if (zoomFinder != nullptr) {
    zoomFinder->SetSearchSize(size.width, size.height, static_cast<int>(referenceHeight));
  }
  StartRefreshTimer(50);
  return true;
}

void SaverCore::SyncDisplay() {
  display.limit = settings.location.Limit;
  display.slideshowState = slideshow->Running() ? 1 : 0;
  display.zoomTransition = slideshow->ZoomAnimationRunning();
  display.userInteracting = view != nullptr && view->Interacting();
}

void SaverCore::Recolour() {
  SyncDisplay();
  ColourFrame(display, display.frameImage, ColourRequest{});
}

void SaverCore::RecolourAndPaint() {
  Recolour();
  RepaintNow();
}

void SaverCore::ProgressiveColouringRestarts() {
  // A new frame: the monitor windows wait for it to complete.
  pictureCompleted = false;
  RestartProgressiveColouring(display);
}

// While the animated zoom shows its frames the picture belongs to them; the
// new frame is coloured once the animation ends.
void SaverCore::ColourProgressive() {
  if (slideshow->ZoomAnimationRunning()) return;
  SyncDisplay();
  ColourProgressivePicture(display);
  PublishRangeLow(display.rangeLow);
}

void SaverCore::ColourFinal(bool smoothing) {
  if (slideshow->ZoomAnimationRunning()) return;
  SyncDisplay();
  ColourFinalPicture(display, smoothing);
  PublishRangeLow(display.rangeLow);
}

void SaverCore::ColourAnimationFrame(const ColourRequest& request) {
  SyncDisplay();
  ColourFrame(display, display.frameImage, request, true);
}

void SaverCore::StartNewFrame() {
  if (renderer == nullptr) return;
  // A new view: the old planes stand for none of its cells, and cells the
  // walk takes as computed would keep the old picture's values.
  renderer->ClearPlanes();
  renderer->StartFrame();
  if (slideshow->ZoomAnimationRunning()) return;
  refresh.phase = kRefreshArmed;
  StartRefreshTimer(20);
}

void SaverCore::StartRefreshTimer(int periodMs) {
  if (refreshTimer) return;
  window_.SetTimer(kRefreshTimer, periodMs);
  refreshTimer = true;
}

void SaverCore::KillRefreshTimer() {
  window_.KillTimer(kRefreshTimer);
  refreshTimer = false;
}

void SaverCore::OnRefreshTimer(bool minimised) {
  KillRefreshTimer();
  const RefreshTickResult tick =
      RefreshTick(refresh, !planes.Empty(), minimised, display.dissolveOn);
  if (tick.enablePainting) paintingEnabled = true;
  if (tick.recolourAndPaint) RecolourAndPaint();
  const int period = RefreshPeriod(FrameComplete(), slideshow->ZoomAnimationRunning(),
                                   slideshow->Running() || view->animation.animating);
  if (period > 0) StartRefreshTimer(period);
}

void SaverCore::PictureUpdated() {
  pictureCompleted = true;
  pictureShown = false;
}

void SaverCore::RefinedPictureShown() {
  RepaintNow();
  for (int i = 1; i < monitorCount_; ++i) {
    window_.SetMonitorTimer(i, MonitorRefinedDelay(ShortRandom::Next()));
  }
}

bool SaverCore::MonitorCopyDue(int monitor) {
  if (monitor <= 0) return false;
  if (!pictureCompleted) {
    window_.SetMonitorTimer(monitor, kMonitorRetryMs);
    return false;
  }
  Recolour();
  const int delay = pictureShown ? MonitorRepeatDelay(ShortRandom::Next())
                                 : MonitorNewPictureDelay(ShortRandom::Next());
  pictureShown = true;
  window_.SetMonitorTimer(monitor, delay);
  return true;
}

void SaverCore::SaverMouseMoved(const MoveVerdict& verdict) {
  // Any actual movement ends the slow-down, on whichever window it is.
  if (verdict.resetGovernor) governor.ResetGovernor();
}

// --- IdleHost ------------------------------------------------------------------

void SaverCore::RenderTick(int sliceMs) {
  ApplyPendingChanges();
  if (renderer == nullptr || planes.Empty()) return;
  const bool dragging = view != nullptr && view->gesture != kGestureNone;
  const RenderSlice slice =
      ChooseRenderSlice({sliceMs, SlideshowRunning(), dragging, PanDragInProgress()});
  if (deep_ != nullptr) {
    deep_->Prepare(settings, *renderer, planes.width, planes.height, referenceHeight,
                   PanDragInProgress());
    if (deep_->ReferenceWaiting()) {
      // The frame waits for its reference, at most a slice at a time, so
      // the window's events go on being served.
      deep_->WaitForReference(slice.ms > 0 ? slice.ms : RenderSlice::kDefaultMs);
      ApplyPendingChanges();
      deep_->Prepare(settings, *renderer, planes.width, planes.height, referenceHeight,
                     PanDragInProgress());
      if (deep_->ReferenceWaiting()) return;
    }
  }
  renderer->RenderTick(slice);
}

bool SaverCore::RefinementStep() {
  SyncDisplay();
  return RefineTick(display, NowMs());
}

bool SaverCore::PaletteFadeWaiting() {
  return FadeWaiting(settings.palette, view != nullptr && view->animation.animating);
}

void SaverCore::QueueTick() {
  if (queue != nullptr) {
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

// --- The settings dialog's changes ---------------------------------------------

void SaverCore::ChangeIterationRange(int range) {
  RenderSettings& r = settings.render;
  if (r.IterationRange == range) return;
  r.IterationRange = range;
  if (renderer == nullptr) return;
  FractalLocation& location = settings.location;
  const int limit = renderer->ChooseLimit(-1, range, location.Zoom);
  if (limit == location.Limit) return;
  renderer->RetirePixels(location.Limit, limit);
  location.Limit = limit;
  // The retired cells are computed again: the picture is not complete.
  renderer->MarkRefining();
  ResetColouringState(display);
  renderer->SetRestartAt(NowMs() + 500);
  window_.InvalidatePicture();
}

void SaverCore::RestartPicture() {
  if (renderer == nullptr) return;
  CacheImage(display, true, nullptr);
  CacheImage(display, false, &display.frameImage);
  renderer->MarkRefining();
  ResetColouringState(display);
  renderer->SetRestartAt(NowMs() + 250);
  renderer->StartFrame();
  // Every plane, not the counts alone: cells the walk never writes again
  // (coverage above all) would keep the last picture's values.
  renderer->ClearPlanes();
  paintingEnabled = true;
  window_.InvalidatePicture();
}

void SaverCore::RecolourForSettings(bool newPaletteSoon) {
  if (newPaletteSoon) slideshow->PaletteChangeSoon(NowMs() + 500);
  if (renderer == nullptr || renderer->LowestState() == 0) return;
  ResetColouringState(display);
  if (planes.Empty()) return;
  {
    std::lock_guard<std::mutex> hold(display.frameImage.lock);
    ColourRows(display, display.frameImage, ColourRequest{}, -1, -1, false);
  }
  window_.InvalidatePicture();
}

// --- The owner of the picture -----------------------------------------------

void SaverCore::SetOwner(std::thread::id owner) {
  std::lock_guard<std::mutex> hold(changesLock_);
  owner_ = owner;
}

bool SaverCore::OnOwnerThread() const {
  std::lock_guard<std::mutex> hold(changesLock_);
  return owner_ == std::this_thread::get_id();
}

void SaverCore::RunOnOwner(std::function<void()> change) {
  if (OnOwnerThread()) {
    change();
    return;
  }
  std::lock_guard<std::mutex> hold(changesLock_);
  changes_.push_back(std::move(change));
}

void SaverCore::ApplyPendingChanges() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard<std::mutex> hold(changesLock_);
    due.swap(changes_);
  }
  for (std::function<void()>& change : due) change();
}

// --- Snapshots -------------------------------------------------------------------

bool SaverCore::Snapshot() {
  const std::filesystem::path folder = window_.SnapshotFolder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);

  // All rows again on the fine path, without the screen text, and no other
  // colouring until the files are written.
  ++display.fineColouring;
  SyncDisplay();
  {
    std::lock_guard<std::mutex> hold(display.frameImage.lock);
    ColourPictureForSaving(display);
  }
  display.colouringSuspended = true;

  const std::u16string prefix =
      ReadRegString(store_, kOptionsKey, u"AutoSavePrefix", kAutoSavePrefixLimit,
                    std::u16string(kDefaultSnapshotPrefix));
  int next = static_cast<int>(ReadRegDword(store_, kOptionsKey, u"NextIndex", 1));
  std::optional<SnapshotPair> pair;
  // Both names are claimed by creating them new, so a file that appeared
  // since the check is never overwritten; a lost race tries the next number.
  for (int tries = 0; tries < 100; ++tries) {
    pair = ChooseSnapshotPair(
        folder, prefix, next, window_.PictureExtension(), [](const std::filesystem::path& p) {
          std::error_code e;
          return std::filesystem::exists(std::filesystem::symlink_status(p, e));
        });
    if (!pair) break;
    if (window_.ClaimNewFile(pair->picture)) {
      if (window_.ClaimNewFile(pair->location)) break;
      std::filesystem::remove(pair->picture, error);
    }
    next = pair->nextIndex;  // after the last number, 1
    pair.reset();
  }
  bool saved = false;
  if (pair) {
    WriteRegDword(store_, kOptionsKey, u"NextIndex", static_cast<std::uint32_t>(pair->nextIndex));
    const Settings filed = FiledSettings();
    saved = window_.WritePicture(display.frameImage, pair->picture, FormatLocationText(filed)) &&
            SaveLocationFile(filed, pair->location);
    if (!saved) {
      std::filesystem::remove(pair->picture, error);
      std::filesystem::remove(pair->location, error);
    }
  }
  if (saved) window_.PictureSaved(display.frameImage);
  display.colouringSuspended = false;
  --display.fineColouring;
  // The message comes after the saved colouring: it is drawn by the next.
  if (saved) {
    SetScreenText(display.screenText, u"Saved image to " + pair->picture.u16string());
    DebugTrace(("saved " + pair->picture.string()).c_str());
  } else {
    SetScreenText(display.screenText, u"Could not save the image in " + folder.u16string());
  }
  Recolour();
  RepaintNow();
  return saved;
}
