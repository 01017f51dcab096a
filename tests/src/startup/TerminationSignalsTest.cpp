// SIGTERM and SIGINT reach the main thread as one call each, and the earlier handlers come back.
#include "startup/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

int Handled = 0;

void Count() { ++Handled; }

bool ServeUntilHandled(int count)
{
  QDeadlineTimer deadline(20000);
  while (Handled < count && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return Handled >= count;
}

TEST(TerminationSignals, RunTheHandlerOnTheEventLoop)
{
  Handled = 0;
  struct sigaction before = {};
  sigaction(SIGTERM, nullptr, &before);
  {
    const TTerminationSignals handlers(Count);
    raise(SIGTERM);
    // Nothing runs inside the signal handler itself.
    EXPECT_EQ(Handled, 0);
    EXPECT_TRUE(ServeUntilHandled(1));
    raise(SIGINT);
    EXPECT_TRUE(ServeUntilHandled(2));
  }
  struct sigaction after = {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
