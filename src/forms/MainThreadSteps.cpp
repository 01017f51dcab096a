#include "forms/MainThreadSteps.h"

#include "startup/DeverirThreadCenter.h"
#include "startup/MainThread.h"

void QueueStepInMainThread(std::function<void()> step)
{
  if (IsMainThread())
    step();
  else if (DeverirThreadCenter)
    DeverirThreadCenter->Queue(std::move(step));
}

void SynchronizeStepInMainThread(const std::function<void()>& step)
{
  if (IsMainThread())
    step();
  else if (DeverirThreadCenter)
    DeverirThreadCenter->Synchronize(step);
}
