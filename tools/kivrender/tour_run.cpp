/*
 * Runs a tour from a fresh view and a seeded palette, in one of two ways. The plain tour lets the
 * host advance to each picture, renders a copy of the scene and writes image and location file as
 * a pair. The animated tour attaches a player, which measures the zooms and writes no files. Both
 * end early with success when the slideshow stops, and with the interrupt code when the user
 * breaks in.
 */
#include "tour_run.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "app/slideshow.h"
#include "engine/kernel_mode.h"
#include "engine/worker_thread.h"
#include "base/shared_random.h"
#include "frame_render.h"
#include "image_encoder.h"
#include "interrupt.h"
#include "location_io.h"
#include "palette_seed.h"
#include "staged_file.h"
#include "tour_animate.h"
#include "tour_host.h"
#include "utf8_path.h"

namespace {

int Fail(std::ostream& err, ExitCode code, const std::string& message) {
  err << "kivrender: " << message << '\n';
  return ToInt(code);
}

bool WritePair(const FramePicture& picture, const Scene& scene, ImageEncoder& encoder,
               const std::filesystem::path& imagePath) {
  // Both files are written under temporary names and committed together, so a failure in either
  // leaves no image without its location file. An empty temporary path means staging failed.
  const StagedFile staged[] = {StageFile(imagePath), StageFile(LocationPathBeside(imagePath))};
  const bool written =
      !staged[0].temporaryPath.empty() && !staged[1].temporaryPath.empty() &&
      encoder.Write(picture.Rows(), staged[0].temporaryPath, LocationTextOf(scene)) &&
      WriteLocationFile(scene, staged[1].temporaryPath);
  // An interrupt during the writing discards the pair too, even if both files were finished.
  if (!written || Interrupted()) {
    for (const StagedFile& f : staged) DiscardStagedFile(f);
    return false;
  }
  return CommitStagedFiles(staged);
}

std::string PictureLine(const std::string& name, TourStep step, const FractalLocation& view) {
  char line[160];
  // The step column is 12 wide to fit "new location", the longest step name.
  std::snprintf(line, sizeof line, "%s  %-12s  zoom %-12.6g  function %d%s\n", name.c_str(),
                TourStepName(step), view.Zoom, view.Function, view.Julia ? " (julia)" : "");
  return line;
}

}  // namespace

namespace {

// The tour with every zoom played on the machine's clock; no pictures are
// written.
int RunAnimatedTour(const RenderOptions& o, int pictures, std::int32_t seed, std::ostream& out,
                    std::ostream& err) {
  SetKernelMode(o.scalar ? KernelMode::Scalar : KernelMode::Auto);
  Scene scene;
  scene.settings.location = FreshStartView(o.size.width, o.size.height, kSaverReferenceHeight);
  ApplyGeneratedPalette(scene, seed);
  SharedRandom& random = TheSharedRandom();
  const SlideFrame frame{o.size.width, o.size.height, kSaverReferenceHeight, 0};
  TourHost host(scene, random, frame, seed);
  ZoomPlayer player(scene, o.size.width, o.size.height, kSaverReferenceHeight, o.threads);
  Slideshow slideshow(scene.settings, host, random);
  host.Attach(slideshow);
  host.AttachPlayer(player);
  // Started only once slideshow and player are both attached, since the host forwards zoom calls
  // to the player only when it has one.
  slideshow.StartStop(0);
  out << "kivrender tour --animate: " << o.size.width << "x" << o.size.height << ", "
      << (o.threads > 0 ? std::to_string(o.threads) : std::to_string(AffinityProcessorCount()))
      << " threads, kernel " << KernelModeName(ActiveKernelMode()) << "\n";
  bool header = true;
  for (int n = 1; n <= pictures; ++n) {
    // Reset for each picture: PlayZoom already renders its new frame to completion, so a still is
    // needed only when the callback did not run.
    bool zoomed = false;
    const bool more = host.RunToNextPicture([&](const ZoomPlayed& z) {
      zoomed = true;
      PrintZoomLine(out, header, n, TourStepName(host.LastStep()), z);
      header = false;
    });
    if (!more || Interrupted()) break;
    // A picture the sequencer reached without a zoom is rendered now, as the
    // saver shows it before the next step.
    if (!zoomed) player.RenderStill();
  }
  if (Interrupted()) return Fail(err, ExitCode::kInterrupted, "interrupted");
  return ToInt(ExitCode::kOk);
}

}  // namespace

