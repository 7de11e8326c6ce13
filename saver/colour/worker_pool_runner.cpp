/*
 * Turns a numbered batch into the list of pointers the pool takes: each job number travels inside
 * a pointer value, and RunOne unpacks it and calls the batch's function with its context.
 */
#include "colour/worker_pool_runner.h"

#include <cstdint>
#include <vector>

#include "engine/worker_pool.h"

namespace {

struct Batch {
  JobRunner::Job job;
  void* context;
};

// The pool hands each call one job pointer; ours carries the job's number.
void RunOne(void* argument, void* job) {
  const Batch& batch = *static_cast<const Batch*>(argument);
  batch.job(batch.context, static_cast<int>(reinterpret_cast<std::intptr_t>(job)));
}

}  // namespace

int WorkerPoolRunner::ThreadCount() const { return pool_.Count(); }

void WorkerPoolRunner::RunJobs(Job job, void* context, int jobCount) {
  if (jobCount <= 0) return;
  std::vector<void*> jobs(static_cast<std::size_t>(jobCount));
  for (int k = 0; k < jobCount; ++k)
    jobs[static_cast<std::size_t>(k)] = reinterpret_cast<void*>(static_cast<std::intptr_t>(k));
  // Lives on this stack frame, like jobs, so both must outlast the pool's last RunOne call.
  Batch batch{job, context};
  pool_.RunJobs(&RunOne, &batch, jobCount, jobs.data());
}
