// Lists of choices fetched on a worker and handed to the form on the main thread, and the form
// service closed and deleted on a worker while the window thread goes on.
#include "model/DeverirRoutinesLibCC.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/MainThread.h"
#include "engine/LibCC.h"

#include "services/EngineFormServices.h"
#include "store/EngineMiscLists.h"

#include "support/FacadeContext.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <semaphore>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Tests work that runs on a worker thread and has to meet the main thread correctly: fetching a
// list of choices for a form, and closing then deleting a form service. Semaphores hold the worker
// at a chosen point, so the order of events is set by the test and not by timing. The main thread
// keeps processing events while it waits, since completions are handed to it there. The second
// fixture builds on the first and puts recording functions in place of two core library entries.
constexpr TCMMiscInfo ServedList = 70200;
constexpr TCMFormType TestKind = 70201;

// Serves one list from a provider that a test can hold. FProviderCalled tells that a fetch has
// entered the provider, and FAnswerAllowed keeps it there until a permit is released, one permit
// for each fetch.
class DeverirRoutinesLibCCTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    // The global pointer refers to this fixture's own thread center; TearDown clears it once the
    // threads have ended.
    DeverirThreadCenter = FThreads.get();
    // The provider captures the fixture, so it must be unregistered before the fixture is
    // destroyed, and no fetch may still be running then.
    Engine::RegisterMiscList(Engine::TMiscListFamily::List, ServedList, [this](TDeverirHandle, const void*, bool) {
      FProviderCalled.release();
      FAnswerAllowed.acquire();
      return Engine::TMiscItems{{u"Ascending"_s, 1}, {u"Descending"_s, 2}};
    });
    FFormID = RegisterNewFormID();
  }
  void TearDown() override
  {
    // Frees a provider call still held when a test ends early; without this the wait for the
    // threads on the next line would not finish.
    FAnswerAllowed.release(100);
    FThreads->WaitThreadsTerminate();
    DeverirThreadCenter = nullptr;
    Engine::UnregisterMiscList(Engine::TMiscListFamily::List, ServedList);
    RemoveFormID(FFormID);
  }

  TFacadeContext FContext;
  std::unique_ptr<TDeverirThreadCenter> FThreads = std::make_unique<TDeverirThreadCenter>();
  uint32_t FFormID = 0;
  // The semaphores are declared after FThreads and so are destroyed before it. The wait in
  // TearDown is what keeps a worker from using them after that.
  std::counting_semaphore<> FProviderCalled{0};
  std::counting_semaphore<> FAnswerAllowed{0};
};

TEST_F(DeverirRoutinesLibCCTest, TheListReachesTheFormOnTheMainThread)
{
  // The permit is given in advance, so the provider does not stop in this test.
  FAnswerAllowed.release();
  // These flags are written by the worker and read here, hence atomic. The plain variables below
  // are written in the completion, before finished is set, and read only after finished has been
  // seen.
  std::atomic<bool> finished{false};
  std::atomic<bool> ret{false};
  bool completedOnMain = false;
  TStringItems received;
  FThreads->StartThread([&] {
    ret = ObtainMiscListForThread(0, ServedList, nullptr, false, true, FFormID,
                                  [&](bool answer, const TStringItems& items) {
                                    completedOnMain = answer && IsMainThread();
                                    received = items;
                                  });
    finished = true;
  });

  // Events have to be processed during the wait, because the completion needs the main thread to
  // run it.
  ASSERT_TRUE(ProcessEventsUntil([&] { return finished.load(); }));
  EXPECT_TRUE(ret);
  EXPECT_TRUE(completedOnMain);
  EXPECT_EQ(received, (TStringItems{{u"Ascending"_s, 1}, {u"Descending"_s, 2}}));
}

TEST_F(DeverirRoutinesLibCCTest, AFormClosedMeanwhileGetsNoCall)
{
  std::atomic<bool> finished{false};
  std::atomic<bool> ret{false};
  bool called = false;
  FThreads->StartThread([&] {
    ret = ObtainMiscListForThread(0, ServedList, nullptr, false, true, FFormID,
                                  [&](bool, const TStringItems&) { called = true; });
    finished = true;
  });
  // Waits until the fetch is inside the provider, so the form is removed after the fetch began and
  // before it has an answer.
  FProviderCalled.acquire();
  RemoveFormID(FFormID);
  FAnswerAllowed.release();

  ASSERT_TRUE(ProcessEventsUntil([&] { return finished.load(); }));
  EXPECT_FALSE(called);
  EXPECT_TRUE(ret) << "the core library's answer all the same";
}

TEST_F(DeverirRoutinesLibCCTest, OnTheMainThreadTheWholeRoutineRunsThere)
{
  // Both fetches below run on this thread, which could not release a permit while held in the
  // provider. The two permits are therefore given first.
  FAnswerAllowed.release(2);
  bool completedOnMain = false;
  EXPECT_TRUE(ObtainMiscListForThread(0, ServedList, nullptr, false, true, FFormID,
                                      [&](bool, const TStringItems&) { completedOnMain = IsMainThread(); }));
  EXPECT_TRUE(completedOnMain);
  // The completion may be null; the fetch still runs and its result is returned.
  EXPECT_TRUE(ObtainMiscListForThread(0, ServedList, nullptr, false, true, FFormID, nullptr));
}

