#include "cloud/ActivityFetchWorker.h"

#include "core/DeverirThreadCenter.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

// How long the worker waits for another job before it ends, and how often it looks, meanwhile,
// whether the center asks it to stop.
constexpr auto IdleEnd = 10s;
constexpr auto StopLook = 50ms;

} // namespace

class TActivityFetchQueue::TWorker final : public TDeverirThread {
public:
  explicit TWorker(std::shared_ptr<TState> state) : FState(std::move(state)) {}

protected:
  // Jobs already handed over run even when the center asks to stop, as a worker of their own
  // would have run them to their end.
  void Execute() override
  {
    std::unique_lock lock(FState->Lock);
    auto idleSince = std::chrono::steady_clock::now();
    for (;;) {
      if (!FState->Jobs.empty()) {
        const std::function<void()> job = std::move(FState->Jobs.front());
        FState->Jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
        idleSince = std::chrono::steady_clock::now();
      } else if (Terminated() || std::chrono::steady_clock::now() - idleSince >= IdleEnd) {
        return;
      } else {
        ++FState->Idle;
        FState->Ready.wait_for(lock, StopLook);
        --FState->Idle;
      }
    }
  }

private:
  std::shared_ptr<TState> FState;
};

void TActivityFetchQueue::Run(std::function<void()> job)
{
  bool start = false;
  {
    const std::lock_guard guard(FState->Lock);
    FState->Jobs.push_back(std::move(job));
    // A waiting worker that was woken still counts as waiting until it takes its job.
    start = FState->Jobs.size() > std::size_t(FState->Idle);
  }
  if (start)
    DeverirThreadCenter->StartThread(new TWorker(FState));
  else
    FState->Ready.notify_one();
}
