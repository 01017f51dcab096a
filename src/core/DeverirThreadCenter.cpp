#include "core/DeverirThreadCenter.h"

#include "core/FormIdentities.h"

#include "core/DeverirAssert.h"
#include "core/DeverirOptions.h"
#include "core/MainThread.h"
#include "core/MessageBoxes.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>
#include <iterator>
#include <semaphore>
#include <vector>

using namespace Qt::StringLiterals;

TDeverirThreadCenter* DeverirThreadCenter = nullptr;

struct TDeverirThreadCenter::TSyncRequest {
  std::function<void()> ThreadProc;
  std::binary_semaphore FinishedEvent{0};
};

namespace {

Q_LOGGING_CATEGORY(lcThreadCenter, "deverir.threads", QtWarningMsg)

// A closure that escapes with an exception on the main thread is reported, as the event loop
// would report it, and stops nothing else.
void RunReported(const std::function<void()>& proc)
{
  try {
    proc();
  } catch (const std::exception& error) {
    ShowErrorBox(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorBox(u"Unknown error"_s);
  }
}

// The workers' niceness for the "PPriority" option.
int NicenessOf(TThreadPriority priority)
{
  static constexpr int Niceness[] = {19, 10, 5, 0, -5, -10, -15};
  DEVERIR_ASSERT(std::size_t(priority) < std::size(Niceness), return 0);
  return Niceness[priority];
}

} // namespace

TDeverirThreadCenter::TDeverirThreadCenter() : FReceiver(new QObject) {}

TDeverirThreadCenter::~TDeverirThreadCenter()
{
  {
    std::lock_guard guard(FLock);
    FClosed = true;
    for (auto& [thread, owned] : FThreadList)
      owned->OnTerminate = nullptr;
  }
  ReleasePendingRequests();
  // Closures still posted to the receiver go with it, unrun.
  delete FReceiver;
  FReceiver = nullptr;
  {
    std::lock_guard guard(FLock);
    FWorkerPosts = 0;
  }
  WaitThreadsTerminate();
  std::lock_guard guard(FLock);
  FThreadList.clear();
  FTerminateHandled.clear();
}

uint32_t TDeverirThreadCenter::StartThread(std::function<void()> threadProc)
{
  return StartThread(new TDeverirAnonymousThread(std::move(threadProc)));
}

uint32_t TDeverirThreadCenter::StartThread(TDeverirThread* thread)
{
  DEVERIR_ASSERT(thread, return 0);
  {
    std::lock_guard guard(FLock);
    FThreadList.emplace(thread, std::unique_ptr<TDeverirThread>(thread));
  }
  thread->SetNiceness(NicenessOf(DeverirOptions.PPriority));
  thread->Start([this, thread] {
    Post([this, thread] { OnThreadTerminate(thread); });
    Wake();
  });
  return thread->Number();
}

uint32_t TDeverirThreadCenter::StartThreadForForm(uint32_t formID, std::function<void()> threadProc)
{
  auto* thread = new TDeverirAnonymousThread(std::move(threadProc));
  thread->FFormID = formID;
  return StartThread(thread);
}

void TDeverirThreadCenter::Queue(std::function<void()> threadProc)
{
  Post([threadProc = std::move(threadProc)] { RunReported(threadProc); });
}

void TDeverirThreadCenter::QueueForForm(uint32_t formID, std::function<void()> step)
{
  Queue([formID, step = std::move(step)] {
    if (IsFormIDAlive(formID))
      step();
  });
}

void TDeverirThreadCenter::Synchronize(std::function<void()> threadProc)
{
  if (IsMainThread()) {
    if (threadProc)
      threadProc();
    return;
  }
  auto request = std::make_shared<TSyncRequest>();
  request->ThreadProc = std::move(threadProc);
  {
    std::lock_guard guard(FLock);
    if (FClosed)
      return;
    FSynchronizedList.emplace(request.get(), request);
    Post([this, request] {
      {
        std::lock_guard guard(FLock);
        if (FSynchronizedList.erase(request.get()) == 0)
          return;
      }
      if (request->ThreadProc)
        RunReported(request->ThreadProc);
      request->FinishedEvent.release();
    });
  }
  Wake();
  request->FinishedEvent.acquire();
}

void TDeverirThreadCenter::WaitThreadsTerminate()
{
  WaitThreadsTerminateUntil(std::chrono::steady_clock::time_point::max());
}

bool TDeverirThreadCenter::WaitThreadsTerminate(std::chrono::milliseconds bound)
{
  if (WaitThreadsTerminateUntil(std::chrono::steady_clock::now() + bound))
    return true;
  AbandonUnfinishedThreads();
  return false;
}

bool TDeverirThreadCenter::WaitThreadsTerminateUntil(std::chrono::steady_clock::time_point deadline)
{
  // A closure served after the last worker ended may start another one: that one is waited for too.
  do {
    while (UnfinishedCount() > 0) {
      std::unique_lock lock(FLock);
      // Asked again on every round: a worker that a closure served meanwhile started is asked to
      // stop as well, so that one which idles until it is asked (or a while) does not hold the wait.
      for (auto& [thread, owned] : FThreadList)
        thread->Terminate();
      const uint64_t seen = FWakeCount;
      lock.unlock();
      ServeSynchronize();
      // What workers asked for before the bound ran out is served before the wait gives up.
      if (std::chrono::steady_clock::now() >= deadline)
        return false;
      lock.lock();
      // Woken by a worker that ends or asks to synchronize; the bound only guards against a
      // wake-up lost between the count above and this wait.
      const auto wakeBound = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
      FWakeUp.wait_until(lock, std::min(wakeBound, deadline), [&] { return FWakeCount != seen; });
    }
    ServeSynchronize();
    // A worker started by a closure served just now may already have ended, leaving what it
    // queued for a serve that has not come yet.
  } while (UnfinishedCount() > 0 || WorkerPostsPending());
  return true;
}

bool TDeverirThreadCenter::WaitFormThreads(uint32_t formID, std::chrono::milliseconds bound)
{
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (true) {
    uint64_t seen = 0;
    {
      std::lock_guard guard(FLock);
      if (!AskFormThreadsToStop(formID))
        return true;
      seen = FWakeCount;
    }
    ServeSynchronize();
    if (std::chrono::steady_clock::now() >= deadline) {
      qCWarning(lcThreadCenter, "a worker of form %u did not end in time", formID);
      return false;
    }
    std::unique_lock lock(FLock);
    // Woken by a worker that ends or asks to synchronize, as the wait for all workers is.
    const auto wakeBound = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    FWakeUp.wait_until(lock, std::min(wakeBound, deadline), [&] { return FWakeCount != seen; });
  }
}

// With the lock held: whether a worker started for the form still runs, each asked to stop.
bool TDeverirThreadCenter::AskFormThreadsToStop(uint32_t formID)
{
  bool running = false;
  for (auto& [thread, owned] : FThreadList)
    if (formID != 0 && thread->FFormID == formID && !thread->Finished()) {
      thread->Terminate();
      running = true;
    }
  return running;
}

// Workers are freed only here on the main thread, so the ones listed stay valid while each is let go.
void TDeverirThreadCenter::AbandonUnfinishedThreads()
{
  std::vector<TDeverirThread*> running;
  {
    std::lock_guard guard(FLock);
    for (const auto& [thread, owned] : FThreadList)
      if (!thread->Finished())
        running.push_back(thread);
  }
  for (TDeverirThread* thread : running) {
    if (!thread->Abandon())
      continue;
    qCWarning(lcThreadCenter, "worker %u (thread %u) did not stop in time; the program ends without waiting for it",
              thread->Number(), thread->ThreadID());
    std::lock_guard guard(FLock);
    const auto found = FThreadList.find(thread);
    // The worker frees itself when its body ends.
    found->second.release();
    FThreadList.erase(found);
    FTerminateHandled.erase(thread);
  }
}

void TDeverirThreadCenter::ServeSynchronize()
{
  if (FReceiver)
    QCoreApplication::sendPostedEvents(FReceiver, QEvent::MetaCall);
}

void TDeverirThreadCenter::OnThreadTerminate(TDeverirThread* sender)
{
  std::function<void(TDeverirThread*)> handler;
  {
    std::lock_guard guard(FLock);
    if (!FThreadList.count(sender))
      return;
    handler = sender->OnTerminate;
    FTerminateHandled.insert(sender);
  }
  if (handler)
    RunReported([&] { handler(sender); });
  FreeFinishedThreads();
}

void TDeverirThreadCenter::FreeFinishedThreads()
{
  std::vector<std::unique_ptr<TDeverirThread>> finished;
  {
    std::lock_guard guard(FLock);
    for (auto it = FThreadList.begin(); it != FThreadList.end();) {
      if (it->first->Finished() && FTerminateHandled.count(it->first)) {
        FTerminateHandled.erase(it->first);
        finished.push_back(std::move(it->second));
        it = FThreadList.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joining a finished worker returns at once; freeing happens outside the lock.
}

void TDeverirThreadCenter::Post(std::function<void()> call)
{
  std::lock_guard guard(FLock);
  if (FClosed)
    return;
  const bool fromWorker = !IsMainThread();
  FWorkerPosts += fromWorker ? 1 : 0;
  QMetaObject::invokeMethod(
      FReceiver,
      [this, fromWorker, call = std::move(call)] {
        if (fromWorker) {
          std::lock_guard guard(FLock);
          --FWorkerPosts;
        }
        call();
      },
      Qt::QueuedConnection);
}

void TDeverirThreadCenter::Wake()
{
  {
    std::lock_guard guard(FLock);
    ++FWakeCount;
  }
  FWakeUp.notify_all();
}

int TDeverirThreadCenter::UnfinishedCount()
{
  std::lock_guard guard(FLock);
  int count = 0;
  for (const auto& [thread, owned] : FThreadList)
    count += thread->Finished() ? 0 : 1;
  return count;
}

bool TDeverirThreadCenter::WorkerPostsPending()
{
  std::lock_guard guard(FLock);
  return FWorkerPosts > 0;
}

void TDeverirThreadCenter::ReleasePendingRequests()
{
  std::map<TSyncRequest*, std::shared_ptr<TSyncRequest>> pending;
  {
    std::lock_guard guard(FLock);
    pending.swap(FSynchronizedList);
  }
  for (auto& [address, request] : pending)
    request->FinishedEvent.release();
}
