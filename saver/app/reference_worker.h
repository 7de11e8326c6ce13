#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/deep_location.h"
#include "engine/deep_precision.h"
#include "engine/deep_reference.h"
#include "engine/worker_thread.h"

// What a deep frame's reference is made for: copies of the view as the
// owner saw it when it asked.
struct ReferenceRequest {
  DeepLocation view;
  int width = 0;
  int height = 0;
  double referenceHeight = 0.0;
  int limit = 0;
  bool operator==(const ReferenceRequest&) const = default;
};

struct ReferenceResult {
  ReferenceRequest request;
  bool made = false;  // false: a centre text was not a number
  DeepReference reference;
};

// Makes deep references on a thread of its own, so that the seconds the
// nucleus search and the orbit can take at deep limits never hold up the
// window. One reference at a time: a newer request replaces one that has not
// started, and one being made runs to its end (the high-precision code has
// no cheap place to stop) and is handed over as it is; the owner drops what
// no longer matches its view. deliver runs on the worker's thread.
class ReferenceWorker {
 public:
  using Deliver = std::function<void(std::shared_ptr<ReferenceResult>)>;

  ReferenceWorker(DeepPrecision& precision, Deliver deliver);
  ~ReferenceWorker();  // Stop()
  ReferenceWorker(const ReferenceWorker&) = delete;
  ReferenceWorker& operator=(const ReferenceWorker&) = delete;

  // False when no thread could be started (the caller then makes its
  // references itself).
  bool Start();
  void Request(ReferenceRequest request);
  // Waits at most timeoutMs until a result has been handed over since the
  // last wait; true when one was.
  bool WaitHandedOver(int timeoutMs);
  // Drops a request that has not started, lets the one being made end
  // without handing it over, and joins the thread.
  void Stop();

 private:
  static void Entry(void* self);
  void Run();

  DeepPrecision& precision_;
  Deliver deliver_;
  WorkerThread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable handedOver_;
  std::optional<ReferenceRequest> queued_;
  int handed_ = 0;  // results handed over
  int seen_ = 0;    // of them, those a wait has seen
  bool stopping_ = false;
};
