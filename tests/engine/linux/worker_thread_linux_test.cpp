#include "engine/worker_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <mutex>
#include <vector>

#include "engine/worker_pool.h"

namespace {

struct Seen {
  std::mutex mutex;
  std::vector<cpu_set_t> masks;
};

// Each job notes the processors its worker may run on.
void NoteMask(void* argument, void*) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof mask, &mask), 0);
  auto& seen = *static_cast<Seen*>(argument);
  std::lock_guard lock(seen.mutex);
  seen.masks.push_back(mask);
}

std::vector<cpu_set_t> MasksOfWorkers(int workers) {
  WorkerPool pool;
  pool.SetCount(workers);
  EXPECT_TRUE(pool.Start());
  Seen seen;
  std::vector<void*> jobs(static_cast<std::size_t>(workers));
  pool.RunJobs(&NoteMask, &seen, workers, jobs.data());
  pool.StopAll();
  return seen.masks;
}

}  // namespace

// A pool with one worker per processor keeps each worker on a processor of
// its own; any other pool leaves its workers free to run anywhere.
TEST(PlaceWorkerThread, OneWorkerPerProcessorEachOnItsOwn) {
  cpu_set_t process;
  CPU_ZERO(&process);
  ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
  const int processors = CPU_COUNT(&process);
  if (processors > WorkerPool::kMaxWorkers) GTEST_SKIP() << "more processors than a pool holds";

  const std::vector<cpu_set_t> own = MasksOfWorkers(processors);
  ASSERT_EQ(static_cast<int>(own.size()), processors);
  cpu_set_t taken;
  CPU_ZERO(&taken);
  for (const cpu_set_t& mask : own) {
    cpu_set_t copy = mask;
    EXPECT_EQ(CPU_COUNT(&copy), 1);
    cpu_set_t inside;
    CPU_AND(&inside, &copy, &process);
    EXPECT_EQ(CPU_COUNT(&inside), 1) << "a processor outside the process's mask";
    CPU_OR(&taken, &taken, &copy);
  }
  EXPECT_EQ(CPU_COUNT(&taken), processors) << "two workers share a processor";

  if (processors + 1 > WorkerPool::kMaxWorkers) return;
  for (const cpu_set_t& mask : MasksOfWorkers(processors + 1)) {
    cpu_set_t copy = mask;
    EXPECT_TRUE(CPU_EQUAL(&copy, &process));
  }
}
