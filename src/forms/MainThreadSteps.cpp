#include "forms/MainThreadSteps.h"

#include "core/DeverirThreadCenter.h"
#include "core/MainThread.h"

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
