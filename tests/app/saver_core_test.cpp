// The saver core under a fake window: start-up and shut-down order, fresh
// framing, resizing, the monitor timers, snapshots, and a second thread
// handing it dialog-style changes while slices run.
#include "app/saver_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/shared_random.h"
#include "colour/screen_text.h"
#include "engine/fractal_location.h"
#include "persist/memory_settings_store.h"
#include "persist/render_scale.h"
#include "persist/settings_catalogue.h"
#include "resources/resource_ids.h"
#include "search/julia_constant.h"
#include "search/search_shared.h"
#include "support/blocking_precision.h"
#include "support/fake_clock.h"
#include "support/plane_compare.h"
#include "support/scratch_folder.h"

namespace {

// Records what the core asks of its window; the file side writes real files
// into a folder the test gives.
class FakeWindow final : public SaverWindow {
 public:
  struct Timer {
    int id;
    int ms;
  };
  std::vector<Timer> timers;
  std::vector<Timer> monitorTimers;
  std::vector<int> killed;
  std::vector<std::pair<int, std::intptr_t>> commands;
  int repaints = 0;
  bool memory = true;
  bool pictureWrites = true;
  std::filesystem::path folder;
  std::vector<std::string> calls;

  void SetTimer(int id, int periodMs) override { timers.push_back({id, periodMs}); }
  void KillTimer(int id) override { killed.push_back(id); }
  void SetMonitorTimer(int monitor, int periodMs) override {
    monitorTimers.push_back({monitor, periodMs});
  }
  void PostCommand(int id, std::intptr_t lParam) override { commands.emplace_back(id, lParam); }
  void RepaintNow() override { ++repaints; }
  void InvalidatePicture() override { ++repaints; }
  void ShowWaitCursor(bool) override {}
  void FocusWindow() override {}
  void SetCursor(ViewCursor) override {}
  void CaptureMouse(bool) override {}
  bool AskOkCancel(std::u16string_view, std::u16string_view) override { return false; }
  int ClientWidth() override { return 96; }
  int TopOffset() override { return 0; }
  bool CanAllocate(std::uint64_t) override { return memory; }
  std::filesystem::path SnapshotFolder() override { return folder; }
  std::string_view PictureExtension() override { return ".jpg"; }
  bool ClaimNewFile(const std::filesystem::path& path) override {
    std::error_code e;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, e))) return false;
    std::ofstream(path, std::ios::binary);
    return true;
  }
  bool WritePicture(ImageBitmap&, const std::filesystem::path& path,
                    const std::u16string&) override {
    calls.push_back("picture " + path.filename().string());
    if (!pictureWrites) return false;
    std::ofstream(path, std::ios::binary) << "JPEG";
    return true;
  }
  void PictureSaved(ImageBitmap&) override { calls.push_back("clipboard"); }
  TextPainter& ScreenTextPainter() override { return text; }
  void DebugLine(const char*) override {}

  NoTextPainter text;
};

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// A core started as a front end starts it, on a small picture.
struct Core {
  explicit Core(int resolution = 0, int threads = 2, CoreRole role = {},
                DeepPrecision* deep = nullptr) {
    TheSharedRandom().Seed(1234);
    if (deep != nullptr) core.EnableDeepZoom(*deep);
    core.settings.app.Resolution = resolution;
    core.resolutionScale = RenderScale(resolution);
    core.referenceHeight = kSaverReferenceHeight;
    core.StartEngine(role, threads, threads);
  }
  void StartPicture(RenderSize size = {kWidth, kHeight}) {
    core.FrameFreshView(size.width, size.height);
    core.SizeFirstPicture(size, PictureOffset{});
    core.StartPicture();
    core.StartSlideshow();
    core.engineRunning = true;
  }
  void RenderToTheEnd() {
    for (int i = 0; i < 100000 && !core.FrameComplete(); ++i) core.RenderTick(30);
  }
  ~Core() {
    if (core.renderer != nullptr) core.ShutDown(nullptr);
    SetSearchClosing(false);  // the flag is the process's; other tests search
  }
  FakeWindow window;
  MemorySettingsStore store;
  FakeClock clock;  // the governor's
  SaverCore core{window, store, SilentDiagnostics(), clock};
};

