/*
 * Runs the saver on an X display: it opens or adopts a window, feeds X events, timers, queued
 * commands and signals to the shared core, and paints the core's picture. Run calls Start, then
 * the main loop or the timing run, then ShutDown. The loop comes back through Dispatch, which
 * handles one item per call. Painting copies the shared frameImage, under its lock, into a
 * window-sized image that is put to the server. The file-wide flag windowGone, set by the X error
 * handler, stops painting and ends the loop.
 */
#include "x_saver.h"

#include <poll.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/palette_strip.h"
#include "base/diagnostics_sink.h"
#include "base/elapsed_time.h"
#include "base/shared_random.h"
#include "base/short_random.h"
#include "colour/colourizer.h"
#include "colour/palette_bar.h"
#include "persist/all_settings.h"
#include "persist/render_scale.h"
#include "persist/snapshot_name.h"
#include "persist/utf_text.h"
#include "resources/resource_ids.h"
#include "search/search_shared.h"
#include "linux/png_encoder.h"
#include "kiv_argument.h"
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
// Xlib ignores the returned value. Requests are sent without waiting, so the error for a vanished
// window may come in long after the call that caused it; hence a flag that Paint and Dispatch
// test, not a result at the call. Other X errors are passed over.
int NoteWindowError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) windowGone = true;
  return 0;
}

// The debug lines (the queue's, "Did N of M frames") go to standard error
// only when KIVSAVER_DEBUG is set: XScreenSaver keeps its hacks' stderr.
DiagnosticsSink& Diagnostics() {
  // The environment is looked at once, on the first call; setting the variable later changes
  // nothing.
  static DiagnosticsSink& sink =
      std::getenv("KIVSAVER_DEBUG") != nullptr ? PlatformDiagnostics() : SilentDiagnostics();
  return sink;
}

// Counts the processors this process may run on, which can be fewer than the machine has, and
// gives at least 1.
int AffinityProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(CPU_COUNT(&set), 1);
}

Cursor BlankCursor(Display* x, Window window) {
  static const char bits[1] = {0};
  // The one zero bit serves as both shape and mask. A zero mask bit draws nothing, so the pointer
  // is invisible whatever its colour.
  Pixmap empty = XCreateBitmapFromData(x, window, bits, 1, 1);
  XColor black{};
  Cursor cursor = XCreatePixmapCursor(x, empty, empty, &black, &black, 0, 0);
  // The server keeps what the cursor needs, so the pixmap can go at once.
  XFreePixmap(x, empty);
  return cursor;
}

}  // namespace

// Opens no display and starts no engine; that is left to Start, which can fail and say so.
XSaver::XSaver(SaverOptions options)
    : options_(std::move(options)),
      store_(DefaultSettingsFilePath()),
      textPainter_(MakeScreenTextPainter()),
      core_(*this, store_, Diagnostics()) {}

XSaver::~XSaver() {
  // Everything that still uses the display goes before it closes: the
  // images detach their shared memory from the server.
  ShutDown(false);
  if (x_ != nullptr) XCloseDisplay(x_);
}

void XSaver::DebugLine(const char* line) { Diagnostics().DebugLine(line); }

// --- Start-up and shut-down ----------------------------------------------------

