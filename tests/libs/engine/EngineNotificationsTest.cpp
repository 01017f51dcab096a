// The engine's notification center: who waits for which calls after a removal, and what a
// handle that is no live center does.
#include "store/EngineContext.h"
#include "store/EngineNotifications.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The one delivery the tests below block on; the callback is a plain function, so it reaches
// the test through the target pointer.
struct TBlockingTarget {
  // Shared by the posting thread and the test thread: BlockingCallback and the waiting test take
  // it before they touch Entered, Released and Calls.
  std::mutex Lock;
  std::condition_variable Changed;
  bool Entered = false;
  bool Released = false;
  int Calls = 0;
};

// Holds the posting thread inside NotificationPost until the test sets Released, so that the test
// can remove the target while a call is certainly running.
void BlockingCallback(void*, void* target, const char*, const char*, TDeverirHandle, void*, void*)
{
  auto& blocking = *static_cast<TBlockingTarget*>(target);
  std::unique_lock guard(blocking.Lock);
  ++blocking.Calls;
  blocking.Entered = true;
  blocking.Changed.notify_all();
  // The wait gives the lock up while it sleeps, which lets the test set Released. The bound lets
  // the thread go on even if a test never releases it.
  blocking.Changed.wait_for(guard, GenerousBound, [&] { return blocking.Released; });
}

void RemovingCallback(void*, void* target, const char*, const char*, TDeverirHandle, void*, void* center)
{
  ++static_cast<TBlockingTarget*>(target)->Calls;
  // The handle of the center travels through the observer's last field and arrives here as a
  // pointer, so the removal happens in the middle of the center's own delivery.
  Engine::NotificationRemoveAllWithTarget(reinterpret_cast<TDeverirHandle>(center), target);
}

class EngineNotificationsTest : public ::testing::Test {
protected:
  void SetUp() override { FContext = Engine::ContextCreate(0); }
  void TearDown() override { Engine::ContextRelease(FContext); }

  TDeverirHandle Center(TCCNotificationCallback callback)
  {
    return Engine::NotificationCenterCreate(FContext, callback);
  }

  TDeverirHandle FContext = 0;
};

TEST_F(EngineNotificationsTest, TheRemoverWaitsOnlyForCallsRunningOnOtherThreads)
{
  const TDeverirHandle center = Center(BlockingCallback);
  TBlockingTarget target;
  // The second pointer is what the callback casts back to TBlockingTarget, and it is also the key
  // that NotificationRemoveAllWithTarget is given below.
  Engine::NotificationAddObserver(center, {&target, &target, "OnX", "X", 0, nullptr});
  std::thread poster([&] { Engine::NotificationPost(center, "X", 0, nullptr); });
  {
    // Removing before the call has begun would leave nothing to wait for, so the test first sees
    // Entered.
    std::unique_lock guard(target.Lock);
    EXPECT_TRUE(target.Changed.wait_for(guard, GenerousBound, [&] { return target.Entered; }));
  }
  // The call is running but its target is not yet removed, so it does not count and even a zero
  // wait succeeds.
  EXPECT_TRUE(Engine::NotificationWaitRemovedCalls(center, 0));
  Engine::NotificationRemoveAllWithTarget(center, &target);
  // Now the target is removed and its call still blocks, so a zero wait fails.
  EXPECT_FALSE(Engine::NotificationWaitRemovedCalls(center, 0));
  {
    // The guard ends with this block because the callback needs the lock again before it can
    // return.
    std::lock_guard guard(target.Lock);
    target.Released = true;
    target.Changed.notify_all();
  }
  EXPECT_TRUE(Engine::NotificationWaitRemovedCalls(center, 30000));
  // After the join no other thread uses target, so Calls can be read below without the lock.
  poster.join();
  // Nobody is registered any more, so the count stays 1; a delivery would make it 2.
  Engine::NotificationPost(center, "X", 0, nullptr);
  EXPECT_EQ(target.Calls, 1);
  Engine::NotificationCenterFree(center);
}

TEST_F(EngineNotificationsTest, RemovingFromInsideTheCallLeavesNothingToWaitFor)
{
  const TDeverirHandle center = Center(RemovingCallback);
  TBlockingTarget target;
  Engine::NotificationAddObserver(center, {&target, &target, "OnX", "X", 0, reinterpret_cast<void*>(center)});
  Engine::NotificationPost(center, "X", 0, nullptr);
  // A call that counted itself among those to wait for would make this false.
  EXPECT_TRUE(Engine::NotificationWaitRemovedCalls(center, 0));
  Engine::NotificationPost(center, "X", 0, nullptr);
  EXPECT_EQ(target.Calls, 1);
  Engine::NotificationCenterFree(center);
}

TEST_F(EngineNotificationsTest, AHandleThatIsNoLiveCenterIsRefused)
{
  EXPECT_EQ(Engine::NotificationCenterCreate(FContext, nullptr), 0u);
  EXPECT_EQ(Engine::NotificationCenterCreate(FContext + 1000000, BlockingCallback), 0u);
  const TDeverirHandle center = Center(BlockingCallback);
  // The handle is stale from here on, and the calls below must take it without reaching the
  // callback.
  Engine::NotificationCenterFree(center);
  TBlockingTarget target;
  EXPECT_EQ(Engine::NotificationAddObserver(center, {&target, &target, "OnX", "X", 0, nullptr}), 0);
  Engine::NotificationPost(center, "X", 0, nullptr);
  Engine::NotificationRemoveAllObserver(center, &target);
  EXPECT_TRUE(Engine::NotificationWaitRemovedCalls(center, 0));
  EXPECT_EQ(target.Calls, 0);
  // A context's handle is no center either, so freeing it as one must leave the context usable, as
  // the next line checks.
  Engine::NotificationCenterFree(FContext);
  EXPECT_NE(Engine::ContextObject(FContext), 0u);
}

} // namespace
