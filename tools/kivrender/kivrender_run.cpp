#include "kivrender_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/view_geometry.h"
#include "bench_figures.h"
#include "byte_file.h"
#include "deep_render.h"
#include "find_option.h"
#include "found_location.h"
#include "frame_render.h"
#include "image_encoder.h"
#include "interrupt.h"
#include "kernel_rate.h"
#include "location_io.h"
#include "memory_budget.h"
#include "palette_seed.h"
#include "progress_bar.h"
#include "render_options.h"
#include "staged_file.h"
#include "tour_option.h"
#include "tour_run.h"
#include "utf8_path.h"

namespace {

int Fail(std::ostream& err, ExitCode code, const std::string& message) {
  err << "kivrender: " << message << '\n';
  return ToInt(code);
}

std::string Quoted(const std::string& utf8) { return "'" + utf8 + "'"; }
std::string Quoted(const std::filesystem::path& p) { return Quoted(Utf8Of(p)); }

// Can a file be created in the output's folder? Checked before rendering so a
// long render is not wasted on a folder that cannot take the result.
bool CanCreateBeside(const std::filesystem::path& finalPath) {
  std::error_code ec;
  // A folder that already bears the output's name is refused here. Passing ec keeps the query from
  // throwing, and a query that fails counts as no folder.
  if (std::filesystem::is_directory(finalPath, ec)) return false;
  const StagedFile probe = StageFile(finalPath);
  if (probe.temporaryPath.empty()) return false;
  // The trial write is empty and goes to the temporary name, so a picture already at the final
  // name is not opened.
  const bool ok = WriteByteFile(probe.temporaryPath, {});
  DiscardStagedFile(probe);
  return ok;
}

// Scales the reference height by the output's height over the framing's: 2160 rows framed as 1080
// get twice kSaverReferenceHeight. Only the framing's height counts here; its width matters to the
// default view in BuildScene.
double ReferenceHeightFor(const RenderOptions& o) {
  if (!o.framing) return kSaverReferenceHeight;
  return kSaverReferenceHeight * o.size.height / o.framing->height;
}

// A zoom brought into range keeps the centre of the picture the file asked
// for, not its corner: the corner is the point of pixel (0, 0), and keeping
// it would slide the picture's middle away. Returns the rest of the message.
std::string KeepCentreOfZoom(FractalLocation& location, double asked, const RenderOptions& o) {
  const double drawn = location.Zoom;
  char shown[64];
  std::snprintf(shown, sizeof shown, "%g", 1.0 / drawn);
  // A span that is no number or not above zero has no centre to keep.
  if (!(asked > 0.0) || !std::isfinite(asked)) {
    return std::string("is outside what can be drawn; drawn at Zoom=") + shown;
  }
  // From the span asked for to the one drawn (the same range rule), about
  // the middle pixel.
  location.Zoom = asked;
  ZoomAboutPixel(location, ReferenceHeightFor(o), o.size.width / 2, o.size.height / 2, 1.0);
  return std::string("is outside what can be drawn; drawn at Zoom=") + shown +
         " about the same centre";
}

// Progress on stderr, redrawn at most ten times a second.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool on) : err_(err), on_(on) {}
  void Show(const ProgressSnapshot& s) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first snapshot and a complete frame pass the time limit, so the bar shows at once and
    // ends full. Unfinished snapshots at 0, 40 and 120 ms draw at 0 and 120.
    if (shown_ && now - last_ < std::chrono::milliseconds(100) && FrameFraction(s) < 1.0) return;
    last_ = now;
    shown_ = true;
    err_ << '\r' << FormatProgressBar(s, 32) << std::flush;
  }
  // Ends the bar's line so that later messages start on a fresh one. If nothing was drawn it
  // prints nothing, and clearing shown_ makes a second call harmless.
  void Finish() {
    if (on_ && shown_) err_ << '\n' << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

// scene is ready to draw only while error is kOk; otherwise message holds the text that the caller
// passes to Fail.
struct SceneSetup {
  Scene scene;
  ExitCode error = ExitCode::kOk;
  std::string message;
};

SceneSetup BuildScene(const RenderOptions& o, std::ostream& out, std::ostream& err) {
  SceneSetup setup;
  if (o.kivPath) {
    LocationFileNotes notes;
    switch (LoadLocationFile(PathFromUtf8(*o.kivPath), setup.scene, &notes)) {
      case LocationLoad::kOk:
        if (!notes.ignored.empty()) {
          std::string lines;
          for (const std::string& line : notes.ignored) lines += (lines.empty() ? "" : ", ") + line;
          err << "kivrender: " << Quoted(*o.kivPath) << ": ignored " << lines
              << " (not a number, or outside what can be drawn); the defaults stand\n";
        }
        // A deep view is drawn at its own depth: its zoom is not brought in.
        if (!notes.zoomLine.empty() && !DrawsDeep(setup.scene.settings)) {
          err << "kivrender: " << Quoted(*o.kivPath) << ": " << notes.zoomLine << " "
              << KeepCentreOfZoom(setup.scene.settings.location, notes.zoomAsked, o) << '\n';
        }
        break;
      case LocationLoad::kNotALocation:
        setup.error = ExitCode::kLocationUnreadable;
        setup.message = Quoted(*o.kivPath) + " is not a location file (no [Location] section)";
        break;
      case LocationLoad::kMissing:
        setup.error = ExitCode::kLocationUnreadable;
        setup.message = "cannot read location file " + Quoted(*o.kivPath) + ": no such file";
        break;
      case LocationLoad::kTooLarge:
        setup.error = ExitCode::kLocationUnreadable;
        setup.message = "location file " + Quoted(*o.kivPath) +
                        " is too large (a location file is under 65536 bytes)";
        break;
      case LocationLoad::kUnreadable:
        setup.error = ExitCode::kLocationUnreadable;
        setup.message = "cannot read location file " + Quoted(*o.kivPath);
        break;
    }
    if (setup.error != ExitCode::kOk) return setup;
  } else {
    const PictureSize framing = o.framing.value_or(o.size);
    setup.scene.settings.location =
        FreshStartView(framing.width, framing.height, kSaverReferenceHeight);
  }
  // A location file without a palette leaves the palette unset; it then gets
  // a generated one, as the default view does.
  if (setup.scene.settings.palette.MainOffset == kUnsetPaletteMarker) {
    const std::int32_t seed = o.seed ? *o.seed : FreshPaletteSeed();
    ApplyGeneratedPalette(setup.scene, seed);
    if (!o.seed && !o.quiet) {
      out << "palette seed " << seed << " (--seed " << seed << " draws this picture again)\n";
    }
  }
  // The picture is drawn from exactly what its location file will say, so
  // that drawing the file again gives the same picture.
  RoundThroughLocationText(setup.scene);
  return setup;
}

// The stop callback is not set here: RunKivrender adds it for the single picture, and the
// benchmark's requests go without it.
FrameRequest RequestFor(const RenderOptions& o) {
  FrameRequest request;
  request.size = o.size;
  request.referenceHeight = ReferenceHeightFor(o);
  request.threads = o.threads;
  request.scalar = o.scalar;
  return request;
}

// kernelMode is a borrowed pointer to the name that MeasureKernelRate reported; nothing here frees
// it.
struct BenchRun {
  BenchFigures figures;
  const char* kernelMode = "";
};

// The first run allocates the frame's storage; the runs after it reuse it,
// as the saver does from one frame to the next. The first run's time is
// reported on its own.
BenchRun BenchOne(const Scene& start, const FrameRequest& request, int runs) {
  std::vector<double> times;
  std::vector<double> cpu;
  std::vector<double> first;
  FrameStorage storage;
  Scene scene = start;
  for (int i = 0; i < runs; ++i) {
    // Rendering can adapt the scene's limit, so each run starts again from the same scene;
    // otherwise later runs would time different work. The scene left by the last run is the one
    // the kernel measurement uses below.
    scene = start;
    // The CPU readings lie outside the two wall-clock readings, so their own cost stays out of the
    // wall time.
    const double c0 = ProcessCpuMilliseconds();
    const auto t0 = std::chrono::steady_clock::now();
    FrameResult frame = RenderFrame(scene, request, {}, &storage);
    const auto t1 = std::chrono::steady_clock::now();
    first.push_back(frame.firstPictureMs);
    times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    cpu.push_back(ProcessCpuMilliseconds() - c0);
    // Hands the picture's memory back so that the next run can reuse it.
    storage.GiveBack(frame.picture);
  }
  // The kernel's own rate, at the limit the frame adapted to.
  const KernelRate kernel = MeasureKernelRate(scene, request);
  const std::int64_t pixels = static_cast<std::int64_t>(request.size.width) * request.size.height;
  BenchRun run;
  run.figures = ComputeBenchFigures(std::move(times), pixels, 0, PeakMemoryMegabytes());
  run.figures.medianCpuMs = MedianOf(std::move(cpu));
  run.figures.medianFirstPictureMs = MedianOf(std::move(first));
  run.figures.kernelMs = kernel.milliseconds;
  // A time of zero leaves the rate at its default instead of dividing by it. As an example, 5e9
  // iterations in 2000 ms give 5 / 2 = 2.5.
  if (kernel.milliseconds > 0.0) {
    run.figures.gigaIterationsPerSecond =
        static_cast<double>(kernel.iterations) / 1e9 / (kernel.milliseconds / 1000.0);
  }
  run.kernelMode = kernel.mode;
  return run;
}

struct WholeRun {
  double medianMs = 0.0;
  double minMs = 0.0;
  double encodeMs = 0.0;  // median of the picture's encoding and writing alone
  int renders = 0;
};

// What a user waits for: the picture drawn as its file will draw it (a
// second frame only when the limit still moves after the frame's restarts),
// from fresh storage as a new process starts, then the picture and the
// location file written. They go to new temporary files in the system's
// temporary folder, removed again.
WholeRun BenchWholeRun(const Scene& start, const FrameRequest& request, ImageFormat format,
                       int runs) {
  const std::unique_ptr<ImageEncoder> encoder = MakeImageEncoder(format);
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  const std::string ext = format == ImageFormat::kPng    ? ".png"
                          : format == ImageFormat::kJpeg ? ".jpg"
                                                         : ".bmp";
  std::vector<double> whole;
  std::vector<double> encode;
  WholeRun run;
  for (int i = 0; encoder && !ec && i < runs; ++i) {
    const StagedFile staged[] = {StageFile(folder / ("kivrender-bench" + ext)),
                                 StageFile(folder / "kivrender-bench.kiv")};
    Scene scene = start;
    FrameStorage storage;
    const auto t0 = std::chrono::steady_clock::now();
    const FrameResult frame = RenderAsFiled(scene, request, {}, storage);
    const auto t1 = std::chrono::steady_clock::now();
    encoder->Write(frame.picture.Rows(), staged[0].temporaryPath, LocationTextOf(scene));
    const auto t2 = std::chrono::steady_clock::now();
    WriteLocationFile(scene, staged[1].temporaryPath);
    const auto t3 = std::chrono::steady_clock::now();
    for (const StagedFile& f : staged) DiscardStagedFile(f);
    whole.push_back(std::chrono::duration<double, std::milli>(t3 - t0).count());
    encode.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    run.renders = frame.renders;
  }
  if (whole.empty()) return run;
  run.minMs = *std::min_element(whole.begin(), whole.end());
  run.medianMs = MedianOf(std::move(whole));
  run.encodeMs = MedianOf(std::move(encode));
  return run;
}

std::string FormatWholeRuns(const std::string& label, double frameMs, const WholeRun& bmp,
                            const WholeRun& png) {
  std::string table = "whole run (" + label + ": render as filed, write picture and .kiv)\n";
  char line[200];
  std::snprintf(line, sizeof line, "%-22s %10s %10s %10s %10s %10s\n", "", "median ms", "min ms",
                "encode ms", "renders", "x frame");
  table += line;
  const auto row = [&](const char* name, const WholeRun& w) {
    std::snprintf(line, sizeof line, "%-22s %10.1f %10.1f %10.1f %10d %10.2f\n", name, w.medianMs,
                  w.minMs, w.encodeMs, w.renders, frameMs > 0.0 ? w.medianMs / frameMs : 0.0);
    table += line;
  };
  row("bmp", bmp);
  row("png", png);
  return table;
}

int RunBench(const RenderOptions& o, const Scene& scene, std::ostream& out) {
  const FrameRequest fast = RequestFor(o);
  FrameRequest scalar = fast;
  scalar.scalar = true;
  scalar.threads = 1;
  const BenchRun a = BenchOne(scene, fast, o.benchRuns);
  const BenchRun b = BenchOne(scene, scalar, o.benchRuns);
  out << o.size.width << "x" << o.size.height << ", " << o.benchRuns << " runs, "
      << (o.kivPath ? *o.kivPath : std::string("default view")) << "\n";
  const std::string first = std::string(a.kernelMode) + ", " +
                            (o.threads ? std::to_string(o.threads) : std::string("all")) +
                            " threads";
  out << FormatBenchTable(first, a.figures, std::string(b.kernelMode) + ", 1 thread", b.figures);
  const WholeRun bmp = BenchWholeRun(scene, fast, ImageFormat::kBmp, o.benchRuns);
  const WholeRun png = BenchWholeRun(scene, fast, ImageFormat::kPng, o.benchRuns);
  out << FormatWholeRuns(first, a.figures.medianMs, bmp, png);
  return ToInt(ExitCode::kOk);
}

}  // namespace

