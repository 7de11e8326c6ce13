/*
 * Stands in for the saver's window: it answers the sequencer's requests, queues its posted
 * commands and keeps its clock, while RunToNextPicture drives everything from one loop. A pass of
 * that loop empties the queue first, then advances a running zoom, and only with neither left
 * jumps the clock to the timer. The sequencer's changes land in the shared scene settings, which
 * the caller draws once the loop returns true. Attach must come before the first run.
 */
#include "tour_host.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "app/texture_randomiser.h"
#include "base/shared_random.h"
#include "base/short_random.h"
#include "base/sleep_clock.h"
#include "colour/palette_generation.h"
#include "engine/escape_evaluator.h"
#include "found_location.h"
#include "interrupt.h"
#include "search/julia_constant.h"
#include "search/location_finder.h"
#include "search/location_queue.h"

const char* TourStepName(TourStep step) {
  switch (step) {
    case TourStep::kNewLocation:
      return "new location";
    case TourStep::kZoomIn:
      return "zoom in";
    case TourStep::kZoomOut:
      return "zoom out";
    case TourStep::kJuliaPass:
      return "julia pass";
    case TourStep::kJuliaSet:
      return "julia set";
  }
  return "step";
}

TourHost::TourHost(Scene& scene, SharedRandom& random, const SlideFrame& frame, std::int32_t seed)
    : scene_(scene), random_(random), frame_(frame), seed_(seed) {}

bool TourHost::RunToNextPicture(const std::function<void(const ZoomPlayed&)>& zoomPlayed) {
  for (;;) {
    if (Interrupted()) return false;
    while (!posted_.empty()) {
      const Posted p = posted_.front();
      posted_.pop_front();
      Dispatch(p);
    }
    if (slideshow_->ZoomAnimationRunning() && player_ != nullptr) {
      // The zoom's real length is added to the time at which it began: from 12000, with the
      // player's clock going from 500 to 2500, the tour resumes at 14000. Whatever SleepMs adds to
      // now_ in between is overwritten.
      const std::int64_t virtualNow = now_;
      const ZoomPlayed played = player_->PlayZoom(*slideshow_);
      live_ = false;
      now_ = virtualNow + (player_->LiveNowMs() - liveFrom_);
      if (zoomPlayed) zoomPlayed(played);
      continue;
    }
    if (slideshow_->ZoomAnimationRunning()) {
      // Frame by frame on the virtual clock: the animation ends on its time.
      now_ += kAnimationFrameMs;
      slideshow_->ZoomAnimationStep();
      continue;
    }
    // With no command, zoom or timer left, nothing could move the slideshow on, so it counts as
    // stopped.
    if (!timerArmed_) return false;
    // The clock jumps forward to the due time but never back. Rearming comes before the step, so a
    // step that sets or kills the timer has the last word. Due at 5000 with a period of 1000, it
    // is next due at 6000.
    now_ = std::max(now_, timerDue_);
    timerDue_ = now_ + timerPeriod_;
    const Slideshow::State before = slideshow_->state();
    slideshow_->TimerStep();
    if (before == Slideshow::kShow && slideshow_->state() == Slideshow::kFinalColouring) {
      return true;
    }
  }
}

std::int64_t TourHost::NowMs() {
  if (!live_) return now_;
  return now_ + (player_->LiveNowMs() - liveFrom_);
}

void TourHost::DebugLine(std::string_view line) {
  if (player_ != nullptr) player_->DebugLine(line);
}

void TourHost::StartNewFrame() {
  if (player_ != nullptr && live_) player_->StartNewFrame();
}

void TourHost::BeginAnimationFrames() {
  if (player_ == nullptr) return;
  // From here the zoom runs on the machine's clock, as in the saver.
  player_->BeginAnimationFrames();
  live_ = true;
  // Read after the player's own start, so the time that call takes is not charged to the tour's
  // clock.
  liveFrom_ = player_->LiveNowMs();
}

void TourHost::DrawAnimationFrame(const AnimationPose& pose) {
  if (player_ != nullptr) player_->DrawAnimationFrame(pose);
}

void TourHost::EndAnimationFrames() {
  if (player_ != nullptr) player_->EndAnimationFrames();
}

void TourHost::SetSlideTimer(int ms) {
  timerArmed_ = true;
  timerPeriod_ = ms;
  timerDue_ = now_ + ms;
}

void TourHost::Dispatch(const Posted& p) {
  if (p.command == 40006) {
    lastStep_ = TourStep::kJuliaPass;
    StartOverJulia();
    return;
  }
  constexpr TourStep kinds[] = {TourStep::kNewLocation, TourStep::kZoomIn, TourStep::kZoomOut,
                                TourStep::kJuliaSet};
  // The mask keeps the index inside the four-entry table, so an lParam of 5 is reported as
  // kZoomIn, while NextImage still gets the whole value.
  lastStep_ = kinds[p.lParam & 3];
  slideshow_->NextImage(p.lParam);
}

// Starting over in Julia form while the slideshow runs: somewhere between a
// twentieth and a quarter of the whole set's height, centred on 0, upright.
void TourHost::StartOverJulia() {
  FractalLocation& view = scene_.settings.location;
  // The random factor runs from 0.2 * 0.25 = 0.05 to 0.25. With both heights 1080, no top offset
  // and a draw of 0.5, Zoom is 2.5 * 0.15 = 0.375 and BValue -0.1875. Both corner values derive
  // from the clamped Zoom, so it has to be set first.
  view.Zoom = ClampZoom(frame_.referenceHeight * 2.5 / frame_.height *
                        (random_.NextUnit() * 0.8 + 0.2) * 0.25);
  view.BValue = -(frame_.topOffset + frame_.height / 2.0) * view.Zoom / frame_.referenceHeight;
  view.AValue = frame_.width * view.BValue / frame_.height;
  view.Rotate = 0.0;
  scene_.settings.render.IterationRange = std::min(scene_.settings.render.IterationRange, 10000);
  RandomiseTexture(false);
  slideshow_->RestartShowingTime();
}

