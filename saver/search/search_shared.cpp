/*
 * Keeps one process-wide copy of the values the finders share, each in its own relaxed atomic, so
 * setters and getters need no lock.
 */
#include "search/search_shared.h"

#include <cmath>

namespace {
// Speed 0.5 gives trunc(sqrt(200) x 5) = 70 ms until SetSearchSleepUnit replaces it.
std::atomic<int> gSleepUnit{SleepUnitFor(0.5)};
std::atomic<bool> gClosing{false};
std::atomic<int> gRangeLow{0};
}  // namespace

SearchWeights& TheSearchWeights() {
  static SearchWeights weights;
  return weights;
}

int SleepUnitFor(double speed) { return static_cast<int>(std::pow(200.0, 1.0 - speed) * 5.0); }

int SearchSleepUnit() { return gSleepUnit.load(std::memory_order_relaxed); }
void SetSearchSleepUnit(int ms) { gSleepUnit.store(ms, std::memory_order_relaxed); }

void SetSearchClosing(bool closing) { gClosing.store(closing, std::memory_order_relaxed); }
bool SearchClosing() { return gClosing.load(std::memory_order_relaxed); }

void PublishRangeLow(int rangeLow) { gRangeLow.store(rangeLow, std::memory_order_relaxed); }
int CurrentRangeLow() { return gRangeLow.load(std::memory_order_relaxed); }