TEST_F(DeverirRoutinesLibCCTest, AGroupThatIsNotServedCompletesWithFalse)
{
  std::atomic<bool> finished{false};
  // Both variables start with the opposite of what is expected, so the checks pass only if the
  // completion was called and overwrote them.
  bool answer = true;
  TStringItems received{{u"stale"_s, 0}};
  FThreads->StartThread([&] {
    // No permit is released here: the fixture's provider serves ServedList, not this group, and is
    // not entered.
    ObtainMiscListForEnumGroupForThread(0, MiscTable, nullptr, false, true, FFormID,
                                        [&](bool ret, const TStringItems& items) {
                                          answer = ret;
                                          received = items;
                                        });
    finished = true;
  });
  ASSERT_TRUE(ProcessEventsUntil([&] { return finished.load(); }));
  EXPECT_FALSE(answer);
  EXPECT_TRUE(received.isEmpty());
}

// Records the close and delete entries' calls and lets close finish only when released.
struct TCloseDeleteSpy {
  // One recorded call. The comparison lets whole lists of calls be checked at once, and PrintTo
  // makes a mismatch readable in the test's output.
  struct TCall {
    const char* Entry;
    TDeverirHandle FormService;
    bool OnMainThread;
    bool operator==(const TCall&) const = default;
    friend void PrintTo(const TCall& call, std::ostream* out)
    {
      *out << call.Entry << '(' << call.FormService << ')' << (call.OnMainThread ? " on the main thread" : "");
    }
  };
  // Everything is static because the replaced entries are plain function pointers and can carry no
  // object. The values outlast a test, so the fixture resets them.
  static inline std::mutex Lock;
  static inline std::vector<TCall> Calls;
  static inline std::binary_semaphore CloseAllowed{0};
  static inline std::atomic<bool> Deleted{false};
  static inline void (*RealClose)(TDeverirHandle, TDeverirHandle) = nullptr;
  static inline void (*RealDelete)(TDeverirHandle, TDeverirHandle) = nullptr;

  // Notes the thread at the moment of the call, under the lock, since a worker may write while the
  // test reads.
  static void Record(const char* entry, TDeverirHandle formService)
  {
    const std::lock_guard lock(Lock);
    Calls.push_back({entry, formService, IsMainThread()});
  }
  // Waits for its permit before recording, so "close" normally enters the list only after the test
  // has released it, and then passes on to the real entry.
  static void Close(TDeverirHandle context, TDeverirHandle formService)
  {
    // Bounded, so that a close run on the calling thread fails the test instead of hanging it.
    (void)CloseAllowed.try_acquire_for(std::chrono::seconds(20));
    Record("close", formService);
    RealClose(context, formService);
  }
  static void Delete(TDeverirHandle context, TDeverirHandle formService)
  {
    Record("delete", formService);
    RealDelete(context, formService);
    // Set last, so a test that sees it knows the real delete has returned and can look for the
    // service.
    Deleted = true;
  }
};

class CloseDeleteFormServiceAsyncTest : public DeverirRoutinesLibCCTest {
protected:
  void SetUp() override
  {
    DeverirRoutinesLibCCTest::SetUp();
    Engine::RegisterFormServiceKind(TestKind,
                                    [](int32_t kind) { return std::make_unique<Engine::TFormService>(kind); });
    TCloseDeleteSpy::Calls.clear();
    TCloseDeleteSpy::Deleted = false;
    // The exchange installs the spy and keeps the real entry in one step; the spy calls the kept
    // pointer, and TearDown puts it back.
    TCloseDeleteSpy::RealClose = std::exchange(LibCC::closeFormService, TCloseDeleteSpy::Close);
    TCloseDeleteSpy::RealDelete = std::exchange(LibCC::deleteFormService, TCloseDeleteSpy::Delete);
  }
  void TearDown() override
  {
    TCloseDeleteSpy::CloseAllowed.release();
    // The base waits for the worker threads, so the real entries are restored only when no worker
    // can still be calling through the spies.
    DeverirRoutinesLibCCTest::TearDown();
    LibCC::closeFormService = TCloseDeleteSpy::RealClose;
    LibCC::deleteFormService = TCloseDeleteSpy::RealDelete;
    // Takes back a permit that no close used. The semaphore is static, and a leftover permit would
    // let the next test's close pass without being released.
    while (TCloseDeleteSpy::CloseAllowed.try_acquire()) {
    }
    Engine::UnregisterFormServiceKind(TestKind);
  }
};

TEST_F(CloseDeleteFormServiceAsyncTest, AWorkerClosesThenDeletesWhileTheWindowGoesOn)
{
  const TDeverirHandle service = CCDeverir->createFormService(TestKind);
  ASSERT_NE(service, 0u);
  CCDeverir->openFormService(service);

  // Close cannot finish before the call has returned: the window thread is not held.
  CloseDeleteFormServiceAsync(service);
  TCloseDeleteSpy::CloseAllowed.release();

  ASSERT_TRUE(ProcessEventsUntil([] { return TCloseDeleteSpy::Deleted.load(); }));
  const std::lock_guard lock(TCloseDeleteSpy::Lock);
  // Compares the whole list: close before delete, each exactly once, both with the same handle and
  // neither on the main thread.
  EXPECT_EQ(TCloseDeleteSpy::Calls,
            (std::vector<TCloseDeleteSpy::TCall>{{"close", service, false}, {"delete", service, false}}));
  EXPECT_FALSE(Engine::FindFormService(service));
}

TEST_F(CloseDeleteFormServiceAsyncTest, ANilHandleStartsNothing)
{
  CloseDeleteFormServiceAsync(0);
  TCloseDeleteSpy::CloseAllowed.release();
  // There is no event to wait for when nothing should happen. Once all threads have ended, an
  // empty list shows that neither entry was called.
  FThreads->WaitThreadsTerminate();
  const std::lock_guard lock(TCloseDeleteSpy::Lock);
  EXPECT_TRUE(TCloseDeleteSpy::Calls.empty());
}

} // namespace