double PlaneX(const FractalLocation& l, double px) {
  return l.AValue + px * l.Zoom / kSaverReferenceHeight;
}
double PlaneY(const FractalLocation& l, double py) {
  return l.BValue + py * l.Zoom / kSaverReferenceHeight;
}

}  // namespace

TEST(SaverCore, StartsUpInOrderAndShutsDownBeforeThePlanesGo) {
  Core c;
  EXPECT_NE(c.core.view, nullptr);
  EXPECT_NE(c.core.renderer, nullptr);
  EXPECT_NE(c.core.queue, nullptr);
  EXPECT_EQ(c.core.sequencer, nullptr);  // the slideshow comes after the window
  c.StartPicture();
  EXPECT_EQ(c.core.planes.width, kWidth);
  EXPECT_EQ(c.core.display.frameImage.width, kWidth);
  ASSERT_FALSE(c.window.timers.empty());
  EXPECT_EQ(c.window.timers.front().id, SaverCore::kRefreshTimer);
  EXPECT_EQ(c.window.timers.front().ms, 20);
  EXPECT_NE(c.core.sequencer, nullptr);

  // The settings are stored while the queue can still hand over its next
  // location and the renderer still exists; after that the pools are
  // stopped and the planes and pictures freed.
  bool stored = false;
  c.core.ShutDown([&] {
    stored = true;
    EXPECT_NE(c.core.queue, nullptr);
    EXPECT_NE(c.core.renderer, nullptr);
    EXPECT_FALSE(c.core.engineRunning);
  });
  EXPECT_TRUE(stored);
  EXPECT_EQ(c.core.queue, nullptr);
  EXPECT_EQ(c.core.renderer, nullptr);
  EXPECT_EQ(c.core.sequencer, nullptr);
  EXPECT_TRUE(c.core.planes.Empty());
  EXPECT_FALSE(c.core.display.frameImage.Exists());
  EXPECT_FALSE(c.core.SlideshowRunning());
}

TEST(SaverCore, AFreshViewCentresTheSetInThePicture) {
  // At Resolution 7 the picture is a fraction of the window; the set must sit
  // in the middle of the picture, not of the window.
  for (int resolution : {0, 7}) {
    SCOPED_TRACE(resolution);
    Core c(resolution);
    const RenderSize picture = RenderSizeFor(1920, 1080, false, c.core.resolutionScale);
    c.core.FrameFreshView(picture.width, picture.height);
    const FractalLocation& l = c.core.settings.location;
    EXPECT_NEAR(PlaneX(l, picture.width / 2.0), -0.6, 1e-9);
    EXPECT_NEAR(PlaneY(l, picture.height / 2.0), 0.0, 1e-9);
    // The whole set's height of 3 fits the picture's shorter side.
    EXPECT_NEAR(l.Zoom * std::min(picture.width, picture.height) / kSaverReferenceHeight, 3.0,
                1e-9);
  }
}

TEST(SaverCore, ResizingKeepsTheComputedPixelsUnlessTheMemoryIsRefused) {
  Core c;
  c.StartPicture();
  c.RenderToTheEnd();
  const std::vector<std::uint32_t> before = c.core.planes.iteration;
  ASSERT_TRUE(c.core.ResizePlanes({kWidth + 16, kHeight + 8}, 0, 0));
  EXPECT_EQ(c.core.render.width, kWidth + 16);
  EXPECT_EQ(c.core.planes.width, kWidth + 16);
  EXPECT_EQ(c.core.display.frameImage.height, kHeight + 8);
  for (int y = 0; y < kHeight; y += 7) {
    for (int x = 0; x < kWidth; x += 5) {
      ASSERT_EQ(c.core.planes.iteration[static_cast<std::size_t>(y) * (kWidth + 16) + x],
                before[static_cast<std::size_t>(y) * kWidth + x])
          << x << ", " << y;
    }
  }
  // Without the memory the planes stay as they are.
  c.window.memory = false;
  EXPECT_FALSE(c.core.ResizePlanes({4000, 3000}, 0, 0));
  EXPECT_EQ(c.core.planes.width, kWidth + 16);
  EXPECT_EQ(c.core.render.width, kWidth + 16);
}