void TourHost::RandomiseTexture(bool lightingOnly) {
  Settings& s = scene_.settings;
  ::RandomiseTexture(lightingOnly, {s.location.Function, s.render.IterationRange}, random_,
                     s.texture, s.colour.Enhance);
}

void TourHost::NewPalette(bool) {
  Settings& s = scene_.settings;
  ::NewPalette(s.palette, random_, s.colour, s.location.Function, static_cast<std::uint32_t>(now_),
               false, 0);
}

void TourHost::GeneratePalette() {
  Settings& s = scene_.settings;
  s.palette.GeneratePalette(random_, s.colour.Random, s.colour.Maximize);
}

void TourHost::ShiftPalette(double r, double g, double b) {
  scene_.settings.palette.ShiftPalette(std::nullopt, r, g, b);
}

int TourHost::PaletteLength() { return scene_.settings.palette.length; }

bool TourHost::PickJuliaConstant(double pct, double& xJulia, double& yJulia) {
  const FractalLocation& view = scene_.settings.location;
  const EscapeEvaluator evaluator;
  return ::PickJuliaConstant(evaluator, view.AValue, view.BValue, view.Rotate, view.Zoom, pct,
                             static_cast<double>(frame_.width) / frame_.height, view.Limit,
                             view.Function, xJulia, yJulia, random_);
}

std::int32_t TourHost::NextSearchSeed() {
  // Each search gets a seed of its own from the tour's, so its draws do not
  // depend on how many the sequencer made before it.
  const std::uint32_t mixed = static_cast<std::uint32_t>(seed_) * 2654435761u +
                              static_cast<std::uint32_t>(++searches_) * 40503u;
  // The mask drops the sign bit and the last bit is forced on, so the seed is positive and never
  // 0. Tour seed 1 gives its first search 506992617. The mixing is unsigned so that it may wrap.
  return static_cast<std::int32_t>(mixed & 0x7FFFFFFF) | 1;
}

std::optional<QueuedLocation> TourHost::TakeLocation(int function) {
  const Settings& s = scene_.settings;
  int f = function;
  if (f < 0) {
    // The queue's choice when any function will do: mostly the current one,
    // four times in ten a random one with low degrees favoured.
    f = s.location.Function >= 0 && s.location.Function <= 7 ? s.location.Function : 0;
    if (ShortRandom::Next() % 10 < 4) {
      // Squaring the draw favours low functions: 0.5 gives 1.75, hence 1, and draws below about
      // 0.378 give 0.
      const double u = random_.NextUnit();
      f = std::min(7, static_cast<int>(u * u * 7.0));
    }
  }
  const FoundSquare found =
      SearchRandomLocation(f, s.location.Limit, s.render.IterationRange, NextSearchSeed());
  // Written as a negation so that a NaN height is refused along with zero and negative ones.
  if (!(found.h > 0.0)) return std::nullopt;
  return FrameStoredSquare(found.x, found.y, found.h, found.function, frame_.width, frame_.height);
}

void TourHost::StartZoomSearch(const FractalLocation& view, int grid, double, bool) {
  // Only records the request, replacing an earlier one; the search itself runs in ZoomTargetFound.
  // The speed and slow arguments have no effect here.
  search_ = ZoomSearch{view, grid, std::nullopt, false};
}

// Exact comparison works because the search holds a copy of the view it was started from.
bool TourHost::ZoomSearchFrom(const FractalLocation& view) {
  return search_ && search_->from.AValue == view.AValue && search_->from.BValue == view.BValue &&
         search_->from.Zoom == view.Zoom;
}

std::optional<SearchView> TourHost::ZoomTargetFound() {
  if (!search_) return std::nullopt;
  // The search runs once, and this call blocks until it ends. Later calls return the stored target
  // until StartZoomSearch replaces it; a failed search is dropped, so ZoomSearchPending turns
  // false.
  if (!search_->ran) {
    // The slideshow's finder searches slowly in the background while the
    // picture shows; the tour runs the same search at full speed when the
    // target is asked for.
    search_->ran = true;
    // The finder draws from a stream of its own, which leaves the tour's random_ where it was
    // however long the search takes.
    SharedRandom random;
    random.Seed(NextSearchSeed());
    LocationFinder finder(random, SystemSleepClock());
    finder.SetSearchSize(frame_.width, frame_.height, static_cast<int>(frame_.referenceHeight));
    finder.SetGrid(search_->grid);
    finder.SetSearchSpeed(1.0);
    const FractalLocation& v = search_->from;
    if (v.Julia) finder.SetJuliaConstant(v.xJulia, v.yJulia);
    finder.StartSearch(false, v.Function, v.Julia, v.AValue, v.BValue, v.Zoom, v.Rotate, false,
                       v.Limit, scene_.settings.render.IterationRange);
    while (finder.Searching() && !Interrupted()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    SearchView found;
    if (finder.GetSearchResult(found.x, found.y, found.h)) search_->target = found;
    finder.StopFinder();
  }
  if (!search_->target) {
    search_.reset();  // the search is over without a target
    return std::nullopt;
  }
  return search_->target;
}
