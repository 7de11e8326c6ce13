/*
 * Runs a numbered batch serially or with one thread per job.
 */
#include "colour/job_runner.h"

#include <thread>
#include <vector>

void SerialJobRunner::RunJobs(Job job, void* context, int jobCount) {
  for (int i = 0; i < jobCount; ++i) job(context, i);
}

void ThreadJobRunner::RunJobs(Job job, void* context, int jobCount) {
  // Without this, 0 jobs would turn jobCount - 1 into a huge reservation.
  if (jobCount <= 0) return;
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(jobCount - 1));
  for (int i = 1; i < jobCount; ++i) helpers.emplace_back(job, context, i);
  job(context, 0);
  for (std::thread& t : helpers) t.join();
}
