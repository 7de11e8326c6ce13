#include "x_saver.h"

#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/palette_strip.h"
#include "app/plane_resize.h"
#include "app/render_slice_policy.h"
#include "app/texture_randomiser.h"
#include "base/diagnostics_sink.h"
#include "base/elapsed_time.h"
#include "base/shared_random.h"
#include "base/short_random.h"
#include "colour/blend_table.h"
#include "colour/colourizer.h"
#include "colour/palette_bar.h"
#include "colour/palette_generation.h"
#include "colour/refinement_pass.h"
#include "persist/all_settings.h"
#include "persist/location_text.h"
#include "persist/render_scale.h"
#include "persist/settings_catalogue.h"
#include "persist/utf_text.h"
#include "resources/resource_ids.h"
#include "search/search_shared.h"
#include "linux/libpng_encoder.h"
#include "kiv_argument.h"
#include "snapshot_files.h"
#include "staged_file.h"
#include "x_monitors.h"
#include "x_text_painter.h"
#include "x_window_identity.h"

// X last: its macros (None, Bool) would break the core's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

constexpr char kWindowTitle[] = "Kiv Mandelbrot";
constexpr int kDefaultWindowWidth = 960;
constexpr int kDefaultWindowHeight = 600;
constexpr int kWheelNotch = 120;

// A foreign window (XScreenSaver's) can go away under us; the default
// handler would end the program with an error instead of a clean exit.
bool windowGone = false;
int NoteWindowError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) windowGone = true;
  return 0;
}

// The debug lines (the queue's, "Did N of M frames") go to standard error
// only when KIVSAVER_DEBUG is set: XScreenSaver keeps its hacks' stderr.
DiagnosticsSink& Diagnostics() {
  static DiagnosticsSink& sink =
      std::getenv("KIVSAVER_DEBUG") != nullptr ? PlatformDiagnostics() : SilentDiagnostics();
  return sink;
}

int AffinityProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(CPU_COUNT(&set), 1);
}

Cursor BlankCursor(Display* x, Window window) {
  static const char bits[1] = {0};
  Pixmap empty = XCreateBitmapFromData(x, window, bits, 1, 1);
  XColor black{};
  Cursor cursor = XCreatePixmapCursor(x, empty, empty, &black, &black, 0, 0);
  XFreePixmap(x, empty);
  return cursor;
}

}  // namespace

XSaver::XSaver(SaverOptions options)
    : options_(std::move(options)), store_(DefaultSettingsFilePath()) {}

XSaver::~XSaver() {
  if (x_ != nullptr) XCloseDisplay(x_);
}

std::int64_t XSaver::NowMs() { return ElapsedTime(1000.0); }

void XSaver::DebugTrace(const char* text) { Diagnostics().DebugLine(text); }

// --- Start-up and shut-down ----------------------------------------------------

int XSaver::Run() {
  if (!Start()) return 1;
  if (options_.benchFrames > 0) {
    const int code = Bench(options_.benchFrames);
    ShutDown();
    return code;
  }
  const int code = RunMainLoop(*this, *this);
  ShutDown();
  return code;
}