int XSaver::Run() {
  if (!Start()) {
    // Start may have stopped halfway, so ShutDown tests what exists before it lets go of it.
    ShutDown(false);
    return 1;
  }
  int code = 0;
  if (options_.benchFrames > 0) {
    code = Bench(options_.benchFrames);
  } else {
    code = RunMainLoop(*this, core_);
  }
  // A timing run leaves the stored settings as they were.
  ShutDown(options_.benchFrames == 0);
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
  // The handler is set before the first request that names a foreign window, so a wrong id is
  // reported below instead of ending the program in Xlib's default handler.
  XSetErrorHandler(NoteWindowError);
  monitors_ = ReadMonitors(x_);

  // The frame the first picture is framed for.
  // A window fits the screen with room to spare.
  const int screen = DefaultScreen(x_);
  // Four fifths of the screen at most: 1920 wide allows 1536, so the default 960 stands; 1024 wide
  // gives 819.
  int frameW = std::min(kDefaultWindowWidth, DisplayWidth(x_, screen) * 4 / 5);
  int frameH = std::min(kDefaultWindowHeight, DisplayHeight(x_, screen) * 4 / 5);
  // A timing run starts from a fixed size, but OpenWindow replaces it when the window is the root,
  // a given one or the full-screen one.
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
    // This call waits for the server's reply, so an error for a bad id has already set windowGone
    // when it returns.
    if (!XGetWindowAttributes(x_, target, &a) || windowGone) {
      std::fprintf(stderr, "kivsaver: no window 0x%lx\n", target);
      return false;
    }
    frameW = a.width;
    frameH = a.height;
  }

  Settings& settings = core_.settings;
  bool freshStart = false;
  SettingsLoadSteps steps;
  steps.afterLocation = [&](Settings& s) {
    if (s.location.Zoom < 0) freshStart = true;
    TheSharedRandom().Reseed(0);
  };
  LoadAllSettings(store_, settings, RunKind::Other, &steps);
  // Goes after loading, so that the command line wins, and before the render scale below is worked
  // out from Resolution.
  ApplyOverrides(options_, settings);

  const int processors = AffinityProcessors();
  core_.resolutionScale = RenderScale(settings.app.Resolution);
  // Every kivsaver view frames a location as the full-screen saver does, so
  // that kivrender draws its snapshots again.
  core_.referenceHeight = kSaverReferenceHeight;
  CoreRole role;
  role.embedded = embedded();
  role.explains = embedded();
  if (options_.deep && embedded()) core_.EnableDeepZoom(deepPrecision_);
  // The last argument stays within 2 to 32: one processor passes 2, and 64 pass 32.
  core_.StartEngine(role, processors, std::clamp(processors, 2, 32));
  // Framing a fresh view needs the render size, which depends on the scale set above, so the note
  // taken while loading is acted on here.
  if (freshStart) {
    const RenderSize picture = RenderSizeFor(frameW, frameH, false, core_.resolutionScale);
    core_.FrameFreshView(picture.width, picture.height);
  }

  if (!OpenWindow(frameW, frameH)) return false;
  core_.StartPicture();
  // The file goes in the way a dropped one does, which is why its path had to fit the drop limit.
  // It follows StartPicture and so replaces the location the settings brought.
  if (!kiv.file.empty()) core_.view->DropFiles({Utf8ToUtf16(kiv.file.string())});
  if (options_.mode == ShowMode::kFullScreen) CreateMonitorWindows();

  core_.StartSlideshow();
  // Queued, not called: it runs on the first pass of Dispatch, after Start has finished. The
  // timing run does not queue it.
  if (options_.benchFrames == 0) PostCommand(IDM_SLIDESHOW, 1);
  core_.engineRunning = true;
  return true;
}
// Adopts a foreign window or creates one, then makes the graphics context, the image and the first
// picture for it. The size passed in holds for the plain window; in the other modes w and h are
// replaced by the real ones.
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
    // The image must match the depth and visual of the window it is put into, and a foreign window
    // need not have the screen's defaults.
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
    // Override-redirect keeps the window manager from placing, framing or covering the full-screen
    // window by its own rules.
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
    // Without this protocol a window manager would close the window by cutting the connection;
    // with it OnEvent gets a message and can end the run in order.
    XSetWMProtocols(x_, window_, &deleteWindow_, 1);
    // A held key then sends presses without releases in between, which lets OnKey tell a repeat
    // from a new press.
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
        // The grab fails while the window is not yet viewable or another client holds the
        // keyboard. Fifty tries 20 ms apart wait about a second, after which the saver goes on
        // without the grab.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  if (!SupportedVisual(x_, XVisualIDFromVisual(visual), depth)) {
    std::fprintf(stderr, "kivsaver: the window's visual is not 24- or 32-bit TrueColor RGB\n");
    return false;
  }
  gc_ = XCreateGC(x_, window_, 0, nullptr);
  // Setting KIVSAVER_NO_SHM to anything, even an empty value, turns shared memory off.
  image_ = std::make_unique<XImageBuffer>(x_, XVisualIDFromVisual(visual), depth,
                                          std::getenv("KIVSAVER_NO_SHM") == nullptr);
  windowWidth_ = w;
  windowHeight_ = h;
  image_->Resize(w, h);

  const RenderSize size = RenderSizeFor(w, h, false, core_.resolutionScale);
  // Too little memory is reported but does not fail the start; Paint fills the window with black
  // while no picture exists.
  if (!core_.SizeFirstPicture(
          size, PictureOffsetFor(size, {0, 0, w, h}, !embedded(), false, embedded()))) {
    std::fprintf(stderr, "kivsaver: not enough memory for a %dx%d picture\n", size.width,
                 size.height);
  }
  return true;
}

