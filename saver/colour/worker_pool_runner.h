#pragma once
#include "colour/job_runner.h"

class WorkerPool;

// Runs colouring batches on one of the engine's worker pools.
class WorkerPoolRunner final : public JobRunner {
 public:
  explicit WorkerPoolRunner(WorkerPool& pool) : pool_(pool) {}
  int ThreadCount() const override;
  void RunJobs(Job job, void* context, int jobCount) override;

 private:
  WorkerPool& pool_;
};
