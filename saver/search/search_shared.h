#pragma once
#include <atomic>

// What every location finder shares: the search-wide weights redrawn at each
// StartSearch, the sleep unit set by SetSearchSpeed, the closing flag and the
// colourizer's rangeLow. The last StartSearch or SetSearchSpeed of either
// finder applies to both; that is intended, as the queue's finder and the
// zoom finder pace and weigh alike.
//
// Orderings: every value here stands alone. A reader needs some recent value
// of each one, never a value consistent with another field or with data
// written before it, so relaxed loads and stores suffice throughout.
// PickBias is updated by a finder's thread with a read and a store, not an
// atomic read-modify-write: a lost update between two finders only leaves the
// bias of the other one, which is as good.
struct SearchWeights {
  std::atomic<double> PickBias{1.0};
  std::atomic<double> InteriorWeight{1.0};
  std::atomic<double> DepthWeight{1.0};
  std::atomic<double> SpreadWeight{1.0};
};
SearchWeights& TheSearchWeights();

// Bounds of a probe's interiorCap.
inline constexpr double kInteriorCapLow = 0.35;
inline constexpr double kInteriorCapHigh = 0.85;

// trunc(200^(1 - v) x 5) milliseconds: 5 at v = 1, 588 at v = 0.1.
int SleepUnitFor(double speed);
// The shared sleep unit in milliseconds.
int SearchSleepUnit();
void SetSearchSleepUnit(int ms);

// Set when the main window closes: ends every search and every finder loop.
void SetSearchClosing(bool closing);
bool SearchClosing();

// The escape-count range the palette spans (the colourizer's rangeLow, 0 when
// not measured). The colouring side publishes it after each colouring; a
// score only takes its deep threshold and band width from it, so any recent
// value serves.
void PublishRangeLow(int rangeLow);
int CurrentRangeLow();
