#pragma once

struct EscapeEvaluator;
class SharedRandom;

// Picks a Julia constant near the set's boundary inside a view: of 200
// random points of the box (height h x 0.6, width h x 0.6 x aspect, from the
// view's corner) the one with the highest count below the limit; then, when
// pct < 100, of 400 more points the one whose count is closest to pct percent
// of the way from the lowest to that highest count. The Mandelbrot form of
// `function` is sampled. xJulia and yJulia are written only when some point
// of the first 200 escaped after at least one iteration; returns whether
// they were.
bool PickJuliaConstant(const EscapeEvaluator& evaluator, double x, double y, double rotate,
                       double h, double pct, double aspect, int limit, int function, double& xJulia,
                       double& yJulia, SharedRandom& random);