void XSaver::CreateMonitorWindows() {
  const int screen = DefaultScreen(x_);
  // Monitor 0 is covered by the main window, so the copies start at 1 and entry 0 of
  // monitorWindows_ stays unused.
  for (int i = 1; i < monitors_.count; ++i) {
    const ScreenRect& r = monitors_.rects[static_cast<std::size_t>(i)];
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(x_, screen);
    a.override_redirect = True;
    // No key events are asked for here: the main window grabs the keyboard.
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
    // Comes after the window is made, because SetMonitorTimer ignores a monitor that has none. The
    // random delay lets the copies appear at different moments.
    SetMonitorTimer(i, MonitorFirstDelay(ShortRandom::Next()));
  }
  core_.MonitorWindowsOpened(monitors_.count);
}

void XSaver::ShutDown(bool store) {
  // Once only: a failed start-up ends here from Run, and the destructor
  // calls it again.
  if (core_.renderer != nullptr) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "kivsaver: longest time between looks at the events: %.1f ms\n", longestStallMs_);
    DebugLine(line);
    core_.ShutDown([&] {
      if (store)
        StoreAllSettings(store_, core_.settings, RunKind::Other, false, 1.0, core_.locations);
    });
  }
  // The images go while the display is still open, since giving up their shared memory takes a
  // request to the server.
  for (MonitorWindow& m : monitorWindows_) m.image.reset();
  image_.reset();
  if (x_ != nullptr) {
    if (gc_ != nullptr) XFreeGC(x_, gc_);
    gc_ = nullptr;
    // A foreign window is left alone. The monitor windows are not destroyed here; the server
    // removes them when the connection closes.
    if (ownWindow_) XDestroyWindow(x_, window_);
    ownWindow_ = false;
    // Waits until the server has worked through the requests, so late errors still reach
    // NoteWindowError.
    XSync(x_, False);
  }
}

// --- The picture on screen ---------------------------------------------------

void XSaver::Paint() {
  // Draws one full frame: the help picture or the current picture, then the palette strip and the
  // histogram on top, then the transfer to the window. It can be called before a picture exists or
  // after the window has gone.
  if (!core_.paintingEnabled || image_ == nullptr || windowGone) return;
  const RenderSize& render = core_.render;
  const PictureOffset& offset = core_.offset;
  Settings& settings = core_.settings;
  const InteractiveView& view = *core_.view;
  const WindowPixels out = image_->Pixels();
  if (out.pixels == nullptr) return;
  const auto blit = [&](const ImageBitmap& picture) {
    if (!picture.Exists()) {
      FillBlack(out);
    } else if (PaintsPixelForPixel(embedded(), core_.resolutionScale, render, out.width,
                                   out.height)) {
      BlitPlaced(picture, PlacementFor(render, {0, 0, out.width, out.height}, offset, false), out);
    } else {
      BlitScaled(picture, FitPicture(picture.width, picture.height, out.width, out.height), out);
    }
  };
  // Help takes the place of the picture and is not the shared frame image, so it is drawn without
  // that lock.
  if (const ImageBitmap* help = core_.HelpPicture()) {
    blit(*help);
  } else {
    ImageBitmap& picture = core_.display.frameImage;
    // Held for the copy alone and released before Put, which waits for the server and would
    // otherwise keep other users of the picture waiting.
    std::lock_guard<std::mutex> hold(picture.lock);
    blit(picture);
  }
  // The strip and the lines go into the window buffer, not the picture, so the next Paint without
  // them shows the picture whole again.
  if (view.stripShown) {
    const std::vector<std::uint32_t> colours = PaletteStripColours(settings.palette, out.width);
    BlitStrip(colours, kPaletteStripRows, SplitMarkerPixel(settings.palette, render.width), out);
  }
  // Moves lines from picture to window coordinates: with offset.x 40 a line at column 100 is drawn
  // at 60; with top 10 and y 30 it moves up by 20 rows.
  const int dx = -offset.x;
  const int dy = offset.top - offset.y;
  for (const HistogramLine& line :
       HistogramLines(view.histogram, settings.location.Limit, render.width, render.height)) {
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
    ImageBitmap& picture = core_.display.frameImage;
    std::lock_guard<std::mutex> hold(picture.lock);
    // Without a picture nothing is put, and the window keeps what it shows.
    if (!picture.Exists()) return;
    // Crop position and turn are drawn at random for each copy, so two copies of one picture
    // usually differ.
    const CropRect crop = MonitorCrop(out.width, out.height, picture.width, picture.height,
                                      TheSharedRandom().NextUnit());
    BlitCrop(picture, crop, CopyTurnFor(ShortRandom::Next()), out);
  }
  m.image->Put(m.window, gc_);
}

