/*
 * Runs the same counting job through a worker pool, own threads and a serial runner, and checks
 * that each job index is handled exactly once. The pool is started before its runner is used.
 */
#include "colour/worker_pool_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "colour/job_runner.h"
#include "engine/worker_pool.h"

namespace {

struct Tally {
  // Atomic, since jobs may run on several threads at once.
  std::vector<std::atomic<int>> hits;
  explicit Tally(int n) : hits(static_cast<std::size_t>(n)) {}
};

void Count(void* context, int job) {
  static_cast<Tally*>(context)->hits[static_cast<std::size_t>(job)].fetch_add(1);
}

TEST(JobRunners, EveryJobRunsOnce) {
  WorkerPool pool;
  pool.SetCount(2);
  ASSERT_TRUE(pool.Start());
  WorkerPoolRunner onPool(pool);
  ThreadJobRunner threads(3);
  SerialJobRunner serial;
  const struct {
    const char* name;
    JobRunner* runner;
  } runners[] = {{"worker pool", &onPool}, {"own threads", &threads}, {"serial", &serial}};
  for (const auto& [name, runner] : runners) {
    for (int n : {1, 2, 7, 40}) {
      SCOPED_TRACE(testing::Message() << name << ", " << n << " jobs");
      Tally tally(n);
      // The hits are read straight afterwards, so RunJobs must return only when all jobs are done.
      runner->RunJobs(&Count, &tally, n);
      for (int k = 0; k < n; ++k) EXPECT_EQ(tally.hits[static_cast<std::size_t>(k)].load(), 1);
    }
  }
  EXPECT_EQ(onPool.ThreadCount(), 2);
  pool.StopAll();
}

}  // namespace