int RunTour(const RenderOptions& o, int pictures, std::int32_t seed, bool animate,
            std::ostream& out, std::ostream& err) {
  if (animate) return RunAnimatedTour(o, pictures, seed, out, err);
  const std::filesystem::path folder = PathFromUtf8(o.outPath);
  std::error_code ec;
  // The error code is not looked at, because the directory test below decides: a folder that
  // already exists is fine, a plain file of that name is not.
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    return Fail(err, ExitCode::kOutputUnwritable,
                "cannot make the folder '" + Utf8Of(folder) + "' for the tour");
  }
  const std::unique_ptr<ImageEncoder> encoder = MakeImageEncoder(ImageFormat::kPng);
  if (!encoder) return Fail(err, ExitCode::kRenderFailed, "no PNG encoder here");

  // The whole tour draws from one stream seeded here (the first palette
  // included) and from searches seeded from it.
  Scene scene;
  scene.settings.location = FreshStartView(o.size.width, o.size.height, kSaverReferenceHeight);
  // Comes before the slideshow starts, because it seeds the shared stream the sequencer then draws
  // from.
  ApplyGeneratedPalette(scene, seed);
  SharedRandom& random = TheSharedRandom();
  const SlideFrame frame{o.size.width, o.size.height, kSaverReferenceHeight, 0};
  TourHost host(scene, random, frame, seed);
  Slideshow slideshow(scene.settings, host, random);
  host.Attach(slideshow);
  slideshow.StartStop(0);  // a new location at once

  FrameRequest request;
  request.size = o.size;
  request.referenceHeight = kSaverReferenceHeight;
  request.threads = o.threads;
  request.scalar = o.scalar;
  request.stop = Interrupted;

  FrameStorage storage;
  for (int n = 1; n <= pictures; ++n) {
    if (!host.RunToNextPicture()) break;
    // Rendering works on a copy, rounded as its location file will hold it, so the sequencer's own
    // scene keeps its full precision. Only the adapted Limit is carried back below.
    Scene shown = scene;
    RoundThroughLocationText(shown);
    FrameResult frameResult = RenderAsFiled(shown, request, {}, storage);
    // Tested before the empty check, so that a render cut short by the user is not reported as a
    // failure.
    if (Interrupted()) break;
    if (frameResult.picture.pixels.empty()) {
      return Fail(err, ExitCode::kRenderFailed, "the renderer produced no picture");
    }
    // The next view starts from the Limit this one adapted to, as in the saver.
    scene.settings.location.Limit = shown.settings.location.Limit;
    char name[16];
    // Picture 7 becomes 0007.png; four digits cover kMaxTourPictures, so the names sort in tour
    // order.
    std::snprintf(name, sizeof name, "%04d.png", n);
    const std::filesystem::path imagePath = folder / name;
    if (!WritePair(frameResult.picture, shown, *encoder, imagePath)) {
      if (Interrupted()) break;
      return Fail(err, ExitCode::kOutputUnwritable, "cannot write '" + Utf8Of(imagePath) + "'");
    }
    out << PictureLine(name, host.LastStep(), shown.settings.location) << std::flush;
    // The pixels go back to the storage for the next render only after the picture has been
    // written.
    storage.GiveBack(frameResult.picture);
  }
  if (Interrupted())
    return Fail(err, ExitCode::kInterrupted, "interrupted; the pictures written so far stay");
  return ToInt(ExitCode::kOk);
}