void XSaver::WindowSizeChanged(int width, int height) {
  // ConfigureNotify also reports moves, which need no new image.
  if (width == windowWidth_ && height == windowHeight_) return;
  windowWidth_ = width;
  windowHeight_ = height;
  image_->Resize(width, height);
  const RenderSize size = RenderSizeFor(width, height, false, core_.resolutionScale);
  // A new window size can lead to the same render size; the planes are then kept and just the
  // offset below is worked out again.
  if (!(size == core_.render)) core_.ResizePlanes(size, 0, 0);
  core_.offset =
      PictureOffsetFor(core_.render, {0, 0, width, height}, !embedded(), false, embedded());
  Paint();
}

void XSaver::ToggleFullScreen() {
  // The window manager does it (EWMH); the size change comes back as a
  // ConfigureNotify like any other.
  XEvent e{};
  // The fields not set here stay zero from the initialiser; l[2] at zero means that no second
  // property is changed.
  e.xclient.type = ClientMessage;
  e.xclient.window = window_;
  e.xclient.message_type = XInternAtom(x_, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2;  // toggle
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(x_, "_NET_WM_STATE_FULLSCREEN", False));
  e.xclient.data.l[3] = 1;  // from a normal application
  // EWMH wants the request sent to the root window with these two masks, which is how it reaches
  // the window manager.
  XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
  XFlush(x_);
  // Notes the request just made, not an answer from the window manager.
  fullScreen_ = !fullScreen_;
}

// --- RenderHost and ColourHost ---------------------------------------------

// --- SaverWindow -----------------------------------------------------------------

void XSaver::SetTimer(int id, int periodMs) { timers_.Set(id, periodMs, core_.NowMs()); }
void XSaver::KillTimer(int id) { timers_.Kill(id); }

void XSaver::SetMonitorTimer(int monitor, int periodMs) {
  if (monitor <= 0 || monitor >= monitors_.count) return;
  if (monitorWindows_[static_cast<std::size_t>(monitor)].window == 0) return;
  // Monitor timers share one table with the core's, numbered from kMonitorTimerBase; OnTimer
  // subtracts the base to get the monitor back.
  SetTimer(kMonitorTimerBase + monitor, periodMs);
}

// Lets code inside an event or timer handler ask for a command without running it on the spot. The
// queue has no lock, so it belongs to the thread that dispatches.
void XSaver::PostCommand(int id, std::intptr_t lParam) { commands_.emplace_back(id, lParam); }

bool XSaver::CanAllocate(std::uint64_t bytes) {
  struct sysinfo info {};
  // When the system gives no figures the request is let through.
  if (sysinfo(&info) != 0) return true;
  const std::uint64_t spare =
      (static_cast<std::uint64_t>(info.freeram) + info.bufferram + info.freeswap) * info.mem_unit;
  return bytes < spare;
}

std::filesystem::path XSaver::SnapshotFolder() {
  const std::optional<std::filesystem::path> chosen =
      ::SnapshotFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME"));
  std::error_code error;
  // If the current folder cannot be found the path is empty, and file names joined to it are
  // relative.
  return chosen ? *chosen : std::filesystem::current_path(error);
}

bool XSaver::ClaimNewFile(const std::filesystem::path& path) { return CreateNewFile(path); }

bool XSaver::WritePicture(ImageBitmap& image, const std::filesystem::path& path,
                          const std::u16string& locationText) {
  // Held until the file is written, because the encoder reads the pixels in place through rows.
  std::lock_guard<std::mutex> hold(image.lock);
  const BottomUpRows rows{image.width, image.height, image.stride,
                          reinterpret_cast<const std::uint8_t*>(image.pixels.data())};
  PngEncoder png;
  const bool written = png.Write(rows, path, Utf16ToUtf8(locationText));
  if (written) std::fprintf(stderr, "kivsaver: saved %s\n", path.c_str());
  return written;
}

// --- Timers and commands -------------------------------------------------------

