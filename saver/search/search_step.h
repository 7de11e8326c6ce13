#pragma once
#include <atomic>

#include "search/search_probe.h"
#include "search/search_view.h"

class SleepClock;

// How a step is paced and stopped.
struct StepPacing {
  SleepClock* clock = nullptr;
  bool slow = false;  // sleep after each candidate (background search)
  // The finder's quit flag: like the closing flag, it ends a scan at once.
  const std::atomic<bool>* quit = nullptr;
};

struct StepOutcome {
  bool found = false;  // false: no candidate was any good
  SearchView chosen;   // the picked sub-view (2 cells high, centred on its cell)
  double score = kRejectedScore;
  double live = 0.0;  // share of candidates not dead, x 0.05 when even the best is poor
};

// One zoom step: scores the n x n candidates of `view` (inner ones first,
// then all of them when fewer than two were any good) and picks one of the
// best at random with the shared PickBias. firstStep widens the pick.
StepOutcome SearchStep(SearchProbe& probe, const SearchView& view, int n, bool firstStep,
                       const StepPacing& pacing);

// Moves the view's corner to the best scoring of 64 positions around it
// (steps of h / 8) and returns that score (-5 when every one was rejected).
double RefineResult(SearchProbe& probe, SearchView& view, int n, const StepPacing& pacing);
