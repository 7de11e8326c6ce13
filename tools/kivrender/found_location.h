#pragma once
#include <cstdint>
#include <iosfwd>

#include "find_option.h"
#include "scene.h"

struct FoundSquare {
  double x = 0.0;  // corner of the 500 x 500 square the search found
  double y = 0.0;
  double h = 0.0;  // its side in the plane
  int function = 0;
};

// One full-speed random search of the given function, exactly as the saver's
// location queue runs it (500 x 500, random start, not Julia), with the
// random streams seeded from `seed`: the same seed finds the same square.
FoundSquare SearchRandomLocation(int function, int limit, int iterationRange, std::int32_t seed);

// Frames the square for a width x height picture as the queue hands it to the
// slideshow, or, with julia, picks a constant in that view as the
// slideshow's Julia pass does and frames the whole Julia set (3.0 of the
// plane high, centred on 0).
void ApplyFoundLocation(Scene& scene, const FoundSquare& found, bool julia, int width, int height,
                        double referenceHeight);

// --find: searches with the scene's Limit and IterationRange, applies the
// result and prints it unless quiet.
void FindIntoScene(const FindOptions& find, std::int32_t seed, Scene& scene, int width, int height,
                   double referenceHeight, bool quiet, std::ostream& out);
