#include "core/DeverirThread.h"

#include <future>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {

thread_local TDeverirThread* CurrentWorker = nullptr;

} // namespace

TDeverirThread::~TDeverirThread() { Join(); }

bool TDeverirThread::CurrentThreadTerminated() { return CurrentWorker && CurrentWorker->Terminated(); }

void TDeverirThread::Start(std::function<void()> afterBody)
{
  // Shared with the worker: it may still be inside set_value when this function has returned.
  auto started = std::make_shared<std::promise<uint32_t>>();
  std::future<uint32_t> id = started->get_future();
  FThread = std::thread([this, afterBody = std::move(afterBody), started] {
    CurrentWorker = this;
    if (FNiceness != 0)
      setpriority(PRIO_PROCESS, 0, FNiceness);
    started->set_value(static_cast<uint32_t>(gettid()));
    try {
      Execute();
    } catch (...) {
      // An exception that escapes a worker's body ends that worker and nothing else.
    }
    afterBody();
    FFinished = true;
  });
  FThreadID = id.get();
}

void TDeverirThread::Join()
{
  if (FThread.joinable())
    FThread.join();
}
