/*
 * Keeps the observers of notifications and calls them through one C callback per center. A post
 * takes the ids of the matching registrations, then looks each one up again and calls it on the
 * posting thread without the center's lock. Removal erases registrations at once but notes the
 * calls that other threads are still making, and the wait function lets the removing thread sit
 * those out. A separate registry ties centers to their contexts, so an event can be posted to a
 * whole context. The functions at the end take C strings and pass them on to the ones above.
 */
#include "store/EngineNotifications.h"

#include "store/EngineContext.h"
#include "store/EngineObjects.h"
#include "cc_engine.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

namespace {

using TMatch = std::function<bool(int32_t id, const TNotificationRegistration&)>;

// One center's registrations and the bookkeeping of their running calls. The lock is taken by the
// public methods, Matching and Deliver; IsRunningElsewhere and HasRemovedRunning expect it to be
// held already.
class TNotificationCenter final : public TEngineItem {
public:
  explicit TNotificationCenter(TCCNotificationCallback callback) : FCallback(callback) {}

  int32_t Add(TNotificationRegistration registration)
  {
    std::lock_guard guard(FLock);
    const int32_t id = FNextId++;
    FRegistrations.emplace(id, std::move(registration));
    return id;
  }

  // Removed registrations whose calls still run on another thread are remembered for the
  // removing thread, which waits for them in WaitRemovedCalls. A registration that another
  // thread removed while it was being called counts too: an observer removing its registrations
  // before it goes must also wait for a call that its own handler's removal left running.
  void Remove(const TMatch& match)
  {
    const auto self = std::this_thread::get_id();
    std::lock_guard guard(FLock);
    // These registrations are no longer in FRegistrations, so the loop below cannot find them.
    // Their stored copy lets match still test observer, name, subject or target.
    for (const auto& [id, registration] : FRemovedInCall)
      if (match(id, registration) && IsRunningElsewhere(id, self))
        FRemovedRunning.emplace(self, id);
    for (auto it = FRegistrations.begin(); it != FRegistrations.end();) {
      if (!match(it->first, it->second)) {
        ++it;
        continue;
      }
      if (IsRunningElsewhere(it->first, self))
        FRemovedRunning.emplace(self, it->first);
      // Unlike the test above, this one also counts a call on the removing thread. If a handler on
      // thread A removes its own registration, A must not wait for itself, but thread B removing
      // the same observer later has to find the call here.
      if (FRunning.contains(it->first))
        FRemovedInCall.insert(*it);
      it = FRegistrations.erase(it);
    }
  }

  void Post(const std::string& name, TDeverirHandle subject, void* userInfo)
  {
    // The ids are fixed before the first call, so an observer added by a handler is first reached
    // by the next post. They come from an ordered map and are delivered in ascending order.
    for (const int32_t id : Matching(name, subject))
      Deliver(id, name, userInfo, subject);
  }

  bool WaitRemovedCalls(int32_t timeoutMs)
  {
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(FLock);
    // The predicate runs under the lock, which the wait gives up while sleeping so that Deliver
    // can record the end of a call. On timeout the result is the predicate's last answer, so false
    // means a call is still running.
    return FCallEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !HasRemovedRunning(self); });
  }

