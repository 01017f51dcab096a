#include "startup/StartupImageThreads.h"

#include <QThreadPool>

namespace {

// The pool's own thread count while the limit holds; 0 without a limit.
int LimitedFrom = 0;

} // namespace

void LimitImageThreadsForStartUp()
{
  if (LimitedFrom > 0)
    return;
  QThreadPool* pool = QThreadPool::globalInstance();
  LimitedFrom = pool->maxThreadCount();
  pool->setMaxThreadCount(1);
}

void EndImageThreadLimit()
{
  if (LimitedFrom <= 0)
    return;
  QThreadPool::globalInstance()->setMaxThreadCount(LimitedFrom);
  LimitedFrom = 0;
}
