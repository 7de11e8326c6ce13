/*
 * Computes deep references one at a time on a worker thread and passes each to a callback there.
 * Request fills a one-place queue and wakes Run, which computes, delivers and then counts the
 * hand-over that WaitHandedOver looks for. One mutex guards the queue, both counters and the stop
 * flag, which ends either wait.
 */
#include "app/reference_worker.h"

#include <chrono>
#include <utility>

ReferenceWorker::ReferenceWorker(DeepPrecision& precision, Deliver deliver)
    : precision_(precision), deliver_(std::move(deliver)) {}

ReferenceWorker::~ReferenceWorker() { Stop(); }

bool ReferenceWorker::Start() {
  if (thread_.Running()) return true;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Cleared before the thread exists: after an earlier Stop, Run would otherwise return at once.
    stopping_ = false;
  }
  return StartWorkerThread(thread_, &ReferenceWorker::Entry, this);
}

void ReferenceWorker::Request(ReferenceRequest request) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    queued_ = std::move(request);
  }
  wake_.notify_one();
}

bool ReferenceWorker::WaitHandedOver(int timeoutMs) {
  std::unique_lock<std::mutex> hold(lock_);
  const bool handed = handedOver_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                           [this] { return handed_ != seen_ || stopping_; });
  // Several results count as one wake: with handed_ at 2 and seen_ at 0 this wait returns true,
  // and the next blocks until handed_ is 3.
  seen_ = handed_;
  return handed && !stopping_;
}

void ReferenceWorker::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    queued_.reset();
  }
  wake_.notify_one();
  handedOver_.notify_all();
  // Joined outside the lock, which Run needs to see the flag and return.
  if (thread_.Running()) JoinWorkerThread(thread_);
}

void ReferenceWorker::Entry(void* self) { static_cast<ReferenceWorker*>(self)->Run(); }

void ReferenceWorker::Run() {
  for (;;) {
    std::shared_ptr<ReferenceResult> result = std::make_shared<ReferenceResult>();
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [this] { return stopping_ || queued_.has_value(); });
      if (stopping_) return;
      result->request = std::move(*queued_);
      queued_.reset();
    }
    const ReferenceRequest& r = result->request;
    // Runs without the lock, so Request and Stop are not held up by a long computation.
    result->made = precision_.MakeReference(r.view, r.width, r.height, r.referenceHeight, r.limit,
                                            result->reference);
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (stopping_) return;
    }
    // Handed over before it is counted, so that an owner woken by the count
    // finds it among its pending changes.
    deliver_(std::move(result));
    {
      std::lock_guard<std::mutex> hold(lock_);
      ++handed_;
    }
    handedOver_.notify_all();
  }
}