private:
  std::vector<int32_t> Matching(const std::string& name, TDeverirHandle subject)
  {
    std::vector<int32_t> ids;
    std::lock_guard guard(FLock);
    // A post with subject 0 reaches only registrations made with subject 0, while a registration
    // for subject 7 is called just for posts with subject 7.
    for (const auto& [id, registration] : FRegistrations)
      if (registration.NotificationName == name && (registration.Subject == 0 || registration.Subject == subject))
        ids.push_back(id);
    return ids;
  }

  // The registration is looked up again right before its call, so a removal made while earlier
  // registrations were being delivered keeps it from being called.
  void Deliver(int32_t id, const std::string& name, void* userInfo, TDeverirHandle subject)
  {
    const auto self = std::this_thread::get_id();
    TNotificationRegistration registration;
    std::multimap<int32_t, std::thread::id>::iterator call;
    {
      std::lock_guard guard(FLock);
      const auto found = FRegistrations.find(id);
      if (found == FRegistrations.end())
        return;
      // The copy keeps the handler name and pointers usable during the call, even if the
      // registration is erased meanwhile.
      registration = found->second;
      // Entered under the same lock as the lookup, so a removal sees either a call in progress or
      // one that will not start. The iterator stays valid while other calls come and go, as
      // multimap changes leave other entries alone.
      call = FRunning.emplace(id, self);
    }
    // No lock is held here, since a handler may add, remove or post on this same center and the
    // mutex is not recursive.
    FCallback(registration.Observer, registration.Target, registration.HandlerName.c_str(), name.c_str(), subject,
              userInfo, registration.UserInfo);
    std::lock_guard guard(FLock);
    FRunning.erase(call);
    // The same id can be running on several threads, or nested when a handler posts again; only
    // the last call to end drops the stored copy.
    if (!FRunning.contains(id))
      FRemovedInCall.erase(id);
    // Wakes all waiters, because each waits for its own set of removed registrations.
    FCallEnded.notify_all();
  }

  // Calls on the thread self are left out, so that a handler waiting after a removal does not wait
  // for its own return.
  bool IsRunningElsewhere(int32_t id, std::thread::id self) const
  {
    const auto [first, last] = FRunning.equal_range(id);
    for (auto it = first; it != last; ++it)
      if (it->second != self)
        return true;
    return false;
  }

  // Forgets the removed registrations whose calls have all ended.
  bool HasRemovedRunning(std::thread::id self)
  {
    const auto [first, last] = FRemovedRunning.equal_range(self);
    for (auto it = first; it != last;)
      it = IsRunningElsewhere(it->second, self) ? std::next(it) : FRemovedRunning.erase(it);
    return FRemovedRunning.count(self) > 0;
  }

  const TCCNotificationCallback FCallback;
  std::mutex FLock;
  std::condition_variable FCallEnded;
  // Starts at 1 because NotificationAddObserver answers 0 for failure.
  int32_t FNextId = 1;
  std::map<int32_t, TNotificationRegistration> FRegistrations;
  // Calls in progress: registration id and the thread delivering it.
  std::multimap<int32_t, std::thread::id> FRunning;
  // Per removing thread, the removed registrations still being called elsewhere.
  std::multimap<std::thread::id, int32_t> FRemovedRunning;
  // Removed registrations with calls still running anywhere, until the last of them returns.
  std::map<int32_t, TNotificationRegistration> FRemovedInCall;
};

// The live centers and the context each was created in.
struct TCenterRegistry {
  std::mutex Lock;
  std::map<TDeverirHandle, TDeverirHandle> ContextOf;
};

TCenterRegistry& Centers()
{
  static TCenterRegistry registry;
  return registry;
}

void RemoveFrom(TDeverirHandle center, const TMatch& match)
{
  if (auto found = Find<TNotificationCenter>(center))
    found->Remove(match);
}

} // namespace

TDeverirHandle NotificationCenterCreate(TDeverirHandle context, TCCNotificationCallback callback)
{
  if (ContextObject(context) == 0 || !callback)
    return 0;
  const TDeverirHandle center = AddItem(std::make_shared<TNotificationCenter>(callback));
  TCenterRegistry& centers = Centers();
  const std::lock_guard guard(centers.Lock);
  centers.ContextOf[center] = context;
  return center;
}

void NotificationCenterFree(TDeverirHandle center)
{
  // Checks the type first, so a handle of some other kind of item is not taken out of the table.
  if (!Find<TNotificationCenter>(center))
    return;
  TakeItem(center);
  TCenterRegistry& centers = Centers();
  const std::lock_guard guard(centers.Lock);
  centers.ContextOf.erase(center);
}

void NotificationPostToContext(TDeverirHandle context, const std::string& name, TDeverirHandle subject, void* userInfo)
{
  // Handles are gathered first and posted to after the registry lock is released, since a handler
  // may itself create or free a center. One freed in between is skipped by NotificationPost.
  std::vector<TDeverirHandle> targets;
  {
    TCenterRegistry& centers = Centers();
    const std::lock_guard guard(centers.Lock);
    for (const auto& [center, owner] : centers.ContextOf)
      if (owner == context)
        targets.push_back(center);
  }
  for (const TDeverirHandle center : targets)
    NotificationPost(center, name, subject, userInfo);
}

