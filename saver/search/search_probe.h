#pragma once
#include <array>
#include <atomic>
#include <vector>

#include "engine/escape_evaluator.h"
#include "search/search_view.h"

class SharedRandom;

// The sampling state of one search: the evaluation context, the candidate
// list of the current step, the count histogram and the weights of the step.
// Owned by the finder's thread while a search runs; only `cancel` is touched
// from outside.
struct SearchProbe {
  // Fixed for the whole search.
  int limit = 256;  // M: every sample is iterated at most this far
  int iterationRange = 900;
  EscapeEvaluator evaluator;
  int function = 0;
  bool julia = false;
  ViewFrame frame;  // aspect (finder width / height) and rotation
  SharedRandom* random = nullptr;

  // Set by PrepareProbe.
  int n = 0;                   // grid size of the step
  int sampleBudget = 0;        // N: samples per ScoreView
  int capacity = 0;            // length of the candidate list
  double cell = 0.0;           // h / n of the prepared view
  std::vector<double> scores;  // descending; unfilled entries hold -4
  std::vector<int> columns;
  std::vector<int> rows;
  int entries = 0;
  std::vector<int> histogram;  // limit + 1 counts
  double interiorBonus = 0.0;
  double spreadBonus = 0.0;
  double viewInterior = 0.0;  // share of the prepared view that is interior
  double depthBonus = 0.0;
  double interiorCap = kCapHigh;
  bool prepared = false;
  bool firstStep = false;
  bool retry = false;
  // Set by the user-interface thread to abandon the search. Relaxed: the scan
  // only shortens its rows when it sees the flag, and the finder's own cancel
  // and searching flags carry the hand-over.
  std::atomic<bool> cancel{false};

  // Height of the view the current step searches; the bottom-band penalty
  // and the whole-set bonus of ScoreView depend on it.
  double searchHeight = 0.0;

  // One ScoreView's tally, kept between its samples.
  struct Tally {
    int samples = 0;
    int lowest = 0;
    int highest = 0;
    int escaped = 0;
    int deep = 0;
    int deepThreshold = 0;
    int rangeLow = 0;
    std::array<double, 25> cells{};  // 5 x 5 sums of counts, row-major
  } tally;

  // Batch scratch, grown once.
  std::vector<double> units;  // a, b of each sample, interleaved
  std::vector<double> xs, ys;
  std::vector<int> counts;

  static constexpr double kCapHigh = 0.85;
};

// A probe for a new search. limit 0 means 256, as for the kernels.
void InitProbe(SearchProbe& probe, int limit, int iterationRange, double aspect, double rotate,
               int function, bool julia, double juliaRe, double juliaIm, SharedRandom& random);

// Prepares the probe for the grid of n x n cells over `view`: the sample
// budget, the candidate list, the histogram and the step's weights (three
// unit draws: interiorBonus, spreadBonus, interiorCap, in that order).
void PrepareProbe(SearchProbe& probe, const SearchView& view, int n);

// The share of a (10 n) x (10 n) grid of points spaced h / (10 n) from the
// view's corner whose count reaches the limit.
double InteriorShare(SearchProbe& probe, const SearchView& view, int n);

// The score of a candidate view: how much structure its sampled counts show.
// -4.0 means rejected. Draws two unit numbers per sample. tolerance weighs
// the evenness of the counts over the view.
double ScoreView(SearchProbe& probe, const SearchView& view, double tolerance);

// The rules of ScoreView on samples given one by one, so the score can be
// checked on hand-made counts: BeginTally, then TallySample for each sample
// (k at most the limit; a and b its fractional offsets in the view) until it
// returns false (the view is rejected early) or the budget is spent; then
// ScoreTally. rangeLow is the colourizer's.
void BeginTally(SearchProbe& probe, int rangeLow);
bool TallySample(SearchProbe& probe, int k, double a, double b);
double ScoreTally(const SearchProbe& probe, const SearchView& view, double tolerance);

// The sample count after which a view with nothing escaped is rejected.
int NoEscapeWindow(int sampleBudget);

inline constexpr double kRejectedScore = -4.0;
