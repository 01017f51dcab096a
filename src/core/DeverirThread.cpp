#include "core/DeverirThread.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

thread_local TDeverirThread* CurrentWorker = nullptr;

std::atomic<uint32_t> LastWorkerNumber{0};

} // namespace

TDeverirThread::~TDeverirThread() { Join(); }

bool TDeverirThread::CurrentThreadTerminated() { return CurrentWorker && CurrentWorker->Terminated(); }

void TDeverirThread::Start(std::function<void()> afterBody)
{
  // The starting thread does not wait for the worker to begin: the worker notes its own system id.
  FNumber = ++LastWorkerNumber;
  FThread = std::thread([this, afterBody = std::move(afterBody)] {
    CurrentWorker = this;
    FThreadID = static_cast<uint32_t>(gettid());
    if (FNiceness != 0)
      setpriority(PRIO_PROCESS, 0, FNiceness);
    try {
      Execute();
    } catch (...) {
      // An exception that escapes a worker's body ends that worker and nothing else.
    }
    bool abandoned = false;
    {
      const std::lock_guard guard(FEndLock);
      abandoned = FAbandoned;
      if (!abandoned)
        afterBody();
      FFinished = true;
    }
    // Nobody holds an abandoned worker any more: it goes with its body.
    if (abandoned)
      delete this;
  });
}

bool TDeverirThread::Abandon()
{
  const std::lock_guard guard(FEndLock);
  if (FFinished)
    return false;
  FAbandoned = true;
  FThread.detach();
  return true;
}

void TDeverirThread::Join()
{
  if (FThread.joinable())
    FThread.join();
}
