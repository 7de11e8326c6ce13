/*
 * Turns a search request into a starting view and depth, then redraws the shared weights that
 * later scoring and picking read. Random and given-view searches consume different numbers of
 * draws, so reordering any draw changes every later result.
 */
#include "search/search_start.h"

#include <algorithm>
#include <cmath>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "search/search_shared.h"

// With iterationRange 900, d = 0 gives trunc(12.8 - 3) = 9 and d = 1 gives 3.
int RandomDepthBase(int iterationRange, double d) {
  return static_cast<int>(std::log(static_cast<double>(iterationRange)) / std::log(d * 1.4 + 1.7) -
                          3.0);
}

SearchPlan PlanSearch(const SearchRequest& q, const SearchSize& size, SharedRandom& random) {
  SearchPlan plan;
  plan.view = q.start;
  plan.depth = 2;
  const int F = q.function;
  const double d = random.NextUnit();
  if (q.random) {
    double x = F == 0 ? -2.1 : F == 1 ? -1.4 : -1.33;
    x += random.NextUnit() * 0.1;
    // A portrait picture gets a taller box so that its width still spans 2.5.
    const double h = size.width < size.height ? size.height * 2.5 / size.width : 2.5;
    const double y = random.NextUnit() * 0.2 - h * 0.5 - 0.1;
    plan.view = {x, y, h};
    // Deeper searches for higher iteration ranges, with a random base.
    int depth = RandomDepthBase(q.iterationRange, d) + ShortRandom::Next() % 9;
    // The guard also keeps the modulo away from zero.
    if (F > 0) depth += ShortRandom::Next() % F;
    plan.depth = std::max(1, depth);
  } else {
    plan.view.h = q.start.h / (static_cast<double>(size.referenceHeight) / size.height);
    plan.depth = 1;
  }

  SearchWeights& w = TheSearchWeights();
  constexpr auto kRelaxed = std::memory_order_relaxed;
  // Drawn for random searches too, although 1.33 replaces it below; skipping it would shift the
  // stream.
  w.PickBias.store(random.NextUnit() * 3.5 + 0.01, kRelaxed);
  double spread;
  if (!q.random) {
    w.InteriorWeight.store(random.NextUnit() * 1.1 + 0.7, kRelaxed);
    w.DepthWeight.store(random.NextUnit() * 1.5 + 0.3, kRelaxed);
    spread = random.NextUnit() + 0.4;
  } else {
    w.PickBias.store(1.33, kRelaxed);
    // The power runs from 1/4 to 4, so halving and doubling are equally likely.
    w.InteriorWeight.store(std::pow(2.0, random.NextUnit() * 4.0 - 2.0) * 1.15, kRelaxed);
    w.DepthWeight.store(std::pow(2.0, random.NextUnit() * 4.0 - 2.0) * 1.25, kRelaxed);
    spread = std::pow(2.0, random.NextUnit() * 4.0 - 2.0) * 2.5;
  }
  if (q.julia) spread *= 2.0;
  if (F > 0) spread += random.NextUnit() * F * 0.5;
  w.SpreadWeight.store(spread, kRelaxed);
  return plan;
}
