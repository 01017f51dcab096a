#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/MainThread.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stop_token>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

class DeverirThreadCenterTest : public testing::Test {
protected:
  std::unique_ptr<TDeverirThreadCenter> Center = std::make_unique<TDeverirThreadCenter>();
};

TEST_F(DeverirThreadCenterTest, QueuedClosuresRunOnTheMainThreadInCallOrder)
{
  std::vector<int> order;
  std::atomic<bool> allOnMain{true};
  for (int i = 0; i < 3; ++i) {
    std::binary_semaphore queued{0};
    Center->StartThread([&, i] {
      Center->Queue([&, i] {
        allOnMain = allOnMain && IsMainThread();
        order.push_back(i);
      });
      queued.release();
    });
    queued.acquire();
  }

  ASSERT_TRUE(ProcessEventsUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(allOnMain);
  Center->WaitThreadsTerminate();
}

TEST_F(DeverirThreadCenterTest, QueueOnTheMainThreadRunsLaterNotInside)
{
  bool ran = false;
  Center->Queue([&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_TRUE(ProcessEventsUntil([&] { return ran; }));
}

TEST_F(DeverirThreadCenterTest, SynchronizeWaitsForTheClosureOnTheMainThread)
{
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> sawResult{false};
  Center->StartThread([&] {
    int value = 0;
    Center->Synchronize([&] {
      ranOnMain = IsMainThread();
      value = 42;
    });
    sawResult = value == 42;
  });

  ASSERT_TRUE(ProcessEventsUntil([&] { return sawResult.load(); }));
  EXPECT_TRUE(ranOnMain);
  // On the main thread Synchronize runs the closure at once.
  bool direct = false;
  Center->Synchronize([&] { direct = true; });
  EXPECT_TRUE(direct);
  Center->WaitThreadsTerminate();
}

TEST_F(DeverirThreadCenterTest, ShutDownServesWorkersThatSynchronize)
{
  std::atomic<int> served{0};
  for (int i = 0; i < 4; ++i)
    Center->StartThread([&] {
      while (!TDeverirThread::CurrentThreadTerminated())
        std::this_thread::yield();
      Center->Synchronize([&] { ++served; });
    });

  Center->WaitThreadsTerminate();

  EXPECT_EQ(served, 4);
}

TEST_F(DeverirThreadCenterTest, ShutDownWaitsForAWorkerThatAQueuedClosureStarts)
{
  // A chain of jobs, each started on the main thread when the one before it has ended: shutting
  // down ends the whole chain, however late its last link starts.
  std::atomic<int> ended{0};
  std::function<void(int)> start = [&](int left) {
    Center->StartThread([&, left] {
      ++ended;
      if (left > 0)
        Center->Queue([&, left] { start(left - 1); });
    });
  };
  start(3);
  Center->WaitThreadsTerminate();
  EXPECT_EQ(ended, 4);
}

// A worker that runs until it is asked to stop (one that idles for its next job, say), started by
// a closure the wait serves, is asked as well: the wait does not last as long as the worker would
// run unasked. The worker gives up after a generous bound so that the test fails, not hangs.
TEST_F(DeverirThreadCenterTest, ShutDownAsksAWorkerThatAQueuedClosureStartsToStop)
{
  std::atomic<bool> started{false};
  std::atomic<bool> asked{false};
  std::binary_semaphore queued{0};
  // The first worker lasts until the closure has started the second one, so that the closure is
  // served while the wait still has a worker to wait for.
  Center->StartThread([&] {
    Center->Queue([&] {
      Center->StartThread([&] {
        asked = PollUntil([] { return TDeverirThread::CurrentThreadTerminated(); }, GenerousMs);
      });
      started = true;
    });
    queued.release();
    PollUntil([&] { return started.load(); }, GenerousMs);
  });
  queued.acquire();
  Center->WaitThreadsTerminate();
  EXPECT_TRUE(started);
  EXPECT_TRUE(asked);
}

class TRecordingThread final : public TDeverirThread {
public:
  explicit TRecordingThread(std::latch& release) : FRelease(release) {}

protected:
  void Execute() override { FRelease.wait(); }

private:
  std::latch& FRelease;
};

TEST_F(DeverirThreadCenterTest, TakenOverThreadRunsItsOwnHandlerOnTheMainThread)
{
  std::latch release(1);
  auto* thread = new TRecordingThread(release);
  std::atomic<bool> handled{false};
  bool handledOnMain = false;
  thread->OnTerminate = [&](TDeverirThread* sender) {
    handledOnMain = IsMainThread() && sender == thread;
    handled = true;
  };
  EXPECT_NE(Center->StartThread(thread), 0u);
  release.count_down();

  ASSERT_TRUE(ProcessEventsUntil([&] { return handled.load(); }));
  EXPECT_TRUE(handledOnMain);
  Center->WaitThreadsTerminate();
}

// Starting waits for nothing the worker does: a worker held before its body still starts, each
// gets its own number, and the system id it notes is its own.
TEST_F(DeverirThreadCenterTest, StartingDoesNotWaitForTheWorker)
{
  std::latch release(1);
  auto* first = new TRecordingThread(release);
  auto* second = new TRecordingThread(release);
  std::atomic<int> ended{0};
  std::atomic<bool> ownIds{true};
  for (TDeverirThread* thread : {first, second})
    thread->OnTerminate = [&](TDeverirThread* sender) {
      ownIds = ownIds && sender->ThreadID() != 0 && sender->ThreadID() != uint32_t(gettid());
      ++ended;
    };
  const uint32_t firstNumber = Center->StartThread(first);
  const uint32_t secondNumber = Center->StartThread(second);
  EXPECT_NE(firstNumber, 0u);
  EXPECT_NE(firstNumber, secondNumber);
  EXPECT_EQ(ended, 0);
  release.count_down();

  ASSERT_TRUE(ProcessEventsUntil([&] { return ended == 2; }));
  EXPECT_TRUE(ownIds);
  Center->WaitThreadsTerminate();
}

TEST_F(DeverirThreadCenterTest, DestroyReleasesAWaitingWorkerWithoutRunningItsClosure)
{
  std::atomic<bool> asked{false};
  std::atomic<bool> ran{false};
  std::atomic<bool> returned{false};
  // The worker holds the center itself, not the test's owner of it, which reset() clears.
  TDeverirThreadCenter* center = Center.get();
  center->StartThread([&, center] {
    asked = true;
    center->Synchronize([&] { ran = true; });
    returned = true;
  });
  while (!asked)
    std::this_thread::yield();

  Center.reset();

  EXPECT_TRUE(returned);
  EXPECT_FALSE(ran);
}

// A worker that says when it is freed.
class TFreedSignallingThread final : public TDeverirThread {
public:
  TFreedSignallingThread(std::function<void()> body, std::shared_ptr<std::atomic<bool>> freed)
    : FBody(std::move(body)), FFreed(std::move(freed))
  {
  }
  ~TFreedSignallingThread() override { *FFreed = true; }

protected:
  void Execute() override { FBody(); }

private:
  std::function<void()> FBody;
  std::shared_ptr<std::atomic<bool>> FFreed;
};

// A worker blocked where Terminated is never looked at (a read that no data ends) does not hold
// the end: the bounded wait gives up on it once its bound has passed, the center goes at once,
// and the worker, let go, ends later without touching the center or its closures. The worker
// stays blocked until the test lets it go, so the wait and the center's end are seen to return
// without it; should either wait for it, a guard lets it go after a generous bound and the test
// fails instead of hanging.
TEST_F(DeverirThreadCenterTest, TheBoundedWaitLetsABlockedWorkerGo)
{
  std::binary_semaphore blocked{0};
  std::jthread releaser([&blocked](std::stop_token stop) {
    std::mutex lock;
    std::condition_variable_any stopped;
    std::unique_lock held(lock);
    stopped.wait_for(held, stop, GenerousBound, [] { return false; });
    blocked.release();
  });
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto freed = std::make_shared<std::atomic<bool>>(false);
  bool handled = false;
  bool endingServed = false;
  TDeverirThreadCenter* center = Center.get();
  // One worker that hands a closure back before the wait starts: the bounded wait serves it.
  std::binary_semaphore queued{0};
  center->StartThread([center, &endingServed, &queued] {
    center->Queue([&endingServed] { endingServed = true; });
    queued.release();
  });
  queued.acquire();
  auto* stuck = new TFreedSignallingThread(
    [&blocked, ended] {
      blocked.acquire();
      *ended = true;
    },
    freed);
  stuck->OnTerminate = [&handled](TDeverirThread*) { handled = true; };
  center->StartThread(stuck);

  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(center->WaitThreadsTerminate(std::chrono::milliseconds(200)));
  EXPECT_GE(clock.elapsed(), 200);
  EXPECT_TRUE(endingServed);
  Center.reset();
  EXPECT_FALSE(ended->load()) << "the wait or the center's end waited for the blocked worker";

  releaser.request_stop();
  ASSERT_TRUE(PollUntil([&] { return freed->load(); }, GenerousMs));
  EXPECT_TRUE(ended->load());
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(handled);
}

TEST_F(DeverirThreadCenterTest, TheBoundedWaitIsTrueWhenEveryWorkerEnded)
{
  std::atomic<bool> ran{false};
  Center->StartThread([&ran] { ran = true; });
  EXPECT_TRUE(Center->WaitThreadsTerminate(std::chrono::seconds(30)));
  EXPECT_TRUE(ran);
}

// A form's end waits for the workers started for it and for no other: one that hands a step to
// the main thread is served meanwhile, one that looks at Terminated is asked to stop, and a
// worker of another form or of none goes on running.
TEST_F(DeverirThreadCenterTest, AFormsWaitEndsItsOwnWorkersAndLeavesTheOthersRunning)
{
  constexpr uint32_t Form = 7;
  std::latch othersGo{1};
  std::atomic<int> othersEnded{0};
  for (const uint32_t other : {0u, Form + 1})
    Center->StartThreadForForm(other, [&] {
      othersGo.wait();
      ++othersEnded;
    });
  bool served = false;
  std::atomic<bool> synchronizedEnded{false}, askedEnded{false};
  Center->StartThreadForForm(Form, [&] {
    Center->Synchronize([&served] { served = true; });
    synchronizedEnded = true;
  });
  Center->StartThreadForForm(Form, [&askedEnded] {
    while (!TDeverirThread::CurrentThreadTerminated())
      std::this_thread::yield();
    askedEnded = true;
  });

  EXPECT_TRUE(Center->WaitFormThreads(Form, GenerousBound));
  EXPECT_TRUE(served);
  EXPECT_TRUE(synchronizedEnded);
  EXPECT_TRUE(askedEnded);
  EXPECT_EQ(othersEnded, 0);
  othersGo.count_down();
  Center->WaitThreadsTerminate();
  EXPECT_EQ(othersEnded, 2);
}

// A form's worker blocked where Terminated is never looked at does not hold the form's end
// beyond the bound.
TEST_F(DeverirThreadCenterTest, AFormsWaitGivesUpOnABlockedWorkerAtItsBound)
{
  constexpr uint32_t Form = 9;
  std::binary_semaphore go{0};
  Center->StartThreadForForm(Form, [&go] { go.acquire(); });
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(Center->WaitFormThreads(Form, std::chrono::milliseconds(200)));
  EXPECT_GE(clock.elapsed(), 200);
  go.release();
  EXPECT_TRUE(Center->WaitFormThreads(Form, GenerousBound));
}

} // namespace

namespace {

TEST(DeverirThreadCenterPriority, WorkersRunAtTheOptionsPriority)
{
  const TThreadPriority saved = DeverirOptions.PPriority;
  DeverirOptions.PPriority = tpLowest;
  TDeverirThreadCenter center;
  std::atomic<int> niceness{-100};
  center.StartThread([&] { niceness = getpriority(PRIO_PROCESS, 0); });
  center.WaitThreadsTerminate();
  DeverirOptions.PPriority = saved;
  // Niceness 10 or more: a process already nicer than that keeps its own.
  EXPECT_GE(niceness, 10);
}

} // namespace
