/*
 * Finds a random location and puts it into the scene for rendering. FindIntoScene runs the search,
 * has the result framed for the picture size and prints it. The search and the later choice of a
 * Julia constant share one random stream, so the search must come first for a seed to give the
 * same constant again.
 */
#include "found_location.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "base/sleep_clock.h"
#include "engine/escape_evaluator.h"
#include "search/julia_constant.h"
#include "search/location_finder.h"
#include "search/location_queue.h"

namespace {
// The random stream of one --find run: the search draws from it, then the
// Julia constant's pct and points.
SharedRandom& FindRandom() {
  // Kept between calls so that ApplyFoundLocation draws on from where the search left the stream.
  static SharedRandom random;
  return random;
}
}  // namespace

FoundSquare SearchRandomLocation(int function, int limit, int iterationRange, std::int32_t seed) {
  SharedRandom& random = FindRandom();
  random.Seed(seed);
  // ShortRandom is a separate generator and needs the seed as well for a repeatable search.
  ShortRandom::Seed(static_cast<std::uint32_t>(seed));
  LocationFinder finder(random, SystemSleepClock());
  finder.SetSearchSize(kQueueSearchSide, kQueueSearchSide, kQueueSearchSide);
  finder.SetSearchSpeed(1.0);
  // Not slow: the sleeps of a throttled search change nothing but the time.
  finder.StartSearch(true, function, false, 0.0, 0.0, 0.0, 0.0, false, limit, iterationRange);
  while (finder.Searching()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  FoundSquare found;
  found.function = function;
  // The square is read once Searching() has turned false and before the finder is stopped.
  finder.GetSearchResult(found.x, found.y, found.h);
  finder.StopFinder();
  return found;
}

void ApplyFoundLocation(Scene& scene, const FoundSquare& found, bool julia, int width, int height,
                        double referenceHeight) {
  FractalLocation& view = scene.settings.location;
  const QueuedLocation framed =
      FrameStoredSquare(found.x, found.y, found.h, found.function, width, height);
  view.AValue = framed.x;
  view.BValue = framed.y;
  view.Zoom = ClampZoom(framed.h * referenceHeight / height);
  view.Rotate = 0.0;
  view.Function = found.function;
  view.Julia = false;
  if (!julia) return;
  double xJulia = view.xJulia;
  double yJulia = view.yJulia;
  const double pct = FindRandom().NextUnit() * 80.0 + 20.0;
  const EscapeEvaluator evaluator;
  // The constant is picked with the corner and zoom of the found view, so this has to run before
  // they are overwritten below.
  PickJuliaConstant(evaluator, view.AValue, view.BValue, view.Rotate, view.Zoom, pct,
                    static_cast<double>(width) / height, view.Limit, view.Function, xJulia, yJulia,
                    FindRandom());
  view.Julia = true;
  view.xJulia = xJulia;
  view.yJulia = yJulia;
  // The corner below is computed from this zoom, so the zoom is set first. At 1920 x 1080, if the
  // clamp leaves it alone, the corner is -960 * 3 / 1080 = -2.67 and -540 * 3 / 1080 = -1.5, which
  // puts 0 at the centre.
  view.Zoom = ClampZoom(referenceHeight * 3.0 / height);
  view.AValue = -(width / 2.0) * view.Zoom / referenceHeight;
  view.BValue = -(height / 2.0) * view.Zoom / referenceHeight;
}

void FindIntoScene(const FindOptions& find, std::int32_t seed, Scene& scene, int width, int height,
                   double referenceHeight, bool quiet, std::ostream& out) {
  // Without --function the scene's own function is searched.
  const int function = find.function.value_or(scene.settings.location.Function);
  const FoundSquare found = SearchRandomLocation(function, scene.settings.location.Limit,
                                                 scene.settings.render.IterationRange, seed);
  ApplyFoundLocation(scene, found, find.julia, width, height, referenceHeight);
  if (quiet) return;
  char line[200];
  // 17 significant digits let a double be read back exactly. These are the values of the searched
  // square, not of the view framed from it.
  std::snprintf(line, sizeof line, "found corner %.17g, %.17g height %.17g function %d\n", found.x,
                found.y, found.h, found.function);
  out << line;
  if (find.julia) {
    std::snprintf(line, sizeof line, "julia constant %.17g, %.17g\n",
                  scene.settings.location.xJulia, scene.settings.location.yJulia);
    out << line;
  }
}
