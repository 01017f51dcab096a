// Fetches of an activity log, run on workers of the thread center that are kept a while after
// their job: a page asked for after another finds a worker waiting instead of waiting for a new
// thread to be made and first scheduled. A job that finds every kept worker busy gets a new one,
// so a slow answer never holds up the next fetch.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class TActivityFetchQueue {
public:
  // Runs the job on a waiting worker, or on a new one when none waits. Main thread.
  void Run(std::function<void()> job);

private:
  class TWorker;
  struct TState {
    std::mutex Lock;
    std::condition_variable Ready;
    std::deque<std::function<void()>> Jobs;
    // The workers waiting for a job.
    int Idle = 0;
  };
  // Shared with the worker, which may outlive the queue's owner by its idle wait.
  std::shared_ptr<TState> FState = std::make_shared<TState>();
};