bool XSaver::Start() {
  ElapsedTime(1000.0);  // the time line starts before any other thread exists
  TheSharedRandom().Seed(static_cast<std::int32_t>(std::time(nullptr)));
  ShortRandom::Seed(static_cast<std::uint32_t>(std::time(nullptr)));
  // A location file that cannot be used ends the run before anything opens.
  KivArgument kiv;
  if (!options_.kivFile.empty()) {
    kiv = CheckKivArgument(options_.kivFile);
    if (!kiv.error.empty()) {
      std::fprintf(stderr, "kivsaver: %s\n", kiv.error.c_str());
      return false;
    }
  }
  x_ = XOpenDisplay(nullptr);
  if (x_ == nullptr) {
    std::fprintf(stderr, "kivsaver: cannot open the display %s\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY unset)");
    return false;
  }
  XSetErrorHandler(NoteWindowError);
  monitors_ = ReadMonitors(x_);

  // The frame the first picture is framed for.
  // A window fits the screen with room to spare.
  const int screen = DefaultScreen(x_);
  int frameW = std::min(kDefaultWindowWidth, DisplayWidth(x_, screen) * 4 / 5);
  int frameH = std::min(kDefaultWindowHeight, DisplayHeight(x_, screen) * 4 / 5);
  if (options_.benchFrames > 0) {
    frameW = 1920;
    frameH = 1080;
  } else if (options_.mode == ShowMode::kFullScreen) {
    const ScreenRect& first = monitors_.rects[0];
    frameW = first.right - first.left;
    frameH = first.bottom - first.top;
  } else if (options_.mode != ShowMode::kWindow) {
    XWindowAttributes a{};
    const Window target =
        options_.mode == ShowMode::kRoot ? DefaultRootWindow(x_) : options_.windowId;
    if (!XGetWindowAttributes(x_, target, &a) || windowGone) {
      std::fprintf(stderr, "kivsaver: no window 0x%lx\n", target);
      return false;
    }
    frameW = a.width;
    frameH = a.height;
  }

  SettingsLoadSteps steps;
  steps.afterLocation = [&](Settings& s) {
    if (s.location.Zoom < 0) freshStart_ = true;
    TheSharedRandom().Reseed(0);
  };
  LoadAllSettings(store_, settings, RunKind::Other, &steps);
  ApplyOverrides(options_, settings);

  processors_ = AffinityProcessors();
  workerCount_ = std::clamp(processors_, 2, 32);
  resolutionScale = RenderScale(settings.app.Resolution);
  if (processors_ > 1) colourPool_.SetCount(workerCount_ / 2);
  colourPool_.Start();
  renderPool_.Start();
  colourRunner_ = std::make_unique<WorkerPoolRunner>(colourPool_);
  renderRunner_ = std::make_unique<WorkerPoolRunner>(renderPool_);

  BuildBlendTable(display.blendTable, settings.colour.BlackBlending);
  governor.Configure(settings.app.CPU, settings.app.SlowdownAfter);
  governor.ResetGovernor();
  queue =
      std::make_unique<LocationQueue>(store_, TheSharedRandom(), SystemSleepClock(), Diagnostics());
  view = std::make_unique<InteractiveView>(settings, undo, TheSharedRandom(), viewHost_);
  CreateEngine();
  if (freshStart_) FrameFreshView(frameW, frameH);

  if (!OpenWindow(frameW, frameH)) return false;
  StartPicture();
  if (!kiv.file.empty()) view->DropFiles({Utf8ToUtf16(kiv.file.string())});
  if (options_.mode == ShowMode::kFullScreen) CreateMonitorWindows();

  zoomFinder = std::make_unique<LocationFinder>();
  zoomFinder->SetSearchSize(render.width, render.height, static_cast<int>(referenceHeight));
  sequencer = std::make_unique<Slideshow>(settings, slideshowHost_, TheSharedRandom());
  if (options_.benchFrames == 0) PostCommand(IDM_SLIDESHOW, 1);
  engineRunning = true;
  return true;
}

void XSaver::CreateEngine() {
  renderer = std::make_unique<FrameRenderer>(settings.location, referenceHeight, settings.render,
                                             settings.texture, renderPool_, *this, workerCount_);
  renderer->SetPlanes(&planes);
  textPainter_ = MakeScreenTextPainter();
  display.planes = &planes;
  display.palette = &settings.palette;
  display.colour = &settings.colour;
  display.render = &settings.render;
  display.texture = &settings.texture;
  display.colourPool = colourRunner_.get();
  display.stripCount = processors_;
  display.renderPool = renderRunner_.get();
  display.renderJobs = workerCount_;
  display.textPainter = textPainter_.get();
  display.host = this;
}

