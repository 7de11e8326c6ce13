#pragma once

// Runs a batch of jobs, each one call of the same function with a shared
// context and the job's number, and returns when every job has returned.
// The colouring pool of the engine serves through this; the two runners
// below serve tools and tests.
class JobRunner {
 public:
  using Job = void (*)(void* context, int job);
  virtual ~JobRunner() = default;
  virtual int ThreadCount() const = 0;
  virtual void RunJobs(Job job, void* context, int jobCount) = 0;
};

// Runs the jobs one after another on the calling thread.
class SerialJobRunner final : public JobRunner {
 public:
  int ThreadCount() const override { return 1; }
  void RunJobs(Job job, void* context, int jobCount) override;
};

// Starts a thread for every job but the first, which runs on the calling
// thread. Thread start-up costs tens of microseconds per batch.
class ThreadJobRunner final : public JobRunner {
 public:
  explicit ThreadJobRunner(int threads) : threads_(threads < 1 ? 1 : threads) {}
  int ThreadCount() const override { return threads_; }
  void RunJobs(Job job, void* context, int jobCount) override;

 private:
  int threads_;
};