void XSaver::OnTimer(int id) {
  switch (id) {
    case SaverCore::kRefreshTimer:
      core_.OnRefreshTimer(false);
      return;
    case SaverCore::kInteractionTimer:
      core_.view->InteractionTimer();
      return;
    case SaverCore::kSlideshowTimer:
      core_.slideshow->TimerStep();
      return;
    case SaverCore::kColourAnimationTimer:
      core_.view->ColourAnimationTimer();
      return;
    default:
      break;
  }
  const int monitor = id - kMonitorTimerBase;
  // Table timers repeat, but a copy is due once. The timer is killed before MonitorCopyDue is
  // asked, so that a new delay set from there would not be wiped out.
  KillTimer(id);
  if (monitor <= 0 || monitor >= monitors_.count) return;
  if (core_.MonitorCopyDue(monitor)) PaintMonitorCopy(static_cast<std::size_t>(monitor));
}

void XSaver::OnCommand(int id, std::intptr_t lParam) {
  switch (id) {
    case IDM_NEXT_IMAGE:
      if (core_.sequencer) core_.sequencer->NextImage(static_cast<int>(lParam));
      return;
    case IDM_SLIDESHOW:
      core_.slideshow->StartStop(lParam);
      return;
    case IDM_FULL_SCREEN:
      if (embedded()) ToggleFullScreen();
      return;
    case IDM_EXIT:
      RequestQuit();
      return;
    default:
      // Commands that do not concern the window or the slideshow belong to the interactive view.
      core_.view->Command(id, lParam);
      return;
  }
}

// --- Events ----------------------------------------------------------------------

namespace {
// A wait for the events that a user notices.
constexpr double kReportedStallMs = 50.0;
}  // namespace

// Handles at most one item and returns, in a fixed order: signal, end of run, commands, X events,
// timers. With wait set it sleeps until something comes; without it, it reports Empty, as the
// timing run needs between idle steps.
MessagePump::Outcome XSaver::Dispatch(bool wait) {
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    // A zero time means that this is the first look, with nothing to measure from.
    if (lastLook_ != std::chrono::steady_clock::time_point{}) {
      const double ms = std::chrono::duration<double, std::milli>(now - lastLook_).count();
      longestStallMs_ = std::max(longestStallMs_, ms);
      if (ms >= kReportedStallMs) {
        char line[80];
        std::snprintf(line, sizeof line, "kivsaver: the events waited %.1f ms\n", ms);
        DebugLine(line);
      }
    }
    lastLook_ = now;
    // The signal pipe is read on every pass, whatever else is due: a steady
    // stream of events, commands or timers must not hold off a SIGTERM.
    if (SignalArrived()) RequestQuit();
    if (core_.closing || windowGone) return Outcome::Quit;
    if (!commands_.empty()) {
      // Copied and removed before it runs, since the handler may post further commands to the same
      // queue.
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
    // Reached when no X event is pending, so a timer can fire late; the table then fires it once
    // and does not catch up.
    if (const std::optional<int> id = timers_.TakeDue(core_.NowMs())) {
      OnTimer(*id);
      return Outcome::Dispatched;
    }
    if (!wait) return Outcome::Empty;
    // Without timers the timeout is -1, and poll waits until the display or the signal pipe has
    // something.
    WaitForInput(timers_.MsUntilNext(core_.NowMs()));
    // Time spent asleep is not a stall, so the measurement starts again from here.
    lastLook_ = std::chrono::steady_clock::now();
  }
}

bool XSaver::SignalArrived() {
  if (signalFd_ < 0) return false;
  char byte;
  // The pipe is read until empty, so several signals count as one. This relies on its non-blocking
  // mode: on a blocking pipe the last read would hang.
  bool arrived = false;
  while (read(signalFd_, &byte, 1) > 0) arrived = true;
  return arrived;
}

void XSaver::WaitForInput(int timeoutMs) {
  // Requests still in Xlib's buffer have to go out before sleeping, or the server would have
  // nothing to answer.
  XFlush(x_);
  pollfd fds[2] = {{ConnectionNumber(x_), POLLIN, 0}, {signalFd_, POLLIN, 0}};
  // The result is not needed: after a timeout, an interruption or input alike, Dispatch looks at
  // its sources again.
  poll(fds, signalFd_ >= 0 ? 2 : 1, timeoutMs);
}

void XSaver::OnEvent(_XEvent& event) {
  for (int i = 1; i < monitors_.count; ++i) {
    MonitorWindow& m = monitorWindows_[static_cast<std::size_t>(i)];
    if (m.window == 0 || event.xany.window != m.window) continue;
    if (event.type == MotionNotify) {
      // Each monitor window follows the pointer with its own state, because positions are relative
      // to the window.
      const MoveVerdict v = m.mouse.Move(event.xmotion.x, event.xmotion.y);
      core_.SaverMouseMoved(v);
      if (v.close) RequestQuit();
    }
    return;  // monitor windows show black until their first copy
  }
  switch (event.type) {
    case Expose:
      // The server sends one Expose for each uncovered rectangle, with count falling to 0;
      // painting at the last is enough since Paint redraws the whole window.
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
      // A keyboard grab, such as the one OpenWindow makes, also causes focus events, with another
      // mode; they are no change of activation.
      if (event.xfocus.mode == NotifyNormal) mouse_.ActivationChanged();
      return;
    default:
      return;
  }
}

