// The notification center against the real core library: which handler a delivery reaches,
// with what, on which thread, and that nothing reaches a target after its removal.
#include "model/CONotificationCenter.h"
#include "core/DeverirThreadCenter.h"
#include "model/NotificationHandlers.h"

#include "support/FacadeContext.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Made-up numbers with no object behind them. They must differ from 0, which registers for every
// subject.
const TDeverirHandle SubjectA = 0x1000;
const TDeverirHandle SubjectB = 0x2000;

// Makes a recognizable pointer out of a small number. The tests only compare it, so it needs no
// memory behind it.
void* Tag(intptr_t value) { return reinterpret_cast<void*>(value); }

// One delivery as the handler saw it. The pointers and the subject are kept as plain values for
// comparison.
struct TNotificationCall {
  QString Handler;
  void* Observer;
  QString NotificationName;
  TDeverirHandle Subject;
  // Comes with the posting, so it may differ from one call to the next.
  void* CCUserInfo;
  // Comes with the registration, so the tests give each registration a tag of its own to see which
  // one was reached.
  void* UIUserInfo;
  std::thread::id Thread;
};

class TRecorder : public TNotificationTarget {
  // Handlers may run on whichever thread posts, so what they record is kept under a lock.
  DEVERIR_NOTIFICATION_HANDLERS(TRecorder)

public:
  void OnChartsObjectAdded(void* observer, const QString& name, TDeverirHandle subject, void* cc, void* ui)
  {
    Record(u"OnChartsObjectAdded"_s, observer, name, subject, cc, ui);
  }
  void OnCMOptionsChanged(void* observer, const QString& name, TDeverirHandle subject, void* cc, void* ui)
  {
    Record(u"OnCMOptionsChanged"_s, observer, name, subject, cc, ui);
  }

  // Returns a copy, so the caller can walk it without the lock while further deliveries add to the
  // original.
  std::vector<TNotificationCall> Calls() const
  {
    std::lock_guard guard(FLock);
    return FCalls;
  }
  // A set, so repeated deliveries to one registration count once. Calls() takes the lock itself;
  // holding FLock here as well would deadlock, since the mutex isn't recursive.
  std::set<void*> UIUserInfos() const
  {
    std::set<void*> result;
    for (const TNotificationCall& call : Calls())
      result.insert(call.UIUserInfo);
    return result;
  }

protected:
  // Runs inside the handler's call, so the thread id taken here is that of the delivery. It is
  // protected so that handlers of derived recorders can use it.
  void Record(const QString& handler, void* observer, const QString& name, TDeverirHandle subject, void* cc, void* ui)
  {
    std::lock_guard guard(FLock);
    FCalls.push_back({handler, observer, name, subject, cc, ui, std::this_thread::get_id()});
  }

private:
  mutable std::mutex FLock;
  std::vector<TNotificationCall> FCalls;
};

DEVERIR_NOTIFICATION_TABLE(TRecorder, TNotificationTarget, DEVERIR_NOTIFICATION_HANDLER(TRecorder, OnChartsObjectAdded),
                           DEVERIR_NOTIFICATION_HANDLER(TRecorder, OnCMOptionsChanged))

class TDerivedRecorder : public TRecorder {
  DEVERIR_NOTIFICATION_HANDLERS(TDerivedRecorder)

public:
  void OnQwsSignedIn(void* observer, const QString& name, TDeverirHandle subject, void* cc, void* ui)
  {
    Record(u"OnQwsSignedIn"_s, observer, name, subject, cc, ui);
  }
  // Hides the base class's handler, whose name differs only in letter case.
  void OnCmOptionsChanged(void* observer, const QString& name, TDeverirHandle subject, void* cc, void* ui)
  {
    Record(u"OnCmOptionsChanged"_s, observer, name, subject, cc, ui);
  }
};

// Naming TRecorder as the base lets the search go on to OnChartsObjectAdded, which this table
// doesn't list.
DEVERIR_NOTIFICATION_TABLE(TDerivedRecorder, TRecorder, DEVERIR_NOTIFICATION_HANDLER(TDerivedRecorder, OnQwsSignedIn),
                           DEVERIR_NOTIFICATION_HANDLER(TDerivedRecorder, OnCmOptionsChanged))

class CONotificationCenterTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the tests use FCenter without
  // checking it.
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FCenter = std::make_unique<TCONotificationCenter>(FContext.Handle());
    ASSERT_NE(FCenter->FCCHandle, 0u);
  }
  // Lets go of the center while the context it was built on still exists.
  void TearDown() override { FCenter.reset(); }

  TFacadeContext FContext;
  std::unique_ptr<TCONotificationCenter> FCenter;
};

struct THandlerCase {
  QString MethodName;
  QString NotificationName;
  // Empty: no handler runs.
  QString ExpectedHandler;
};

// Each case posts once and expects exactly one call or none. "ONQWSSIGNEDIN", for example, must
// end in OnQwsSignedIn, while an unknown or empty method name must leave the posting without any
// call.
TEST_F(CONotificationCenterTest, FindsTheHandlerByNameInAnyLetterCaseAndInTheBaseClass)
{
  const THandlerCase cases[] = {
    {u"OnQwsSignedIn"_s, u"QwsSignedIn"_s, u"OnQwsSignedIn"_s},
    {u"onqwssignedin"_s, u"QwsSignedIn"_s, u"OnQwsSignedIn"_s},
    {u"ONQWSSIGNEDIN"_s, u"QwsSignedIn"_s, u"OnQwsSignedIn"_s},
    {u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, u"OnChartsObjectAdded"_s},
    {u"onChartsObjectADDED"_s, u"ChartsObjectAdded"_s, u"OnChartsObjectAdded"_s},
    // The nearest class wins over the base class.
    {u"OnCMOptionsChanged"_s, u"CMOptionsChanged"_s, u"OnCmOptionsChanged"_s},
    {u"OnSomethingUnknown"_s, u"QwsSignedIn"_s, u""_s},
    {u""_s, u"QwsSignedIn"_s, u""_s},
    // Only ASCII letters fold: a dotless capital I is not an I.
    {u"OnQwsSİgnedIn"_s, u"QwsSignedIn"_s, u""_s},
  };
  for (const THandlerCase& c : cases) {
    SCOPED_TRACE(c.MethodName.toStdString());
    // A new target per case, so its calls start from none.
    TDerivedRecorder target;
    FCenter->addObserver(&target, &target, c.MethodName, c.NotificationName, 0, nullptr);
    FCenter->postNotification(c.NotificationName, 0, nullptr);
    // The target dies at the end of this pass, and later cases post the same names. A registration
    // left behind would lead them to a destroyed object.
    FCenter->removeAllObserver(&target);
    const std::vector<TNotificationCall> calls = target.Calls();
    if (c.ExpectedHandler.isEmpty()) {
      EXPECT_TRUE(calls.empty());
    } else {
      // Stops the test before calls[0] is read from an empty list.
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].Handler, c.ExpectedHandler);
    }
  }
}

TEST_F(CONotificationCenterTest, HandsTheHandlerTheNotificationAndBothUserInfos)
{
  const TDeverirHandle options = 0x4242;
  // Only its address matters. It differs from the target's, so a mix-up of observer and target
  // would show.
  int observer = 0;
  TRecorder target;
  FCenter->addObserver(&observer, &target, u"OnCMOptionsChanged"_s, u"CMOptionsChanged"_s, 0, Tag(7));
  FCenter->postNotification(u"CMOptionsChanged"_s, options, nullptr);
  FCenter->postNotification(u"CMOptionsChanged"_s, options, Tag(9));
  FCenter->removeAllObserver(&observer);

  const std::vector<TNotificationCall> calls = target.Calls();
  ASSERT_EQ(calls.size(), 2u);
  for (const TNotificationCall& call : calls) {
    EXPECT_EQ(call.Observer, &observer);
    EXPECT_EQ(call.NotificationName, u"CMOptionsChanged"_s);
    EXPECT_EQ(call.Subject, options);
    EXPECT_EQ(call.UIUserInfo, Tag(7));
  }
  // The first call belongs to the first posting, which had no user info. The registration's Tag(7)
  // came with both.
  EXPECT_EQ(calls[0].CCUserInfo, nullptr);
  EXPECT_EQ(calls[1].CCUserInfo, Tag(9));
}