TEST(SaverCore, MonitorCopiesOfARefinedPictureComeAtRandomDelays) {
  Core c;
  c.StartPicture();
  c.core.MonitorWindowsOpened(3);
  std::vector<int> delays;
  for (int i = 0; i < 20; ++i) {
    c.window.monitorTimers.clear();
    c.core.RefinedPictureShown();
    ASSERT_EQ(c.window.monitorTimers.size(), 2u);  // monitors 1 and 2, not the first
    for (const FakeWindow::Timer& t : c.window.monitorTimers) {
      EXPECT_GE(t.ms, 100);
      EXPECT_LT(t.ms, 1100);
      delays.push_back(t.ms);
    }
  }
  EXPECT_NE(std::count(delays.begin(), delays.end(), delays.front()),
            static_cast<std::ptrdiff_t>(delays.size()));
  // Before the picture is complete a copy waits and tries again.
  c.core.pictureCompleted = false;
  c.window.monitorTimers.clear();
  EXPECT_FALSE(c.core.MonitorCopyDue(1));
  ASSERT_EQ(c.window.monitorTimers.size(), 1u);
  EXPECT_EQ(c.window.monitorTimers[0].ms, kMonitorRetryMs);
}

TEST(SaverCore, ASnapshotTakesTheFirstNumberWhoseTwoNamesAreFree) {
  ScratchFolder folder;
  struct Case {
    std::vector<std::string> taken;
    bool pictureWrites;
    std::vector<std::string> expectFiles;  // besides the taken ones
    std::u16string text;
  };
  const Case cases[] = {
      {{"KM-0001.jpg", "KM-0002.kiv"}, true, {"KM-0003.jpg", "KM-0003.kiv"}, u"Saved image to "},
      // A picture that cannot be written leaves neither file and says so.
      {{}, false, {}, u"Could not save the image in "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.taken.size());
    std::filesystem::remove_all(folder.Path());
    std::filesystem::create_directories(folder.Path());
    for (const std::string& name : k.taken) std::ofstream(folder.Path() / name) << "taken";
    Core c;
    c.StartPicture();
    c.window.folder = folder.Path();
    c.window.pictureWrites = k.pictureWrites;
    EXPECT_EQ(c.core.Snapshot(), k.pictureWrites);
    std::vector<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      present.push_back(entry.path().filename().string());
    }
    std::vector<std::string> want = k.taken;
    want.insert(want.end(), k.expectFiles.begin(), k.expectFiles.end());
    std::sort(present.begin(), present.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(present, want);
    // The taken files are untouched.
    for (const std::string& name : k.taken) {
      std::ifstream in(folder.Path() / name);
      std::string text;
      in >> text;
      EXPECT_EQ(text, "taken");
    }
    const std::u16string_view shown = ScreenTextView(c.core.display.screenText);
    EXPECT_EQ(shown.substr(0, k.text.size()), k.text);
    EXPECT_EQ(c.core.display.fineColouring, 0);
    EXPECT_FALSE(c.core.display.colouringSuspended);
    if (k.pictureWrites) {
      EXPECT_EQ(ReadRegDword(c.store, kOptionsKey, u"NextIndex", 0), 4u);
      EXPECT_EQ(c.window.calls.back(), "clipboard");
    }
  }
}

