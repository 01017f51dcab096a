// Waiting for what another thread or process does: each wait looks again until the condition
// holds or a generous bound passes, and answers whether it holds.
#pragma once

#include "core/DeverirThreadCenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <functional>

// Bounds for waits that end long before them unless something is wrong.
inline constexpr int GenerousMs = 30000;
inline constexpr auto GenerousBound = std::chrono::seconds(30);

// Serves the main thread's events between looks.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int boundMs = 20000)
{
  const QDeadlineTimer deadline(boundMs);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// Serves the main thread's events and the thread center's Synchronize calls between looks.
inline bool ServeMainThreadUntil(const std::function<bool()>& done, int boundMs = 30000)
{
  const QDeadlineTimer deadline(boundMs);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (DeverirThreadCenter)
      DeverirThreadCenter->ServeSynchronize();
  }
  return done();
}

// Sleeps between looks, for what another process does.
inline bool PollUntil(const std::function<bool()>& done, int boundMs = 30000)
{
  const QDeadlineTimer deadline(boundMs);
  while (!done() && !deadline.hasExpired())
    QThread::msleep(5);
  return done();
}