// Reached holds the tags of the registrations that the posting must call, and no others.
struct TMatchCase {
  QString PostedName;
  TDeverirHandle PostedSubject;
  std::set<void*> Reached;
};

TEST_F(CONotificationCenterTest, DeliversByNameAndBySubjectWhenOneWasRegistered)
{
  TRecorder target;
  FCenter->addObserver(&target, &target, u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, SubjectA, Tag(1));
  // Registered with subject 0, this one hears of A, B and no subject at all. The reverse doesn't
  // hold: a posting with subject 0 reaches tag 2 but not tag 1, which asked for A.
  FCenter->addObserver(&target, &target, u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, 0, Tag(2));
  FCenter->addObserver(&target, &target, u"OnChartsObjectAdded"_s, u"ChartsObjectDeleted"_s, 0, Tag(3));
  // The all-lowercase row reaches nobody: a notification's name is matched with its letter case,
  // unlike a handler's name.
  const TMatchCase cases[] = {
    {u"ChartsObjectAdded"_s, SubjectA, {Tag(1), Tag(2)}},
    {u"ChartsObjectAdded"_s, SubjectB, {Tag(2)}},
    {u"ChartsObjectAdded"_s, 0, {Tag(2)}},
    {u"chartsobjectadded"_s, SubjectA, {}},
    {u"ChartsObjectDeleted"_s, SubjectB, {Tag(3)}},
    {u"QwsSignedIn"_s, SubjectA, {}},
  };
  for (const TMatchCase& c : cases) {
    SCOPED_TRACE(c.PostedName.toStdString());
    // One target collects the calls of all cases, so the count before the posting marks where the
    // new ones begin. The first case adds two, so the second looks from index 2.
    const size_t before = target.Calls().size();
    FCenter->postNotification(c.PostedName, c.PostedSubject, nullptr);
    std::set<void*> reached;
    const std::vector<TNotificationCall> calls = target.Calls();
    for (size_t i = before; i < calls.size(); ++i)
      reached.insert(calls[i].UIUserInfo);
    EXPECT_EQ(reached, c.Reached);
    // The set folds repeats, so the number of calls is compared too; a registration called twice
    // would fail here.
    EXPECT_EQ(calls.size() - before, c.Reached.size());
  }
  FCenter->removeAllObserver(&target);
}

// Remove receives the ids in the order of registration, so ids[0] belongs to tag 1. StillReached
// lists the tags that must still be called afterwards.
struct TRemovalCase {
  const char* Name;
  std::function<void(TCONotificationCenter&, const std::vector<int32_t>& ids, TNotificationTarget* target1)> Remove;
  std::set<void*> StillReached;
};

