/*
 * Exercises WorkerPool by handing it batches of jobs and checking afterwards how often each ran
 * and on which threads. CountJob records its runs in a Tally shared by the batch, which the tests
 * then read without the lock; that holds only because RunJobs returns after the last job. Workers
 * serve the batches between Start and StopAll, and outside that span the calling thread does.
 */
#include "engine/worker_pool.h"

#include "support/countdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Tally {
  std::atomic<int> calls{0};
  std::vector<std::atomic<int>> perJob;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  // Atomics can be neither copied nor moved, so the vector gets its final size here, with each
  // slot at zero.
  explicit Tally(int n) : perJob(static_cast<std::size_t>(n)) {}
};

void CountJob(void* argument, void* job) {
  auto& tally = *static_cast<Tally*>(argument);
  tally.calls.fetch_add(1);
  tally.perJob[*static_cast<int*>(job)].fetch_add(1);
  std::lock_guard lock(tally.mutex);
  tally.threads.insert(std::this_thread::get_id());
}

void RunBatch(WorkerPool& pool, Tally& tally, int n) {
  // The jobs point into this local vector, so it must keep its size after the loop and outlive the
  // batch, which the blocking RunJobs call ensures.
  std::vector<int> ids(static_cast<std::size_t>(n));
  std::vector<void*> jobs(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    ids[k] = k;
    jobs[k] = &ids[k];
  }
  pool.RunJobs(CountJob, &tally, n, jobs.data());
}

}  // namespace

TEST(WorkerPool, CountDefaultsToProcessorsCappedAt32) {
  WorkerPool pool;
  EXPECT_GE(pool.Count(), 1);
  EXPECT_LE(pool.Count(), 32);
  pool.SetCount(100);
  EXPECT_EQ(pool.Count(), 32);
  pool.SetCount(0);
  EXPECT_EQ(pool.Count(), 1);
}

TEST(WorkerPool, EveryJobRunsExactlyOnceOnTheWorkers) {
  struct Case {
    int workers;
    int jobs;
  };
  // n = 0, n below, equal to and far above the worker count, one worker.
  for (const Case c : {Case{2, 0}, Case{3, 2}, Case{2, 2}, Case{2, 37}, Case{1, 2}, Case{4, 100}}) {
    SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.jobs << " jobs");
    WorkerPool pool;
    pool.SetCount(c.workers);
    ASSERT_TRUE(pool.Start());
    Tally tally(c.jobs);
    for (int round = 0; round < 3; ++round) RunBatch(pool, tally, c.jobs);
    // With 2 workers and 37 jobs this is 111 calls. The check per job is needed too: one job
    // dropped and another run twice would leave the total right.
    EXPECT_EQ(tally.calls.load(), 3 * c.jobs);
    for (int k = 0; k < c.jobs; ++k) EXPECT_EQ(tally.perJob[k].load(), 3);
    EXPECT_EQ(tally.threads.count(std::this_thread::get_id()), 0u);
    EXPECT_LE(static_cast<int>(tally.threads.size()), c.workers);
    pool.StopAll();
  }
}

// Every job holds at a gate that opens only once all of them run; each then
// notes whether the caller had already come back from RunJobs, which it must
// not have.
TEST(WorkerPool, CallerBlocksUntilTheBatchIsDone) {
  // There must be as many workers as jobs: each job holds its worker at the gate, so with fewer
  // workers the running count would never reach zero and the test would hang.
  constexpr int kJobs = 2;
  WorkerPool pool;
  pool.SetCount(kJobs);
  ASSERT_TRUE(pool.Start());
  struct Shared {
    Countdown running{kJobs};
    Countdown gate{1};
    std::atomic<bool> callerReturned{false};
    std::atomic<int> finishedAfterReturn{0};
    std::atomic<int> finished{0};
  } shared;
  auto job = [](void* argument, void*) {
    auto& s = *static_cast<Shared*>(argument);
    s.running.CountDown();
    s.gate.Wait();
    if (s.callerReturned.load()) s.finishedAfterReturn.fetch_add(1);
    s.finished.fetch_add(1);
  };
  // The caller is stuck inside RunJobs, so another thread has to open the gate.
  std::thread opener([&] {
    shared.running.Wait();
    shared.gate.CountDown();
  });
  void* jobs[kJobs] = {};
  pool.RunJobs(job, &shared, kJobs, jobs);
  shared.callerReturned.store(true);
  opener.join();
  EXPECT_EQ(shared.finished.load(), kJobs);
  EXPECT_EQ(shared.finishedAfterReturn.load(), 0);
  pool.StopAll();
}

TEST(WorkerPool, StartTwiceOnlyWakesTheWorkers) {
  WorkerPool pool;
  pool.SetCount(2);
  ASSERT_TRUE(pool.Start());
  Tally first(4);
  RunBatch(pool, first, 4);
  ASSERT_TRUE(pool.Start());
  Tally second(4);
  RunBatch(pool, second, 4);
  EXPECT_EQ(second.calls.load(), 4);
  // The same threads serve both batches: no second thread per slot.
  std::set<std::thread::id> all = first.threads;
  // Two batches served by separate pairs of threads could give up to four ids here.
  all.insert(second.threads.begin(), second.threads.end());
  EXPECT_LE(all.size(), 2u);
}

TEST(WorkerPool, WithoutThreadsEveryJobRunsOnTheCaller) {
  WorkerPool pool;  // never started
  pool.SetCount(3);
  Tally tally(5);
  RunBatch(pool, tally, 5);
  EXPECT_EQ(tally.calls.load(), 5);
  // Has to end the test on failure, since begin() of an empty set must not be dereferenced below.
  ASSERT_EQ(tally.threads.size(), 1u);
  EXPECT_EQ(*tally.threads.begin(), std::this_thread::get_id());

  ASSERT_TRUE(pool.Start());
  pool.StopAll();  // stopped pools fall back to the caller as well
  Tally after(3);
  RunBatch(pool, after, 3);
  EXPECT_EQ(after.calls.load(), 3);
  EXPECT_EQ(*after.threads.begin(), std::this_thread::get_id());
}
