/*
 * Runs the step-by-step zoom search on a worker thread. StartSearch, on the caller's thread, fills
 * in the request, the planned first view and a new probe, then sets searching_; ThreadLoop notices
 * the flag and makes one RunPass per round. A pass picks the window for the next one, until the
 * depth or the pass limit is reached; the last pass refines its view and publishes it through
 * found_. A running search is cancelled before its fields are replaced, and the thread is joined
 * before the probe is freed.
 */
#include "search/location_finder.h"

#include <algorithm>
#include <cmath>

#include "base/shared_random.h"
#include "base/sleep_clock.h"
#include "search/search_shared.h"
#include "search/search_step.h"

LocationFinder::LocationFinder() : LocationFinder(TheSharedRandom(), SystemSleepClock()) {}

LocationFinder::LocationFinder(SharedRandom& random, SleepClock& clock)
    : random_(random), clock_(clock) {
  SetSearchSpeed(0.5);
  // Without a thread nobody else would set ended_, and a caller polling Ended() would wait for
  // good.
  if (!StartWorkerThread(thread_, &LocationFinder::ThreadEntry, this)) {
    ended_.store(true, std::memory_order_release);
  }
}

LocationFinder::~LocationFinder() { StopFinder(); }

void LocationFinder::SetSearchSize(int width, int height, int referenceHeight) {
  size_ = {width, height, referenceHeight};
}

void LocationFinder::SetSearchSpeed(double v) {
  speed_.store(v, std::memory_order_relaxed);
  SetSearchSleepUnit(SleepUnitFor(v));
}

void LocationFinder::SetGrid(int n) { grid_ = n > 2 ? n : 3; }

void LocationFinder::SetJuliaConstant(double re, double im) {
  juliaRe_ = re;
  juliaIm_ = im;
}

void LocationFinder::StartSearch(bool random, int function, bool julia, double x, double y,
                                 double h, double rotate, bool slow, int limit,
                                 int iterationRange) {
  if (!thread_.Running() || Ended()) return;
  if (searching_.load(std::memory_order_acquire)) {
    // Waits for the thread to take the cancel back, not only for the search
    // to stop: a thread that saw the cancel late could otherwise still act on
    // it and stop the search started below.
    cancel_.store(true);
    // SearchStep gets the probe but not cancel_, so the request goes into the probe too; the probe
    // is replaced below, and the flag goes with it.
    if (probe_) probe_->cancel.store(true, std::memory_order_relaxed);
    while (cancel_.load(std::memory_order_acquire) && !Ended()) {
      clock_.SleepMilliseconds(SearchSleepUnit());
    }
    if (Ended()) return;
  }
  request_ = {random, function, julia, {x, y, h}, rotate, slow, limit, iterationRange};
  startView_ = {x, y, h};
  runSize_ = size_;
  runGrid_ = grid_;
  found_.store(false, std::memory_order_relaxed);
  slow_.store(slow, std::memory_order_relaxed);
  const SearchPlan plan = PlanSearch(request_, size_, random_);
  view_ = plan.view;
  depth_.store(plan.depth);
  score_.store(0.0, std::memory_order_relaxed);
  score1_ = 0.2;
  score2_ = 0.4;
  auto probe = std::make_unique<SearchProbe>();
  InitProbe(*probe, limit, iterationRange, static_cast<double>(size_.width) / size_.height, rotate,
            function, julia, juliaRe_, juliaIm_, random_);
  probe_ = std::move(probe);
  step_ = 0;
  passes_.store(0, std::memory_order_relaxed);
  cancel_.store(false);
  searching_.store(true, std::memory_order_release);
}

// With depth 1 the next depth test in RunPass succeeds, since ++step_ has made step_ at least 1,
// so the search still refines and delivers its view.
void LocationFinder::StopSearchEarly() { depth_.store(1); }

bool LocationFinder::GetSearchResult(double& x, double& y, double& h) const {
  if (!found_.load(std::memory_order_acquire)) return false;
  x = resultX_.load(std::memory_order_relaxed);
  y = resultY_.load(std::memory_order_relaxed);
  h = resultH_.load(std::memory_order_relaxed);
  return true;
}

bool LocationFinder::IsSameStart(double x, double y, double h) const {
  return startView_.x == x && startView_.y == y && startView_.h == h;
}

void LocationFinder::StopFinder() {
  quit_.store(true);
  if (thread_.Running()) {
    while (!ended_.load(std::memory_order_acquire)) clock_.SleepMilliseconds(25);
    JoinWorkerThread(thread_);
  }
  probe_.reset();
}

void LocationFinder::Nap(int ms) {
  // In short pieces: at a slow search speed a nap lasts more than a second,
  // and the program's end must not wait for it.
  constexpr int kPiece = 20;
  while (ms > 0 && !quit_.load() && !SearchClosing()) {
    const int piece = std::min(ms, kPiece);
    clock_.SleepMilliseconds(piece);
    ms -= piece;
  }
}

void LocationFinder::ThreadEntry(void* self) { static_cast<LocationFinder*>(self)->ThreadLoop(); }