// Registrations: 1 and 2 of observer 1 on target 1 for "ChartsObjectAdded" about A and B, 3 of
// observer 1 on target 1 for "CMOptionsChanged"; 4 of observer 2 on target 1 and 5 of observer 2
// on target 2, both for "ChartsObjectAdded" about A.
TEST_F(CONotificationCenterTest, RemovedRegistrationsAreNeverCalledAgain)
{
  int observer1 = 0;
  int observer2 = 0;
  using TIds = const std::vector<int32_t>&;
  const TRemovalCase cases[] = {
    {"nothing", [](TCONotificationCenter&, TIds, TNotificationTarget*) {}, {Tag(1), Tag(2), Tag(3), Tag(4), Tag(5)}},
    {"one id",
     [](TCONotificationCenter& center, TIds ids, TNotificationTarget*) { center.removeObserver(ids[0]); },
     {Tag(2), Tag(3), Tag(4), Tag(5)}},
    {"an unknown id",
     [](TCONotificationCenter& center, TIds ids, TNotificationTarget*) { center.removeObserver(ids.back() + 100); },
     {Tag(1), Tag(2), Tag(3), Tag(4), Tag(5)}},
    {"the observer",
     [&](TCONotificationCenter& center, TIds, TNotificationTarget*) { center.removeAllObserver(&observer1); },
     {Tag(4), Tag(5)}},
    {"the observer's name",
     [&](TCONotificationCenter& center, TIds, TNotificationTarget*) {
       // Without a subject the removal covers both A and B, so tags 1 and 2 go while tag 3, under
       // another name, stays.
       center.removeAllObserver(&observer1, u"ChartsObjectAdded"_s);
     },
     {Tag(3), Tag(4), Tag(5)}},
    {"the observer's name and subject",
     [&](TCONotificationCenter& center, TIds, TNotificationTarget*) {
       // Takes only the registration about A; tag 2, about B, stays.
       center.removeAllObserver(&observer1, u"ChartsObjectAdded"_s, SubjectA);
     },
     {Tag(2), Tag(3), Tag(4), Tag(5)}},
    {"the observer's name and another subject",
     [&](TCONotificationCenter& center, TIds, TNotificationTarget*) {
       // Tag 3 was registered with subject 0, and the removal compares subjects exactly: naming A
       // doesn't touch it, although a posting about A would reach it.
       center.removeAllObserver(&observer1, u"CMOptionsChanged"_s, SubjectA);
     },
     {Tag(1), Tag(2), Tag(3), Tag(4), Tag(5)}},
    {"the target, whatever the observer",
     [](TCONotificationCenter& center, TIds, TNotificationTarget* target1) {
       // Tag 4 goes as well, though observer 2 registered it. Tag 5 stays because it is on target
       // 2.
       center.removeAllObserverWithMethodInstance(target1);
     },
     {Tag(5)}},
  };
  for (const TRemovalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecorder target1;
    TRecorder target2;
    std::vector<int32_t> ids;
    // Builds the handler's name from the notification's, so "CMOptionsChanged" is handled by
    // OnCMOptionsChanged.
    auto add = [&](void* observer, TRecorder& target, const QString& name, TDeverirHandle subject, intptr_t tag) {
      ids.push_back(FCenter->addObserver(observer, &target, u"On"_s + name, name, subject, Tag(tag)));
    };
    add(&observer1, target1, u"ChartsObjectAdded"_s, SubjectA, 1);
    add(&observer1, target1, u"ChartsObjectAdded"_s, SubjectB, 2);
    add(&observer1, target1, u"CMOptionsChanged"_s, 0, 3);
    add(&observer2, target1, u"ChartsObjectAdded"_s, SubjectA, 4);
    add(&observer2, target2, u"ChartsObjectAdded"_s, SubjectA, 5);
    c.Remove(*FCenter, ids, &target1);

    // With nothing removed, these three postings reach all five: the first tags 1, 4 and 5, the
    // second tag 2 and the third tag 3.
    FCenter->postNotification(u"ChartsObjectAdded"_s, SubjectA, nullptr);
    FCenter->postNotification(u"ChartsObjectAdded"_s, SubjectB, nullptr);
    FCenter->postNotification(u"CMOptionsChanged"_s, 0, nullptr);
    std::set<void*> reached = target1.UIUserInfos();
    reached.merge(target2.UIUserInfos());
    EXPECT_EQ(reached, c.StillReached);
    // Between them the two observers own all five registrations, so none outlives this pass's
    // targets, whatever the case removed.
    FCenter->removeAllObserver(&observer1);
    FCenter->removeAllObserver(&observer2);
  }
}

// Runs what the test gives it on every "ChartsObjectAdded" delivery, counting the calls.
class TActor : public TNotificationTarget {
  DEVERIR_NOTIFICATION_HANDLERS(TActor)

public:
  void OnChartsObjectAdded(void*, const QString&, TDeverirHandle, void*, void*)
  {
    // Counted before the action runs, so a call whose action throws still counts.
    ++FCallCount;
    if (FAction)
      FAction();
  }

  // Read without a lock by the delivering thread, so the tests set it before they register the
  // target. Left empty, the handler only counts.
  std::function<void()> FAction;
  std::atomic<int> FCallCount = 0;
};

DEVERIR_NOTIFICATION_TABLE(TActor, TNotificationTarget, DEVERIR_NOTIFICATION_HANDLER(TActor, OnChartsObjectAdded))