int32_t NotificationAddObserver(TDeverirHandle center, TNotificationRegistration registration)
{
  auto found = Find<TNotificationCenter>(center);
  return found ? found->Add(std::move(registration)) : 0;
}

void NotificationCenterRemoveObserver(TDeverirHandle center, int32_t observerId)
{
  // Ids are counted per center, so the same number in another center is a different registration.
  RemoveFrom(center, [&](int32_t id, const TNotificationRegistration&) { return id == observerId; });
}

void NotificationRemoveAllObserver(TDeverirHandle center, void* observer)
{
  RemoveFrom(center, [&](int32_t, const TNotificationRegistration& r) { return r.Observer == observer; });
}

void NotificationRemoveAllObserver(TDeverirHandle center, void* observer, const std::string& name)
{
  RemoveFrom(center, [&](int32_t, const TNotificationRegistration& r) {
    return r.Observer == observer && r.NotificationName == name;
  });
}

void NotificationRemoveAllObserver(TDeverirHandle center, void* observer, const std::string& name,
                                   TDeverirHandle subject)
{
  // The subject is compared exactly: 0 removes only registrations made with subject 0, not those
  // for every subject.
  RemoveFrom(center, [&](int32_t, const TNotificationRegistration& r) {
    return r.Observer == observer && r.NotificationName == name && r.Subject == subject;
  });
}

void NotificationRemoveAllWithTarget(TDeverirHandle center, void* target)
{
  RemoveFrom(center, [&](int32_t, const TNotificationRegistration& r) { return r.Target == target; });
}

void NotificationPost(TDeverirHandle center, const std::string& name, TDeverirHandle subject, void* userInfo)
{
  if (auto found = Find<TNotificationCenter>(center))
    found->Post(name, subject, userInfo);
}

bool NotificationWaitRemovedCalls(TDeverirHandle center, int32_t timeoutMs)
{
  auto found = Find<TNotificationCenter>(center);
  // A center that is not found counts as having nothing to wait for.
  return !found || found->WaitRemovedCalls(timeoutMs);
}

namespace {

// Building a std::string from a null pointer is undefined, so null becomes an empty name.
std::string NameOf(const char* text) { return text ? std::string(text) : std::string(); }

} // namespace

// The two names are copied, but observer, target and userInfo are kept as bare pointers and handed
// back at each call, so the caller must keep them valid until removal and any running calls are
// over.
int32_t NotificationCenterAddObserver(TDeverirHandle center, void* observer, void* target, const char* methodName,
                                      const char* notificationName, TDeverirHandle subject, void* userInfo)
{
  return NotificationAddObserver(center,
                                 {observer, target, NameOf(methodName), NameOf(notificationName), subject, userInfo});
}

void NotificationCenterRemoveAllObserver(TDeverirHandle center, void* observer)
{
  NotificationRemoveAllObserver(center, observer);
}

void NotificationCenterRemoveAllObserverForName(TDeverirHandle center, void* observer, const char* notificationName)
{
  NotificationRemoveAllObserver(center, observer, NameOf(notificationName));
}

void NotificationCenterRemoveAllObserverForNameAndSubject(TDeverirHandle center, void* observer,
                                                          const char* notificationName, TDeverirHandle subject)
{
  NotificationRemoveAllObserver(center, observer, NameOf(notificationName), subject);
}

void NotificationCenterRemoveAllObserverWithTarget(TDeverirHandle center, void* target)
{
  NotificationRemoveAllWithTarget(center, target);
}

void NotificationCenterPost(TDeverirHandle center, const char* notificationName, TDeverirHandle subject, void* userInfo)
{
  NotificationPost(center, NameOf(notificationName), subject, userInfo);
}

// Must be called on the thread that did the removing, as removed calls are noted per thread.
uint8_t NotificationCenterWaitRemovedCalls(TDeverirHandle center, int32_t timeoutMs)
{
  return NotificationWaitRemovedCalls(center, timeoutMs) ? 1 : 0;
}

} // namespace Engine