void LocationFinder::ThreadLoop() {
  while (!quit_.load() && !SearchClosing()) {
    if (searching_.load(std::memory_order_acquire)) RunPass();
    if (cancel_.load()) {
      // searching_ must fall before cancel_: StartSearch waits on cancel_ and then sets searching_
      // for the new search, which a later false would wipe out.
      searching_.store(false, std::memory_order_release);
      cancel_.store(false, std::memory_order_release);  // taken: a restart may go on
    }
    // A fast search runs flat out; everything else naps between passes.
    const bool fast =
        searching_.load(std::memory_order_acquire) && !slow_.load(std::memory_order_relaxed);
    if (!fast) Nap(3 * SearchSleepUnit());
  }
  searching_.store(false, std::memory_order_release);
  ended_.store(true, std::memory_order_release);
}

void LocationFinder::RunPass() {
  SearchProbe& probe = *probe_;
  const SearchRequest& q = request_;
  const bool slow = slow_.load(std::memory_order_relaxed);
  const StepPacing pacing{&clock_, slow, &quit_};
  const double aspect = probe.frame.aspect;
  const double cosR = probe.frame.cosR;
  const double sinR = probe.frame.sinR;

  const int n = q.random ? (step_ == 0 ? 24 : 8) : runGrid_;
  score2_ = score1_;
  score1_ = score_.load(std::memory_order_relaxed);
  const bool firstStep = step_ == 0 && !q.random && !q.julia;
  const StepOutcome outcome = SearchStep(probe, view_, n, firstStep, pacing);
  SearchView chosen = outcome.found ? outcome.chosen : view_;
  const double score = outcome.found ? outcome.score : kRejectedScore;
  score_.store(score, std::memory_order_relaxed);
  const double L = outcome.live;

  // Converged: the scores have settled, or the view is as deep as doubles go.
  if (((std::abs(score - score1_) < 0.1 && std::abs(score2_ - score1_) < 0.25 && step_ > 3) ||
       view_.h < 1e-11) &&
      L > 0.75) {
    // Makes this pass the last: with depth 12, step_ becomes 11, the widening is skipped and
    // ++step_ reaches 12.
    step_ = depth_.load() - 1;
  }
  // Backing out: the chosen view is nearly all interior or uniform, so widen
  // around its centre and give the step back.
  if (step_ > 2 && L < 0.05) {
    const double k = L == 0.0 ? 100.0 : 8.0;
    double h = k * chosen.h;
    if (h > 3.0) h = 3.0;
    const double H2 = h * runSize_.height / runSize_.referenceHeight;
    // Moves the corner so that the old view sits in the middle: with k = 8 an unrotated square
    // view of height 0.01, at the reference height, grows to 0.08; f is 0.4375, so the corner
    // moves 0.035 on both axes and 0.035 is left on the far side.
    const double f = (k - 1.0) / (2.0 * k);
    chosen = {chosen.x - (H2 * aspect * f) * cosR + (H2 * f) * sinR,
              chosen.y - (H2 * f) * cosR - (H2 * aspect * f) * sinR, h};
    // Keeps this pass from being the last: at depth 8, step_ goes from 7 to 6, the view is widened
    // below and ++step_ returns it to 7.
    if (step_ >= depth_.load() - 1) --step_;
  }
  // Widening: the next step searches a window 1.2 times the chosen one.
  if (step_ < depth_.load() - 1) {
    const double h = chosen.h * 1.2;
    // A twelfth of 1.2 heights is 0.1 of the chosen height, so the window gains that margin on
    // both sides of the chosen view.
    view_ = {chosen.x - (h * aspect / 12.0) * cosR + (h / 12.0) * sinR,
             chosen.y - (h / 12.0) * cosR - (h * aspect / 12.0) * sinR, h};
  }
  passes_.fetch_add(1, std::memory_order_release);
  ++step_;
  SearchWeights& weights = TheSearchWeights();
  weights.PickBias.store(
      weights.PickBias.load(std::memory_order_relaxed) * (random_.NextUnit() * 0.2 + 0.9),
      std::memory_order_relaxed);

  // Backing out can hold step_ below the depth again and again, so the 26th pass ends the search
  // whatever the step.
  if (passes_.load(std::memory_order_relaxed) > 25 || step_ >= depth_.load()) {
    if (!quit_.load() && !cancel_.load() && !SearchClosing()) {
      if (slow) Nap(2 * SearchSleepUnit());
      score_.store(RefineResult(probe, chosen, n, pacing), std::memory_order_relaxed);
      // Asked again because a cancel or quit may arrive during the refinement; the result is then
      // not published.
      if (!quit_.load() && !cancel_.load() && !SearchClosing()) {
        resultX_.store(chosen.x, std::memory_order_relaxed);
        resultY_.store(chosen.y, std::memory_order_relaxed);
        resultH_.store(chosen.h, std::memory_order_relaxed);
        found_.store(true, std::memory_order_release);
      }
    }
    // Cleared after found_ is set, so that whoever sees the search stopped also sees its result;
    // the queue knows a failed search by finding neither flag set.
    searching_.store(false, std::memory_order_release);
  }
}