TEST_F(CONotificationCenterTest, DeliversOnThePostingThread)
{
  TRecorder target;
  FCenter->addObserver(&target, &target, u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, 0, nullptr);
  // Written on the thread and read only after the join, so it needs no lock.
  std::thread::id poster;
  std::thread thread([&] {
    poster = std::this_thread::get_id();
    FCenter->postNotification(u"ChartsObjectAdded"_s, 0, nullptr);
  });
  // Joining before the second posting fixes the order: calls[0] is the thread's, calls[1] the
  // test's own.
  thread.join();
  FCenter->postNotification(u"ChartsObjectAdded"_s, 0, nullptr);
  FCenter->removeAllObserver(&target);

  const std::vector<TNotificationCall> calls = target.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Thread, poster);
  EXPECT_EQ(calls[1].Thread, std::this_thread::get_id());
}

TEST_F(CONotificationCenterTest, AHandlerMayRemoveRegistrationsOfTheDeliveryUnderWay)
{
  TActor target;
  // The removal is made from within a call to the same target, so it must not wait for that call
  // to end, or the test would hang.
  target.FAction = [&] { FCenter->removeAllObserver(&target); };
  FCenter->addObserver(&target, &target, u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, 0, nullptr);
  FCenter->addObserver(&target, &target, u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, SubjectA, nullptr);
  FCenter->postNotification(u"ChartsObjectAdded"_s, SubjectA, nullptr);
  FCenter->postNotification(u"ChartsObjectAdded"_s, SubjectA, nullptr);
  // Both registrations match A, but whichever runs first removes the other before its turn. The
  // second posting finds nothing left.
  EXPECT_EQ(target.FCallCount, 1);
}

TEST_F(CONotificationCenterTest, AHandlerMayRegisterDuringADelivery)
{
  TActor target;
  target.FAction = [&] {
    target.FAction = nullptr;
    FCenter->addObserver(&target, &target, u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, 0, nullptr);
  };
  FCenter->addObserver(&target, &target, u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, 0, nullptr);
  FCenter->postNotification(u"ChartsObjectAdded"_s, 0, nullptr);
  // The registration added by the handler isn't part of the delivery under way.
  EXPECT_EQ(target.FCallCount, 1);
  FCenter->postNotification(u"ChartsObjectAdded"_s, 0, nullptr);
  // Now both registrations are called, which takes the count from 1 to 3.
  EXPECT_EQ(target.FCallCount, 3);
  FCenter->removeAllObserver(&target);
}

TEST_F(CONotificationCenterTest, AHandlerThatThrowsEndsOnlyItsOwnCall)
{
  TActor throwing;
  throwing.FAction = [] { throw std::runtime_error("handler failed"); };
  TActor other;
  FCenter->addObserver(&throwing, &throwing, u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, 0, nullptr);
  FCenter->addObserver(&other, &other, u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, 0, nullptr);
  // An exception that left this call would fail the test before the counts are checked.
  FCenter->postNotification(u"ChartsObjectAdded"_s, 0, nullptr);
  EXPECT_EQ(throwing.FCallCount, 1);
  EXPECT_EQ(other.FCallCount, 1);
  FCenter->removeAllObserver(&throwing);
  FCenter->removeAllObserver(&other);
}

// The handler, running on a worker, cannot return before the main thread runs its synchronized
// closure; the main thread is by then inside the removal, which must wait for that call and
// serve the closure meanwhile.
TEST_F(CONotificationCenterTest, RemovalOnTheMainThreadWaitsForACallOnAWorkerWhileServingSynchronize)
{
  auto threads = std::make_unique<TDeverirThreadCenter>();
  // The removal serves the program's one thread center.
  DeverirThreadCenter = threads.get();
  // Guards entered and removing, by which the two threads keep step; the other two flags are set
  // without it and are therefore atomic.
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false;
  bool removing = false;
  std::atomic<bool> synchronized = false;
  std::atomic<bool> returned = false;
  TActor target;
  target.FAction = [&] {
    {
      std::unique_lock guard(lock);
      entered = true;
      changed.notify_all();
      // Holds the call open until the main thread is about to remove. The bound lets a failed run
      // end instead of hanging.
      changed.wait_for(guard, GenerousBound, [&] { return removing; });
    }
    threads->Synchronize([&] { synchronized = true; });
    // Reached only once Synchronize has come back, so it tells the main thread that the handler is
    // past its wait.
    returned = true;
  };
  FCenter->addObserver(&target, &target, u"OnChartsObjectAdded"_s, u"ChartsObjectAdded"_s, 0, nullptr);
  std::thread poster([&] { FCenter->postNotification(u"ChartsObjectAdded"_s, 0, nullptr); });
  {
    std::unique_lock guard(lock);
    // Expects rather than asserts: leaving the test here would destroy a thread not yet joined,
    // which ends the program.
    EXPECT_TRUE(changed.wait_for(guard, GenerousBound, [&] { return entered; }));
    removing = true;
    changed.notify_all();
  }
  // Called after the lock is released. The worker needs it to wake from its wait, and the removal
  // in turn waits for the worker.
  FCenter->removeAllObserverWithMethodInstance(&target);
  // Checked straight after the removal, before the join, since after the join it would no longer
  // prove that the removal waited.
  EXPECT_TRUE(returned);
  EXPECT_TRUE(synchronized);
  // Should the removal not have waited, this lets the worker's synchronize return unrun.
  DeverirThreadCenter = nullptr;
  threads.reset();
  // The handler uses this test's locals by reference, so the thread must end before they go.
  poster.join();
}