// Offers a key in turn to help, the window's own shortcuts, the Alt rule and the view; what is
// left closes the saver, or in the explorer window does so for Escape alone.
void XSaver::OnKey(_XEvent& event) {
  XKeyEvent& key = event.xkey;
  const bool press = event.type == KeyPress;
  const std::size_t code = key.keycode & 0xFF;
  if (!press) {
    keysDown_[code] = false;
    return;
  }
  // Still marked down from an earlier press means auto-repeat, as releases are not sent while the
  // key is held.
  const bool repeat = keysDown_[code];
  keysDown_[code] = true;
  char text[8] = {};
  KeySym sym = NoSymbol;
  const int length = XLookupString(&key, text, sizeof text, &sym, nullptr);
  // Shift or Ctrl alone is half of a key still to come, not a key.
  if (!IsModifierKey(sym) &&
      core_.HelpKey(sym == XK_F1, length == 1 ? static_cast<unsigned char>(text[0]) : 0, repeat)) {
    return;
  }
  if (sym == XK_F11) {
    if (embedded()) ToggleFullScreen();
    return;
  }
  // F12 saves on its first press only, P on every press and repeat.
  if ((sym == XK_F12 && !repeat) || sym == XK_p || sym == XK_P) {
    core_.Snapshot();
    return;
  }
  const bool alt = sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R ||
                   (key.state & Mod1Mask) != 0;
  // Keys with Alt stop here and are not passed to the view as characters.
  if (alt) {
    if (SaverInputAction(InputKind::SystemKey, embedded()) == InputAction::CloseThenDefault) {
      RequestQuit();
    }
    return;
  }
  if (length != 1) return;  // Shift, arrows, function keys: not characters
  // XLookupString gives Latin-1, whose codes equal the first 256 of Unicode. The step through
  // unsigned char keeps 0xE9 at U+00E9; a signed char would turn it into U+FFE9.
  const auto c = static_cast<char16_t>(static_cast<unsigned char>(text[0]));
  if (core_.view->Character(c)) return;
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
  // X reports a wheel notch as a press and a release of button 4 or 5, so acting on the press
  // counts it once.
  if (button.button == Button4 || button.button == Button5) {
    if (press) core_.view->Wheel(button.button == Button4 ? kWheelNotch : -kWheelNotch);
    return;
  }
  if (button.button > Button5) return;  // sideways scrolling
  const MouseButton which = button.button == Button1   ? MouseButton::kLeft
                            : button.button == Button3 ? MouseButton::kRight
                                                       : MouseButton::kMiddle;
  if (!press) {
    core_.view->Release(which, button.x, button.y);
    return;
  }
  const bool shift = (button.state & ShiftMask) != 0;
  const bool ctrl = (button.state & ControlMask) != 0;
  // The view has the first say; a press it uses does not count as input that ends the saver.
  if (core_.view->Press(which, shift, ctrl, button.x, button.y)) return;
  // The cursor nudge of the Windows saver is not needed: X sends no
  // pointer moves of its own when the saver's window goes.
  if (SaverInputAction(InputKind::ButtonDown, embedded()) != InputAction::Default) RequestQuit();
}

void XSaver::OnMotion(int x, int y) {
  if (embedded()) {
    // Only the newest position matters to the view's gestures; a drag that
    // recolours for every queued move would lag behind the hand.
    XEvent newer;
    // Takes the moves already queued out of the queue: with x at 10, 14 and 19 waiting, the view
    // gets one move, to 19.
    while (XCheckTypedWindowEvent(x_, window_, MotionNotify, &newer)) {
      x = newer.xmotion.x;
      y = newer.xmotion.y;
    }
    core_.view->Move(x, y);
    return;
  }
  // The saver's rule counts every move, so none is merged here.
  const MoveVerdict v = mouse_.Move(x, y);
  // The core hears of the move before the verdict can end the run.
  core_.SaverMouseMoved(v);
  if (v.close) RequestQuit();
}

// --- Snapshots -------------------------------------------------------------------
