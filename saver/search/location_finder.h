#pragma once
#include <atomic>
#include <memory>

#include "engine/worker_thread.h"
#include "search/search_probe.h"
#include "search/search_start.h"

class SharedRandom;
class SleepClock;

// Searches, on a thread of its own, for a view worth showing: it scores a grid
// of sub-views of the current view by sampling escape counts, zooms into one
// of the best, and repeats up to a random depth; then nudges the result to
// the best of 64 nearby positions.
//
// The thread starts with the finder and idles (sleeping 3 sleep units per
// pass) while no search runs. The user-interface thread talks to it through
// flags, not a lock:
//   - it writes the request (StartSearch) only while `searching` is false, and
//     publishes it by storing `searching` = true with release; the thread
//     loads `searching` with acquire before it reads the request or the probe;
//   - the thread writes the result view, then stores `found` with release;
//     GetSearchResult loads `found` with acquire before it reads the view;
//   - the thread stores `searching` = false with release once it will no
//     longer touch the probe or the request; StartSearch and StopFinder wait
//     for that with acquire loads before they replace or free them;
//   - `cancel`, `quit` and `depth` are single requests that stand alone
//     (relaxed would do; they are seq_cst by default and cost nothing here);
//   - `ended` is stored with release after the thread's last access, so
//     StopFinder may free everything once it sees it (and joins the thread).
class LocationFinder {
 public:
  // Starts the search thread. Draws come from `random`; every sleep goes
  // through `clock`.
  explicit LocationFinder(SharedRandom& random, SleepClock& clock);
  LocationFinder();  // the shared random stream and the system clock
  ~LocationFinder();
  LocationFinder(const LocationFinder&) = delete;
  LocationFinder& operator=(const LocationFinder&) = delete;

  // False when no thread could be started: searches never run then, and
  // callers waiting for a result see a search that ended without one.
  bool ThreadRunning() const { return thread_.Running(); }

  void SetSearchSize(int width, int height, int referenceHeight);
  // Stores v and sets the shared sleep unit (trunc(200^(1 - v) x 5) ms).
  void SetSearchSpeed(double v);
  // Grid size of non-random searches (the slideshow's search grid).
  void SetGrid(int n);
  // The Julia constant of Julia searches.
  void SetJuliaConstant(double re, double im);

  // Cancels a running search and waits for it, then starts a new one.
  void StartSearch(bool random, int function, bool julia, double x, double y, double h,
                   double rotate, bool slow, int limit, int iterationRange);
  // The search ends after its current step, with a refined result.
  void StopSearchEarly();
  // The result once found: the view's reference corner and its height.
  bool GetSearchResult(double& x, double& y, double& h) const;
  bool IsSameStart(double x, double y, double h) const;
  // Ends the thread (polling every 25 ms until it has) and frees the probe.
  void StopFinder();

  bool Searching() const { return searching_.load(std::memory_order_acquire); }
  bool Found() const { return found_.load(std::memory_order_acquire); }
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // Zoom steps this search has made and the score of the last one; read them
  // once the search has ended.
  int Passes() const { return passes_.load(std::memory_order_acquire); }
  double Score() const { return score_.load(std::memory_order_acquire); }
  int Depth() const { return depth_.load(std::memory_order_relaxed); }
  double Speed() const { return speed_.load(std::memory_order_relaxed); }

 private:
  static void ThreadEntry(void* self);
  void ThreadLoop();
  // Sleeps ms, ending early when the finder quits or the program closes.
  void Nap(int ms);
  void RunPass();

  SharedRandom& random_;
  SleepClock& clock_;
  WorkerThread thread_;

  // Settings of the next search: the user-interface thread's own, copied
  // into the request fields at StartSearch, so they may be set at any time.
  SearchSize size_;
  int grid_ = 10;
  // Request fields: written by the user-interface thread while not searching.
  SearchSize runSize_;
  int runGrid_ = 10;
  double juliaRe_ = 0.0;
  double juliaIm_ = 0.0;
  SearchRequest request_;
  SearchView startView_{0.0, 0.0, 0.0};
  std::unique_ptr<SearchProbe> probe_;

  // Search state: the thread's own while searching.
  SearchView view_{-100.0, 0.0, 0.0};
  int step_ = 0;
  double score1_ = 0.2;
  double score2_ = 0.4;

  std::atomic<bool> quit_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> searching_{false};
  std::atomic<bool> found_{false};
  std::atomic<bool> slow_{false};
  std::atomic<int> depth_{2};
  std::atomic<int> passes_{0};
  std::atomic<double> score_{0.0};
  std::atomic<double> speed_{0.5};
  // The result view, published by found_.
  std::atomic<double> resultX_{-100.0};
  std::atomic<double> resultY_{0.0};
  std::atomic<double> resultH_{0.0};
};