// Workers register, post and remove over short-lived targets while another posts without
// pause; a call reaching a freed target is caught by the address sanitizer, a lost wait by the
// counts.
TEST_F(CONotificationCenterTest, ConcurrentPostingRegisteringAndRemovingIsSafe)
{
  using TRemoval = std::function<void(TCONotificationCenter&, TActor*, int32_t)>;
  // The five ways to remove a registration. Each must also wait for a call that another thread is
  // making, because the target is freed right after.
  const TRemoval removals[] = {
    [](TCONotificationCenter& center, TActor*, int32_t id) { center.removeObserver(id); },
    [](TCONotificationCenter& center, TActor* target, int32_t) { center.removeAllObserver(target); },
    [](TCONotificationCenter& center, TActor* target, int32_t) {
      center.removeAllObserver(target, u"ChartsObjectAdded"_s);
    },
    [](TCONotificationCenter& center, TActor* target, int32_t) {
      center.removeAllObserver(target, u"ChartsObjectAdded"_s, 0);
    },
    [](TCONotificationCenter& center, TActor* target, int32_t) { center.removeAllObserverWithMethodInstance(target); },
  };
  constexpr int WorkerCount = 4;
  // Each worker stops at this many rounds or at the deadline, whichever comes first, so there are
  // at most 8000 rounds in all.
  constexpr int RoundLimit = 2000;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::atomic<bool> stop = false;
  std::atomic<int> missed = 0;
  std::atomic<int> rounds = 0;

  std::thread poster([&] {
    while (!stop)
      FCenter->postNotification(u"ChartsObjectAdded"_s, SubjectA, nullptr);
  });
  std::vector<std::thread> workers;
  for (int worker = 0; worker < WorkerCount; ++worker)
    workers.emplace_back([&, worker] {
      for (int round = 0; round < RoundLimit && std::chrono::steady_clock::now() < deadline; ++round) {
        auto target = std::make_unique<TActor>();
        // Subject 0 makes the target hear the poster's A and every worker's B, so calls from
        // several threads can meet in it.
        const int32_t id = FCenter->addObserver(target.get(), target.get(), u"OnChartsObjectAdded"_s,
                                                u"ChartsObjectAdded"_s, 0, nullptr);
        FCenter->postNotification(u"ChartsObjectAdded"_s, SubjectB, nullptr);
        // The worker's own posting has returned, so at least one call must have been made. Other
        // threads may have added more; only zero is a miss.
        if (target->FCallCount == 0)
          ++missed;
        // Shifting by the worker's number makes the workers use different removals in the same
        // round: in round 0 they take entries 0 to 3. Five rounds take a worker through all of
        // them.
        removals[(round + worker) % std::size(removals)](*FCenter, target.get(), id);
        ++rounds;
      }
    });
  for (std::thread& worker : workers)
    worker.join();
  // Set only after the workers are done, so the poster keeps up the pressure through their last
  // removal.
  stop = true;
  poster.join();
  EXPECT_EQ(missed, 0);
  // Without a single round, the count of misses would be 0 and prove nothing.
  EXPECT_GT(rounds, 0);
}

} // namespace