// "Lower CPU after": once slowed down, the full-screen saver is at full speed
// again after any actual mouse movement, on the main window as on a monitor
// window; the moves each rule only counts, and moves to where the mouse
// already was, leave it slowed down.
TEST(SaverCore, AnActualMouseMoveOnAnyWindowEndsTheSlowDown) {
  struct Point {
    int x, y;
  };
  struct Case {
    const char* what;
    bool monitor;
    std::vector<Point> moves;  // after the moves the rule only counts
    bool fullSpeed;
  };
  const Case cases[] = {
      {"main window, counted moves only", false, {}, false},
      {"main window, one move", false, {{100, 100}}, true},
      {"main window, a move to where it was", false, {{100, 100}, {100, 100}}, true},
      {"monitor window, counted moves only", true, {}, false},
      // A monitor's first move after the counted ones sets its reference.
      {"monitor window, the reference point", true, {{100, 100}}, false},
      {"monitor window, no movement", true, {{100, 100}, {100, 100}}, false},
      {"monitor window, one pixel", true, {{100, 100}, {101, 100}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Core core;
    CpuGovernor& governor = core.core.governor;
    const int configured = governor.CurrentLimit();
    core.clock.now += (core.core.settings.app.SlowdownAfter + 1) * 1000LL;
    ASSERT_TRUE(governor.CheckSlowdown());
    ASSERT_LT(governor.CurrentLimit(), configured);

    SaverMouseRule mainRule;
    MonitorMouseRule monitorRule;
    auto move = [&](Point p) {
      const MoveVerdict v = c.monitor ? monitorRule.Move(p.x, p.y) : mainRule.Move(p.x, p.y);
      core.core.SaverMouseMoved(v);
      core.clock.now += 1000;
      governor.CheckSlowdown();
    };
    // The main window counts five moves; a monitor window four, and its
    // fifth sets the reference point.
    const int counted = c.monitor ? 4 : 5;
    for (int i = 0; i < counted; ++i) move({10 * i, 0});
    EXPECT_TRUE(governor.SlowdownActive()) << "after the counted moves";
    for (const Point p : c.moves) move(p);
    EXPECT_EQ(!governor.SlowdownActive(), c.fullSpeed);
    EXPECT_EQ(governor.CurrentLimit() == configured, c.fullSpeed);
  }
}

TEST(SaverCore, ChangesFromAnotherThreadWaitForTheOwnerBetweenSlices) {
  // The dialog's thread hands in range changes, restarts, pans and zooms
  // while this thread renders; nothing stalls, and the last picture is the
  // one a direct render of the final settings draws.
  Core c(0, 4);
  c.StartPicture();
  std::atomic<bool> posting{true};
  Settings restartedWith;  // written on this thread, by the last change
  std::thread dialog([&] {
    const int ranges[] = {400, 1200, 250, 900};
    for (int round = 0; round < 8; ++round) {
      c.core.RunOnOwner([&core = c.core, r = ranges[round % 4]] { core.ChangeIterationRange(r); });
      c.core.RunOnOwner([&core = c.core] { core.renderer->PanView(3, -2, true); });
      c.core.RunOnOwner([&core = c.core, round] { core.view->Wheel(round % 2 ? 120 : -120); });
      c.core.RunOnOwner([&core = c.core] { core.RestartPicture(); });
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    c.core.RunOnOwner([&core = c.core, &restartedWith] {
      core.ChangeIterationRange(700);
      restartedWith = core.settings;
      core.RestartPicture();
    });
    posting.store(false);
  });
  const auto start = std::chrono::steady_clock::now();
  while (posting.load() || !c.core.FrameComplete()) {
    c.core.RenderTick(5);
    ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "stalled";
  }
  dialog.join();
  c.core.ApplyPendingChanges();
  c.RenderToTheEnd();
  ASSERT_TRUE(c.core.FrameComplete());

  Core direct(0, 1);
  direct.core.settings.location = restartedWith.location;
  direct.core.settings.render = restartedWith.render;
  direct.core.settings.texture = restartedWith.texture;
  direct.core.SizeFirstPicture({kWidth, kHeight}, PictureOffset{});
  direct.core.renderer->StartFrame();
  direct.RenderToTheEnd();
  EXPECT_EQ(direct.core.settings.location.Limit, c.core.settings.location.Limit);
  EXPECT_TRUE(SamePlanes(direct.core.planes, c.core.planes));
}

// A deep view's reference is made off the owner's thread: the owner's ticks
// go on while it is made, the frame's slices wait for it, and shutting down
// with one being made drops it.
TEST(SaverCore, TicksGoOnWhileADeepReferenceIsMade) {
  BlockingPrecision precision;
  {
    Core c(0, 2, {}, &precision);
    c.StartPicture();
    c.core.settings.location.Zoom = kMinZoom / 2;
    c.core.StartNewFrame();
    c.core.RenderTick(30);
    ASSERT_TRUE(c.core.DeepViewActive());
    ASSERT_TRUE(precision.WaitStarted(1));
    const BandJob before = c.core.renderer->Band(0);
    for (int i = 0; i < 5; ++i) c.core.RenderTick(5);  // returns, though the reference waits
    EXPECT_EQ(c.core.renderer->DeepView(), nullptr);
    EXPECT_FALSE(c.core.FrameComplete());
    const BandJob& waited = c.core.renderer->Band(0);
    EXPECT_EQ(std::make_pair(waited.x, waited.y), std::make_pair(before.x, before.y));
    EXPECT_EQ(waited.gridStep, before.gridStep);

    // Once it is handed over, the frame renders around it.
    precision.Release();
    for (int i = 0; i < 100 && c.core.renderer->DeepView() == nullptr; ++i) c.core.RenderTick(30);
    ASSERT_NE(c.core.renderer->DeepView(), nullptr);
    const BandJob& rendered = c.core.renderer->Band(0);
    EXPECT_NE(std::make_pair(rendered.x, rendered.y), std::make_pair(before.x, before.y));

    // A move asks for another; shutting down while it is made ends as soon
    // as the reference returns, and its result is dropped.
    c.core.settings.location.Zoom /= 2;
    c.core.StartNewFrame();
    c.core.RenderTick(5);
    ASSERT_TRUE(precision.WaitStarted(2));
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      precision.ReleaseAll();
    });
    c.core.ShutDown(nullptr);
    release.join();
    c.core.ApplyPendingChanges();
  }
  EXPECT_EQ(precision.Started(), 2);
}

TEST(SaverCore, TheJuliaKeyPicksNearTheViewAsTheSlideshowDoes) {
  // The pick takes the view's Zoom itself as its height, not the visible
  // height: the box it samples is then the one the slideshow's pick samples.
  Core c;
  c.StartPicture();
  c.RenderToTheEnd();
  FractalLocation& l = c.core.settings.location;
  l.Zoom = 0.05;
  l.AValue = -0.80;
  l.BValue = 0.10;
  const FractalLocation before = l;
  TheSharedRandom().Seed(77);
  ASSERT_TRUE(c.core.view->Character(u'j'));
  ASSERT_TRUE(l.Julia);
  double x = 0.0;
  double y = 0.0;
  TheSharedRandom().Seed(77);
  ASSERT_TRUE(PickJuliaConstant(c.core.renderer->Evaluator(), before.AValue, before.BValue,
                                before.Rotate, before.Zoom, 100.0,
                                static_cast<double>(kWidth) / kHeight, before.Limit,
                                before.Function, x, y, TheSharedRandom()));
  EXPECT_EQ(l.xJulia, x);
  EXPECT_EQ(l.yJulia, y);
}

TEST(SaverCore, TheExplorersHelpShowsOnItsKeysAndAnyKeyHidesIt) {
  CoreRole explorer;
  explorer.embedded = true;
  explorer.explains = true;
  Core c(0, 2, explorer);
  c.StartPicture();
  c.RenderToTheEnd();
  SaverCore& core = c.core;
  ASSERT_EQ(core.HelpPicture(), nullptr);
  struct Step {
    bool f1;
    char32_t c;
    bool repeat;
    bool taken;
    bool shownAfter;
  };
  const Step steps[] = {
      {false, U'x', false, false, false},  // not a help key: the view's
      {false, U'h', true, false, false},   // a repeat does not show it
      {false, U'h', false, true, true},
      {false, U'h', true, true, true},
      {false, U'x', true, true, true},    // repeats are swallowed
      {false, U'n', false, true, false},  // any key hides it, and only that
      {true, 0, false, true, true},
      {false, 0, false, true, false},  // a key without a character
      {false, U'?', false, true, true},
      {false, U'?', false, true, false},
  };
  for (const Step& s : steps) {
    const int repaints = c.window.repaints;
    EXPECT_EQ(core.HelpKey(s.f1, s.c, s.repeat), s.taken) << static_cast<int>(s.c);
    EXPECT_EQ(core.HelpShown(), s.shownAfter) << static_cast<int>(s.c);
    EXPECT_EQ(c.window.repaints > repaints, s.taken && !s.repeat) << static_cast<int>(s.c);
  }

  // The overlay goes on a copy: the picture stays clean for colouring and
  // snapshots, and the copy is the picture darkened in the panel.
  ASSERT_TRUE(core.HelpKey(false, U'h', false));
  const ImageBitmap* help = core.HelpPicture();
  ASSERT_NE(help, nullptr);
  const ImageBitmap& picture = core.display.frameImage;
  ASSERT_EQ(help->width, picture.width);
  ASSERT_EQ(help->height, picture.height);
  std::size_t darkened = 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const std::uint32_t p = picture.pixels[i];
    if (help->pixels[i] == p)
      ++same;
    else if (help->pixels[i] == ((p & 0xFF000000u) | ((p >> 1) & 0x7F7F7Fu)))
      ++darkened;
  }
  EXPECT_EQ(same + darkened, picture.pixels.size());
  EXPECT_GT(darkened, 0u);
  EXPECT_TRUE(core.HelpKey(false, U'a', false));
  EXPECT_EQ(core.HelpPicture(), nullptr);
}

