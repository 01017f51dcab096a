// The core library's notification center under load, through the binding: threads add
// registrations, post and remove them in every way while other threads post all the time, and
// handlers remove their own registration. No call may come after a removal has been waited out,
// and a post reaches its own thread's registration before it returns. Bounded by a fixed amount
// of work, with no event loop.
#include "support/FacadeContext.h"

#include "engine/LibCC.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::array<const char*, 3> StressNames{"StressA", "StressB", "StressC"};

struct TObserver {
  TDeverirHandle Center = 0;
  std::atomic<int32_t> Id = 0;
  bool RemoveInHandler = false;
  std::atomic<int> Calls = 0;
  // Set once the removal was waited out: from then on no call may come.
  std::atomic<bool> Gone = false;
};

std::atomic<int> LateCalls = 0;

void DispatchStress(void* /*observer*/, void* target, const char* /*methodName*/, const char* /*notificationName*/,
                    TDeverirHandle /*subject*/, void* /*ccUserInfo*/, void* /*uiUserInfo*/)
{
  auto* observer = static_cast<TObserver*>(target);
  if (observer->Gone)
    ++LateCalls;
  ++observer->Calls;
  if (observer->RemoveInHandler)
    LibCC::notificationCenterRemoveObserver(observer->Center, observer->Id);
}

// Removes the observer's registration in the way its number picks.
void Remove(TDeverirHandle center, TObserver& observer, int way, const char* name, TDeverirHandle subject)
{
  switch (way % 5) {
  case 0:
    LibCC::notificationCenterRemoveObserver(center, observer.Id);
    break;
  case 1:
    LibCC::notificationCenterRemoveAllObserver(center, &observer);
    break;
  case 2:
    LibCC::notificationCenterRemoveAllObserverForName(center, &observer, name);
    break;
  case 3:
    LibCC::notificationCenterRemoveAllObserverForNameAndSubject(center, &observer, name, subject);
    break;
  default:
    LibCC::notificationCenterRemoveAllObserverWithTarget(center, &observer);
    break;
  }
}

TEST(NotificationStress, RegistrationsComeAndGoWhilePostsRunEverywhere)
{
  TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
  const TDeverirHandle center = LibCC::notificationCenterCreate(context.Handle(), DispatchStress);
  ASSERT_NE(center, 0u);
  LateCalls = 0;

  constexpr int Workers = 4;
  constexpr int Rounds = 250;
  std::atomic<int> missedOwnPosts = 0;
  std::atomic<int> unfinishedWaits = 0;
  std::atomic<bool> stop = false;
  std::vector<std::unique_ptr<TObserver>> observers(Workers * Rounds);

  std::vector<std::thread> posters;
  for (int p = 0; p < 2; ++p)
    posters.emplace_back([&, p] {
      for (int i = 0; !stop; ++i)
        LibCC::notificationCenterPost(center, StressNames[size_t(i + p) % StressNames.size()],
                                      i % 2 ? 0 : TDeverirHandle(i), nullptr);
    });

  std::vector<std::thread> workers;
  for (int w = 0; w < Workers; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < Rounds; ++i) {
        auto& slot = observers[size_t(w * Rounds + i)];
        slot = std::make_unique<TObserver>();
        TObserver& observer = *slot;
        observer.Center = center;
        observer.RemoveInHandler = i % 7 == 0;
        const char* name = StressNames[size_t(i) % StressNames.size()];
        // Every other registration listens to one subject, the others to the name from anyone.
        const TDeverirHandle subject = i % 2 ? TDeverirHandle(1'000'000 + w * Rounds + i) : 0;
        observer.Id =
          LibCC::notificationCenterAddObserver(center, &observer, &observer, "OnStress", name, subject, nullptr);
        const int before = observer.Calls;
        LibCC::notificationCenterPost(center, name, subject == 0 ? 1 : subject, nullptr);
        if (observer.Calls == before && !observer.RemoveInHandler)
          ++missedOwnPosts;
        Remove(center, observer, i, name, subject);
        if (!LibCC::notificationCenterWaitRemovedCalls(center, 30'000))
          ++unfinishedWaits;
        observer.Gone = true;
      }
    });

  for (std::thread& worker : workers)
    worker.join();
  stop = true;
  for (std::thread& poster : posters)
    poster.join();
  LibCC::notificationCenterFree(center);

  int delivered = 0;
  for (const auto& observer : observers)
    delivered += observer->Calls;
  // Every registration that did not remove itself got at least its own post.
  EXPECT_GE(delivered, Workers * Rounds * 6 / 7);
  EXPECT_EQ(LateCalls, 0);
  EXPECT_EQ(missedOwnPosts, 0);
  EXPECT_EQ(unfinishedWaits, 0);
}

} // namespace
