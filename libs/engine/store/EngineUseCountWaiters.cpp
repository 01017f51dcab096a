/*
 * Counts the uses of all live waiters in one map, keyed by the waiter's address and guarded by one
 * mutex. Construction enters a waiter with 0, the begin and end calls change its count, and
 * destruction removes it.
 */
#include "store/EngineUseCountWaiters.h"

#include "cc_engine.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace Engine {

namespace {

// The live waiters with their uses taken.
struct TWaiters {
  std::mutex Lock;
  std::condition_variable Returned;
  std::map<const void*, int> Uses;
};

TWaiters& Waiters()
{
  static TWaiters waiters;
  return waiters;
}

} // namespace

TUseCountWaiter::TUseCountWaiter()
{
  const std::lock_guard lock(Waiters().Lock);
  Waiters().Uses.emplace(this, 0);
}

TUseCountWaiter::~TUseCountWaiter()
{
  const std::lock_guard lock(Waiters().Lock);
  Waiters().Uses.erase(this);
}

bool TUseCountWaiter::Wait(int timeoutMs)
{
  std::unique_lock lock(Waiters().Lock);
  // The lock is released while waiting, so uses can be returned meanwhile. With no use taken it
  // returns true at once.
  return Waiters().Returned.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [this] { return Waiters().Uses.at(this) == 0; });
}

int TUseCountWaiter::Uses() const
{
  const std::lock_guard lock(Waiters().Lock);
  return Waiters().Uses.at(this);
}

void UseCountWaiterBeginUse(TDeverirHandle /*context*/, void* waiter)
{
  const std::lock_guard lock(Waiters().Lock);
  if (const auto found = Waiters().Uses.find(waiter); found != Waiters().Uses.end())
    ++found->second;
}

void UseCountWaiterEndUse(TDeverirHandle /*context*/, void* waiter)
{
  {
    const std::lock_guard lock(Waiters().Lock);
    const auto found = Waiters().Uses.find(waiter);
    // A surplus return is ignored, so the count never falls below 0.
    if (found == Waiters().Uses.end() || found->second == 0)
      return;
    --found->second;
  }
  // Waiters share one condition variable, so all are woken and each checks its own count.
  Waiters().Returned.notify_all();
}

} // namespace Engine
