#pragma once
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/deep_explorer.h"
#include "engine/deep_precision.h"

// Deep arithmetic in double whose references wait until the test releases
// them, so a test can hold a reference "being made" for as long as it
// likes: what is tested is who waits for it, not the precision.
class BlockingPrecision final : public DeepPrecision {
 public:
  bool MakeReference(const DeepLocation& view, int, int, double, int maxIt,
                     DeepReference& out) override {
    std::unique_lock<std::mutex> hold(lock_);
    const int index = started_++;
    centres_.push_back(view.centreRe + " " + view.centreIm);
    changed_.notify_all();
    changed_.wait(hold, [&] { return released_ > index; });
    out = {};
    out.centreRe = std::strtod(view.centreRe.c_str(), nullptr);
    out.centreIm = std::strtod(view.centreIm.c_str(), nullptr);
    out.orbit.re = {0.0, out.centreRe};
    out.orbit.im = {0.0, out.centreIm};
    out.limit = maxIt;
    return true;
  }
  bool MoveCentre(DeepLocation& view, Complex2 offset) override {
    view.centreRe = ExactDecimal(std::strtod(view.centreRe.c_str(), nullptr) + offset.re);
    view.centreIm = ExactDecimal(std::strtod(view.centreIm.c_str(), nullptr) + offset.im);
    return true;
  }

  // Lets the next `count` references (in the order they started) end.
  void Release(int count = 1) {
    std::lock_guard<std::mutex> hold(lock_);
    released_ = released_ > INT_MAX - count ? INT_MAX : released_ + count;
    changed_.notify_all();
  }
  void ReleaseAll() { Release(INT_MAX); }
  // Waits (at most 10 s) until `count` references have started.
  bool WaitStarted(int count) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::seconds(10), [&] { return started_ >= count; });
  }
  int Started() {
    std::lock_guard<std::mutex> hold(lock_);
    return started_;
  }
  // "re im" of every reference asked for, in order.
  std::vector<std::string> Centres() {
    std::lock_guard<std::mutex> hold(lock_);
    return centres_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int started_ = 0;
  int released_ = 0;
  std::vector<std::string> centres_;
};