int RunKivrender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const TourSplit tour = SplitTourOptions(args);
  if (tour.error != ExitCode::kOk) return Fail(err, tour.error, tour.message);
  const FindSplit find = SplitFindOptions(tour.rest);
  if (find.error != ExitCode::kOk) return Fail(err, find.error, find.message);
  ParsedOptions parsed = ParseRenderOptions(find.rest);
  if (parsed.error != ExitCode::kOk) return Fail(err, parsed.error, parsed.message);
  if (tour.pictures && !parsed.options.help) {
    const RenderOptions& t = parsed.options;
    if (find.options.find || t.kivPath || t.benchRuns > 0 || t.framing) {
      return Fail(err, ExitCode::kUsage,
                  "--tour goes without --find, --kiv, --bench and --framing");
    }
    if (!tour.animate && (t.outPath == kDefaultOutput || ImageFormatOf(PathFromUtf8(t.outPath)))) {
      return Fail(err, ExitCode::kUsage, "--tour writes a folder of pictures: give --out DIR/");
    }
    const std::int32_t seed = t.seed ? *t.seed : FreshPaletteSeed();
    if (!t.seed && !t.quiet) {
      out << "seed " << seed << " (--seed " << seed << " gives this tour again)\n";
    }
    return RunTour(t, *tour.pictures, seed, tour.animate, out, err);
  }
  if (find.options.find && !parsed.options.seed) {
    // One seed drives the search and the palette, so it is chosen up front.
    parsed.options.seed = FreshPaletteSeed();
    if (!parsed.options.quiet) {
      out << "seed " << *parsed.options.seed << " (--seed " << *parsed.options.seed
          << " finds this location again)\n";
    }
  }
  const RenderOptions& o = parsed.options;
  if (o.help) {
    out << UsageText() << FindUsageText() << TourUsageText();
    return ToInt(ExitCode::kOk);
  }

  const std::filesystem::path imagePath = PathFromUtf8(o.outPath);
  const auto format = ImageFormatOf(imagePath);
  if (!format) {
    return Fail(err, ExitCode::kUnknownExtension,
                "cannot tell the picture format of " + Quoted(imagePath) +
                    ": use .bmp, .jpg, .jpeg or .png");
  }
  const std::unique_ptr<ImageEncoder> encoder = MakeImageEncoder(*format);
  if (!encoder) {
    return Fail(err, ExitCode::kRenderFailed, "no encoder for " + Quoted(imagePath) + " here");
  }
  const std::filesystem::path kivPath = LocationPathBeside(imagePath);
  if (o.benchRuns == 0) {
    for (const std::filesystem::path& path : {imagePath, kivPath}) {
      if (!CanCreateBeside(path)) {
        return Fail(err, ExitCode::kOutputUnwritable,
                    "cannot write " + Quoted(path) + " (folder missing or not writable)");
      }
    }
  }

  const std::uint64_t need = FrameBytesNeeded(o.size.width, o.size.height);
  const std::uint64_t have = PhysicalMemoryBytes();
  if (have != 0 && need > have / 10 * 9) {
    return Fail(err, ExitCode::kOutOfMemory,
                "a " + std::to_string(o.size.width) + "x" + std::to_string(o.size.height) +
                    " picture needs " + std::to_string(need >> 20) + " MB; this machine has " +
                    std::to_string(have >> 20) + " MB");
  }

  SceneSetup setup = BuildScene(o, out, err);
  if (setup.error != ExitCode::kOk) return Fail(err, setup.error, setup.message);
  if (find.options.find) {
    FindIntoScene(find.options, *o.seed, setup.scene, o.size.width, o.size.height,
                  ReferenceHeightFor(o), o.quiet, out);
  }
  if (o.benchRuns > 0) return RunBench(o, setup.scene, out);

  ProgressLine progress(err, !o.quiet && StderrIsTerminal());
  FrameRequest request = RequestFor(o);
  request.stop = Interrupted;
  const auto show = [&progress](const ProgressSnapshot& s) { progress.Show(s); };
  FrameStorage storage;
  const FrameResult frame = RenderAsFiled(setup.scene, request, show, storage);
  progress.Finish();
  if (Interrupted()) return Fail(err, ExitCode::kInterrupted, "interrupted; nothing written");
  if (frame.picture.pixels.empty()) {
    return Fail(err, ExitCode::kRenderFailed, "the renderer produced no picture");
  }

  // Both files go to temporary names first and replace the old pair together
  // only when both are complete: a failure or an interrupt leaves the old
  // pair as it was and no temporary file behind.
  const StagedFile staged[] = {StageFile(imagePath), StageFile(kivPath)};
  const StagedFile& image = staged[0];
  const StagedFile& location = staged[1];
  const bool imageWritten =
      !image.temporaryPath.empty() &&
      encoder->Write(frame.picture.Rows(), image.temporaryPath, LocationTextOf(setup.scene));
  const bool locationWritten = imageWritten && !location.temporaryPath.empty() &&
                               WriteLocationFile(setup.scene, location.temporaryPath);
  if (Interrupted()) {
    for (const StagedFile& f : staged) DiscardStagedFile(f);
    return Fail(err, ExitCode::kInterrupted, "interrupted; nothing written");
  }
  if (!imageWritten || !locationWritten) {
    for (const StagedFile& f : staged) DiscardStagedFile(f);
    return Fail(err, ExitCode::kOutputUnwritable,
                "cannot write " + Quoted(imageWritten ? kivPath : imagePath));
  }
  if (!CommitStagedFiles(staged)) {
    return Fail(err, ExitCode::kOutputUnwritable,
                "cannot write " + Quoted(imagePath) + " and " + Quoted(kivPath));
  }
  if (!o.quiet) out << "wrote " << Utf8Of(imagePath) << " and " << Utf8Of(kivPath) << "\n";
  return ToInt(ExitCode::kOk);
}