TEST(SaverCore, TheExplorerSaysWhatItsSlideshowKeysDid) {
  for (const bool explains : {true, false}) {
    CoreRole role;
    role.embedded = true;
    role.explains = explains;
    Core c(0, 2, role);
    c.StartPicture();
    SaverCore& core = c.core;
    core.slideshow->StartStop(1);  // as the window starts it
    ASSERT_TRUE(core.SlideshowRunning());
    const auto key = [&](char16_t k) {
      EXPECT_TRUE(core.view->Character(k));
      return std::u16string(ScreenTextView(core.display.screenText));
    };
    const auto said = [&](std::u16string_view text) {
      return explains ? std::u16string(text) : std::u16string();
    };
    EXPECT_EQ(key(u'f'), said(u"Slideshow paused"));
    EXPECT_EQ(key(u'f'), said(u"Slideshow resumed"));
    core.display.screenText = ScreenText{};
    c.window.commands.clear();
    EXPECT_EQ(key(u's'), said(u"Slideshow stopped"));
    ASSERT_EQ(c.window.commands.size(), 1u);
    EXPECT_EQ(c.window.commands[0].first, IDM_SLIDESHOW);
    core.slideshow->StartStop(c.window.commands[0].second);
    ASSERT_FALSE(core.SlideshowRunning());
    EXPECT_EQ(key(u's'), said(u"Slideshow started"));
    // The help keys stay the view's outside the explorer.
    EXPECT_EQ(core.HelpKey(false, U'h', false), explains);
  }
}