void XSaver::FrameFreshView(int frameW, int frameH) {
  // The whole set, centred, in the planes (the window's size times the
  // resolution scale): the location counts in plane pixels.
  const double w = frameW * resolutionScale;
  const double h = frameH * resolutionScale;
  const double zoom = 3.0 * referenceHeight / std::max(std::min(w, h), 1.0);
  settings.location.Zoom = ClampZoom(zoom);
  settings.location.AValue = -0.6 - (w / 2) * settings.location.Zoom / referenceHeight;
  settings.location.BValue = -(h / 2) * settings.location.Zoom / referenceHeight;
}

void XSaver::StartPicture() {
  NewPalette(settings.palette, TheSharedRandom(), settings.colour, settings.location.Function,
             static_cast<std::uint32_t>(NowMs()), false, 0);
  RandomiseTexture(false, {settings.location.Function, settings.render.IterationRange},
                   TheSharedRandom(), settings.texture, settings.colour.Enhance);
  renderer->StartFrame();
}

bool XSaver::OpenWindow(int w, int h) {
  const int screen = DefaultScreen(x_);
  const Window root = RootWindow(x_, screen);
  Visual* visual = DefaultVisual(x_, screen);
  int depth = DefaultDepth(x_, screen);
  long events = ExposureMask | StructureNotifyMask;

  if (options_.mode == ShowMode::kRoot || options_.mode == ShowMode::kWindowId) {
    // Someone else's window: draw, follow its size, never read its input.
    window_ = options_.mode == ShowMode::kRoot ? root : options_.windowId;
    XWindowAttributes a{};
    XGetWindowAttributes(x_, window_, &a);
    visual = a.visual;
    depth = a.depth;
    w = a.width;
    h = a.height;
    XSelectInput(x_, window_, events);
  } else {
    const bool full = options_.mode == ShowMode::kFullScreen;
    int left = 0;
    int top = 0;
    if (full) {
      const ScreenRect& r = monitors_.rects[0];
      left = r.left;
      top = r.top;
      w = r.right - r.left;
      h = r.bottom - r.top;
    }
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(x_, screen);
    a.override_redirect = full ? True : False;
    events |= KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
              PointerMotionMask | FocusChangeMask;
    a.event_mask = events;
    window_ = XCreateWindow(x_, root, left, top, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            0, depth, InputOutput, visual,
                            CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
    ownWindow_ = true;
    SetWindowIdentity(x_, window_);
    XStoreName(x_, window_, kWindowTitle);
    XClassHint hint{const_cast<char*>("kivsaver"), const_cast<char*>("KivSaver")};
    XSetClassHint(x_, window_, &hint);
    deleteWindow_ = XInternAtom(x_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(x_, window_, &deleteWindow_, 1);
    XkbSetDetectableAutoRepeat(x_, True, nullptr);
    if (full) XDefineCursor(x_, window_, BlankCursor(x_, window_));
    XMapRaised(x_, window_);
    if (full) {
      // The saver must see every key; the window manager does not give an
      // override-redirect window the focus.
      for (int i = 0; i < 50; ++i) {
        if (XGrabKeyboard(x_, window_, True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
            GrabSuccess) {
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  if (!SupportedVisual(x_, XVisualIDFromVisual(visual), depth)) {
    std::fprintf(stderr, "kivsaver: the window's visual is not 24- or 32-bit TrueColor RGB\n");
    return false;
  }
  gc_ = XCreateGC(x_, window_, 0, nullptr);
  image_ = std::make_unique<XImageBuffer>(x_, XVisualIDFromVisual(visual), depth,
                                          std::getenv("KIVSAVER_NO_SHM") == nullptr);
  windowWidth_ = w;
  windowHeight_ = h;
  image_->Resize(w, h);

  render = RenderSizeFor(w, h, false, resolutionScale);
  renderer->ResetFrame();
  planes.Resize(render.width, render.height);
  display.frameImage.Resize(render.width, render.height);
  display.cachedImage.Resize(render.width, render.height);
  display.refinedImage.Resize(render.width, render.height);
  offset = PictureOffsetFor(render, {0, 0, w, h}, !embedded(), false, embedded());
  settings.palette.dirty = true;
  refresh.phase = kRefreshArmed;
  Recolour();
  StartRefreshTimer(20);
  return true;
}

void XSaver::CreateMonitorWindows() {
  const int screen = DefaultScreen(x_);
  for (int i = 1; i < monitors_.count; ++i) {
    const ScreenRect& r = monitors_.rects[static_cast<std::size_t>(i)];
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(x_, screen);
    a.override_redirect = True;
    a.event_mask = ExposureMask | PointerMotionMask;
    MonitorWindow& m = monitorWindows_[static_cast<std::size_t>(i)];
    m.window = XCreateWindow(
        x_, RootWindow(x_, screen), r.left, r.top, static_cast<unsigned>(r.right - r.left),
        static_cast<unsigned>(r.bottom - r.top), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
    SetWindowIdentity(x_, m.window);
    XDefineCursor(x_, m.window, BlankCursor(x_, m.window));
    XMapRaised(x_, m.window);
    m.image = std::make_unique<XImageBuffer>(x_, XVisualIDFromVisual(DefaultVisual(x_, screen)),
                                             DefaultDepth(x_, screen),
                                             std::getenv("KIVSAVER_NO_SHM") == nullptr);
    m.image->Resize(r.right - r.left, r.bottom - r.top);
    SetTimer(kMonitorTimerBase + i, MonitorFirstDelay(ShortRandom::Next()));
  }
}

void XSaver::ShutDown() {
  engineRunning = false;
  SetSearchClosing(true);
  if (sequencer) sequencer->FinishZoomAnimation();
  if (zoomFinder != nullptr) zoomFinder->StopFinder();
  if (options_.benchFrames == 0) {
    StoreAllSettings(store_, settings, RunKind::Other, false, 1.0, queue.get());
  }
  // The queue's finder ends before the pools; the pools stop before the
  // planes and pictures they work on are freed.
  queue.reset();
  zoomFinder.reset();
  colourPool_.StopAll();
  renderPool_.StopAll();
  display.colourPool = nullptr;
  display.renderPool = nullptr;
  renderer.reset();
  display.frameImage.Free();
  display.cachedImage.Free();
  display.refinedImage.Free();
  planes.Resize(0, 0);
  for (MonitorWindow& m : monitorWindows_) m.image.reset();
  image_.reset();
  if (x_ != nullptr) {
    if (gc_ != nullptr) XFreeGC(x_, gc_);
    if (ownWindow_) XDestroyWindow(x_, window_);
    XSync(x_, False);
  }
}

// --- The picture on screen ---------------------------------------------------

void XSaver::Paint() {
  if (!paintingEnabled || image_ == nullptr || windowGone) return;
  const WindowPixels out = image_->Pixels();
  if (out.pixels == nullptr) return;
  {
    ImageBitmap& picture = display.frameImage;
    std::lock_guard<std::mutex> hold(picture.lock);
    if (!picture.Exists()) {
      FillBlack(out);
    } else if (PaintsPixelForPixel(embedded(), resolutionScale, render, out.width, out.height)) {
      BlitPlaced(picture, PlacementFor(render, {0, 0, out.width, out.height}, offset, false), out);
    } else {
      BlitScaled(picture, FitPicture(picture.width, picture.height, out.width, out.height), out);
    }
  }
  if (view->stripShown) {
    const std::vector<std::uint32_t> colours = PaletteStripColours(settings.palette, out.width);
    BlitStrip(colours, kPaletteStripRows, SplitMarkerPixel(settings.palette, render.width), out);
  }
  const int dx = -offset.x;
  const int dy = offset.top - offset.y;
  for (const HistogramLine& line :
       HistogramLines(view->histogram, settings.location.Limit, render.width, render.height)) {
    DrawColumn(line.x + dx, line.y0 + dy, line.y1 + dy, line.rgb, out);
  }
  image_->Put(window_, gc_);
}

void XSaver::PaintMonitorCopy(std::size_t monitor) {
  MonitorWindow& m = monitorWindows_[monitor];
  if (m.image == nullptr) return;
  const WindowPixels out = m.image->Pixels();
  if (out.pixels == nullptr) return;
  {
    ImageBitmap& picture = display.frameImage;
    std::lock_guard<std::mutex> hold(picture.lock);
    if (!picture.Exists()) return;
    const CropRect crop = MonitorCrop(out.width, out.height, picture.width, picture.height,
                                      TheSharedRandom().NextUnit());
    BlitCrop(picture, crop, CopyTurnFor(ShortRandom::Next()), out);
  }
  m.image->Put(m.window, gc_);
}

void XSaver::RepaintNow() { Paint(); }

void XSaver::Recolour() {
  SyncDisplay();
  ColourFrame(display, display.frameImage, ColourRequest{});
}

void XSaver::RecolourAndPaint() {
  Recolour();
  RepaintNow();
}

void XSaver::SyncDisplay() {
  display.limit = settings.location.Limit;
  display.slideshowState = SlideshowRunning() ? 1 : 0;
  display.zoomTransition = ZoomAnimationRunning();
  display.userInteracting = view != nullptr && view->Interacting();
}

void XSaver::WindowSizeChanged(int width, int height) {
  if (width == windowWidth_ && height == windowHeight_) return;
  windowWidth_ = width;
  windowHeight_ = height;
  image_->Resize(width, height);
  const RenderSize size = RenderSizeFor(width, height, false, resolutionScale);
  if (!(size == render)) ResizePlanes(size);
  offset = PictureOffsetFor(render, {0, 0, width, height}, !embedded(), false, embedded());
  Paint();
}

void XSaver::ResizePlanes(RenderSize size) {
  KillRefreshTimer();
  KillTimer(kInteractionTimer);
  if (sequencer) sequencer->FinishZoomAnimation();
  renderer->ResetFrame();  // no slice runs while the planes change
  paintingEnabled = false;
  refresh.phase = kRefreshOff;
  PixelBuffers fresh;
  fresh.Resize(size.width, size.height);
  CopyOverlappingCells(planes, fresh, 0, 0);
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
}

void XSaver::ToggleFullScreen() {
  // The window manager does it (EWMH); the size change comes back as a
  // ConfigureNotify like any other.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window_;
  e.xclient.message_type = XInternAtom(x_, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2;  // toggle
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(x_, "_NET_WM_STATE_FULLSCREEN", False));
  e.xclient.data.l[3] = 1;  // from a normal application
  XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
  XFlush(x_);
  fullScreen_ = !fullScreen_;
}

// --- RenderHost and ColourHost ---------------------------------------------

void XSaver::ProgressiveColouringRestarts() {
  pictureCompleted_ = false;
  RestartProgressiveColouring(display);
}

void XSaver::ColourProgressive() {
  if (ZoomAnimationRunning()) return;
  SyncDisplay();
  ColourProgressivePicture(display);
  PublishRangeLow(display.rangeLow);
}

void XSaver::ColourFinal(bool smoothing) {
  if (ZoomAnimationRunning()) return;
  SyncDisplay();
  ColourFinalPicture(display, smoothing);
  PublishRangeLow(display.rangeLow);
}

void XSaver::ColourAnimationFrame(const ColourRequest& request) {
  SyncDisplay();
  ColourFrame(display, display.frameImage, request, true);
}

void XSaver::StartNewFrame() {
  if (renderer == nullptr) return;
  renderer->StartFrame();
  if (ZoomAnimationRunning()) return;
  refresh.phase = kRefreshArmed;
  StartRefreshTimer(20);
}

void XSaver::PictureUpdated() {
  pictureCompleted_ = true;
  pictureShown_ = false;
}

void XSaver::RefinedPictureShown() {
  RepaintNow();
  for (int i = 1; i < monitors_.count; ++i) {
    if (monitorWindows_[static_cast<std::size_t>(i)].window != 0) {
      SetTimer(kMonitorTimerBase + i, 1000);
    }
  }
}

// --- IdleHost ------------------------------------------------------------------

void XSaver::RenderTick(int sliceMs) {
  if (renderer != nullptr && !planes.Empty()) {
    const bool dragging = view->gesture != kGestureNone;
    renderer->RenderTick(
        ChooseRenderSlice({sliceMs, SlideshowRunning(), dragging, view->gesture == kGesturePan}));
  }
}

bool XSaver::RefinementStep() {
  SyncDisplay();
  return RefineTick(display, NowMs());
}

void XSaver::QueueTick() {
  if (queue == nullptr) return;
  QueueConditions c;
  c.function = settings.location.Function;
  c.limit = settings.location.Limit;
  c.iterationRange = settings.render.IterationRange;
  c.searchGrid = sequencer != nullptr ? sequencer->searchGrid() : 10;
  c.systemLoad = governor.SmoothedLoad();
  c.gestureActive = display.userInteracting;
  queue->SetConditions(c);
  queue->QueueTick();
}

// --- Timers and commands -------------------------------------------------------

void XSaver::SetTimer(int id, int periodMs) { timers_.Set(id, periodMs, NowMs()); }
void XSaver::KillTimer(int id) { timers_.Kill(id); }

void XSaver::StartRefreshTimer(int periodMs) {
  if (!timers_.Running(kRefreshTimer)) SetTimer(kRefreshTimer, periodMs);
}

void XSaver::PostCommand(int id, std::intptr_t lParam) { commands_.emplace_back(id, lParam); }

void XSaver::OnRefreshTimer() {
  KillRefreshTimer();
  const RefreshTickResult tick = RefreshTick(refresh, !planes.Empty(), false, display.dissolveOn);
  if (tick.enablePainting) paintingEnabled = true;
  if (tick.recolourAndPaint) RecolourAndPaint();
  const int period = RefreshPeriod(FrameComplete(), ZoomAnimationRunning(),
                                   SlideshowRunning() || view->animation.animating);
  if (period > 0) StartRefreshTimer(period);
}

void XSaver::OnTimer(int id) {
  switch (id) {
    case kRefreshTimer:
      OnRefreshTimer();
      return;
    case kInteractionTimer:
      view->InteractionTimer();
      return;
    case kSlideshowTimer:
      if (sequencer) sequencer->TimerStep();
      return;
    case kColourAnimationTimer:
      view->ColourAnimationTimer();
      return;
    default:
      break;
  }
  const int monitor = id - kMonitorTimerBase;
  KillTimer(id);
  if (monitor <= 0 || monitor >= monitors_.count) return;
  if (!pictureCompleted_) {
    SetTimer(id, kMonitorRetryMs);
    return;
  }
  Recolour();
  PaintMonitorCopy(static_cast<std::size_t>(monitor));
  const int delay = pictureShown_ ? MonitorRepeatDelay(ShortRandom::Next())
                                  : MonitorNewPictureDelay(ShortRandom::Next());
  pictureShown_ = true;
  SetTimer(id, delay);
}

void XSaver::OnCommand(int id, std::intptr_t lParam) {
  switch (id) {
    case IDM_NEXT_IMAGE:
      if (sequencer) sequencer->NextImage(static_cast<int>(lParam));
      return;
    case IDM_SLIDESHOW:
      if (sequencer) sequencer->StartStop(lParam);
      return;
    case IDM_FULL_SCREEN:
      if (embedded()) ToggleFullScreen();
      return;
    case IDM_EXIT:
      RequestQuit();
      return;
    default:
      view->Command(id, lParam);
      return;
  }
}

// --- Events ----------------------------------------------------------------------

MessagePump::Outcome XSaver::Dispatch(bool wait) {
  for (;;) {
    if (quit_ || windowGone) return Outcome::Quit;
    if (!commands_.empty()) {
      const auto [id, lParam] = commands_.front();
      commands_.pop_front();
      OnCommand(id, lParam);
      return Outcome::Dispatched;
    }
    if (XPending(x_) > 0) {
      XEvent event;
      XNextEvent(x_, &event);
      OnEvent(event);
      return Outcome::Dispatched;
    }
    if (const std::optional<int> id = timers_.TakeDue(NowMs())) {
      OnTimer(*id);
      return Outcome::Dispatched;
    }
    if (!WaitForInput(wait ? timers_.MsUntilNext(NowMs()) : 0) && !wait) return Outcome::Empty;
  }
}

bool XSaver::WaitForInput(int timeoutMs) {
  XFlush(x_);
  pollfd fds[2] = {{ConnectionNumber(x_), POLLIN, 0}, {signalFd_, POLLIN, 0}};
  const int ready = poll(fds, signalFd_ >= 0 ? 2 : 1, timeoutMs);
  if (ready <= 0) return false;
  if (signalFd_ >= 0 && (fds[1].revents & POLLIN) != 0) {
    char byte;
    if (read(signalFd_, &byte, 1) > 0) quit_ = true;
  }
  return true;
}

void XSaver::OnEvent(_XEvent& event) {
  for (int i = 1; i < monitors_.count; ++i) {
    MonitorWindow& m = monitorWindows_[static_cast<std::size_t>(i)];
    if (m.window == 0 || event.xany.window != m.window) continue;
    if (event.type == MotionNotify) {
      const MoveVerdict v = m.mouse.Move(event.xmotion.x, event.xmotion.y);
      if (v.close) RequestQuit();
    }
    return;  // monitor windows show black until their first copy
  }
  switch (event.type) {
    case Expose:
      if (event.xexpose.count == 0) Paint();
      return;
    case ConfigureNotify:
      if (event.xconfigure.window == window_) {
        WindowSizeChanged(event.xconfigure.width, event.xconfigure.height);
      }
      return;
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) RequestQuit();
      return;
    case KeyPress:
    case KeyRelease:
      OnKey(event);
      return;
    case ButtonPress:
    case ButtonRelease:
      OnButton(event);
      return;
    case MotionNotify:
      OnMotion(event.xmotion.x, event.xmotion.y);
      return;
    case FocusIn:
    case FocusOut:
      if (event.xfocus.mode == NotifyNormal) mouse_.ActivationChanged();
      return;
    default:
      return;
  }
}

void XSaver::OnKey(_XEvent& event) {
  XKeyEvent& key = event.xkey;
  const bool press = event.type == KeyPress;
  const std::size_t code = key.keycode & 0xFF;
  if (!press) {
    keysDown_[code] = false;
    return;
  }
  const bool repeat = keysDown_[code];
  keysDown_[code] = true;
  char text[8] = {};
  KeySym sym = NoSymbol;
  const int length = XLookupString(&key, text, sizeof text, &sym, nullptr);
  if (sym == XK_F11) {
    if (embedded()) ToggleFullScreen();
    return;
  }
  // F12 saves on its first press only, P on every press and repeat.
  if ((sym == XK_F12 && !repeat) || sym == XK_p || sym == XK_P) {
    Snapshot();
    return;
  }
  const bool alt = sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R ||
                   (key.state & Mod1Mask) != 0;
  if (alt) {
    if (SaverInputAction(InputKind::SystemKey, embedded()) == InputAction::CloseThenDefault) {
      RequestQuit();
    }
    return;
  }
  if (length != 1) return;  // Shift, arrows, function keys: not characters
  const auto c = static_cast<char16_t>(static_cast<unsigned char>(text[0]));
  if (view->Character(c)) return;
  if (embedded()) {
    // The window is closed with Escape or the window manager; other keys
    // the view does not use do nothing there.
    if (c == 0x1B) RequestQuit();
    return;
  }
  if (SaverInputAction(InputKind::Character, false) == InputAction::Close) RequestQuit();
}

void XSaver::OnButton(const _XEvent& event) {
  const XButtonEvent& button = event.xbutton;
  const bool press = event.type == ButtonPress;
  if (button.button == Button4 || button.button == Button5) {
    if (press) view->Wheel(button.button == Button4 ? kWheelNotch : -kWheelNotch);
    return;
  }
  if (button.button > Button5) return;  // sideways scrolling
  const MouseButton which = button.button == Button1   ? MouseButton::kLeft
                            : button.button == Button3 ? MouseButton::kRight
                                                       : MouseButton::kMiddle;
  if (!press) {
    view->Release(which, button.x, button.y);
    return;
  }
  const bool shift = (button.state & ShiftMask) != 0;
  const bool ctrl = (button.state & ControlMask) != 0;
  if (view->Press(which, shift, ctrl, button.x, button.y)) return;
  // The cursor nudge of the Windows saver is not needed: X sends no
  // pointer moves of its own when the saver's window goes.
  if (SaverInputAction(InputKind::ButtonDown, embedded()) != InputAction::Default) RequestQuit();
}

void XSaver::OnMotion(int x, int y) {
  if (embedded()) {
    // Only the newest position matters to the view's gestures; a drag that
    // recolours for every queued move would lag behind the hand.
    XEvent newer;
    while (XCheckTypedWindowEvent(x_, window_, MotionNotify, &newer)) {
      x = newer.xmotion.x;
      y = newer.xmotion.y;
    }
    view->Move(x, y);
    return;
  }
  // The saver's rule counts every move, so none is merged here.
  const MoveVerdict v = mouse_.Move(x, y);
  if (v.resetGovernor) governor.ResetGovernor();
  if (v.close) RequestQuit();
}

// --- Snapshots -------------------------------------------------------------------

void XSaver::Snapshot() {
  const std::optional<std::filesystem::path> chosen =
      SnapshotFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME"));
  std::error_code error;
  const std::filesystem::path folder = chosen ? *chosen : std::filesystem::current_path(error);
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

  int next = static_cast<int>(ReadRegDword(store_, kOptionsKey, u"NextIndex", 1));
  std::optional<SnapshotPair> pair;
  // The names are claimed by creating them new, so a file that appeared
  // since the check is never overwritten; a lost race tries the next number.
  for (int tries = 0; tries < 100; ++tries) {
    pair = ChooseSnapshotPair(
        folder, settings.app.AutoSavePrefix, next, [](const std::filesystem::path& p) {
          std::error_code e;
          return std::filesystem::exists(std::filesystem::symlink_status(p, e));
        });
    if (!pair) break;
    if (CreateNewFile(pair->picture)) {
      if (CreateNewFile(pair->location)) break;
      std::filesystem::remove(pair->picture, error);
    }
    next = pair->number + 1;
    pair.reset();
  }
  bool saved = false;
  if (pair) {
    WriteRegDword(store_, kOptionsKey, u"NextIndex", static_cast<std::uint32_t>(pair->nextIndex));
    const ImageBitmap& image = display.frameImage;
    const BottomUpRows rows{image.width, image.height, image.stride,
                            reinterpret_cast<const std::uint8_t*>(image.pixels.data())};
    const std::string text = Utf16ToUtf8(FormatLocationText(settings));
    LibpngEncoder png;
    saved = png.Write(rows, pair->picture, text);
    if (saved) WriteLocationText(settings, &pair->location, nullptr);
    if (!saved) {
      std::filesystem::remove(pair->picture, error);
      std::filesystem::remove(pair->location, error);
    }
  }
  display.colouringSuspended = false;
  --display.fineColouring;
  // The message comes after the saved colouring: it is drawn by the next.
  if (saved) {
    SetScreenText(display.screenText, u"Saved image to " + Utf8ToUtf16(pair->picture.string()));
    std::fprintf(stderr, "kivsaver: saved %s\n", pair->picture.c_str());
  } else {
    SetScreenText(display.screenText,
                  u"Could not save the image in " + Utf8ToUtf16(folder.string()));
  }
  Recolour();
  RepaintNow();
}
