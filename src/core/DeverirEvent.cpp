/*
 * Keeps a flag under a mutex and pairs it with a condition variable, so a signal set before the
 * wait begins is not lost.
 */
#include "core/DeverirEvent.h"

#include <chrono>

void TDeverirEvent::SetEvent()
{
  {
    const std::lock_guard lock(FLock);
    FSignalled = true;
  }
  if (FReset == TEventReset::Automatic)
    FChanged.notify_one();
  else
    FChanged.notify_all();
}

void TDeverirEvent::ResetEvent()
{
  const std::lock_guard lock(FLock);
  FSignalled = false;
}

bool TDeverirEvent::WaitFor(int64_t timeoutMs)
{
  std::unique_lock lock(FLock);
  if (!FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FSignalled; }))
    return false;
  // Still under the lock, so no second waiter sees the same signal.
  if (FReset == TEventReset::Automatic)
    FSignalled = false;
  return true;
}
