/*
 * Checks the worker count and the critical mark kept for a form, from the main thread, from a
 * worker and after the form's destruction. Begin calls raise the count and End calls lower it,
 * while the critical mark is a separate flag.
 */
#include "core/DeverirThreadCenter.h"
#include "core/FormWorkerMarks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(FormWorkerMarks, CriticalMarkAndWorkerCount)
{
  QWidget form;
  QObject notAForm;
  EXPECT_FALSE(IsCriticalThreadOpen(&form));
  EXPECT_FALSE(IsCriticalThreadOpen(nullptr));

  EndCriticalThreadOpen(&form);
  EXPECT_EQ(ThreadOpenCount(&form), 0);

  BeginCriticalThreadOpen(&form);
  BeginCriticalThreadOpen(&form);
  EXPECT_TRUE(IsCriticalThreadOpen(&form));
  EXPECT_EQ(ThreadOpenCount(&form), 2);
  EndCriticalThreadOpen(&form);
  // One critical end clears the mark although it was set twice, while the count only drops from 2
  // to 1.
  EXPECT_FALSE(IsCriticalThreadOpen(&form));
  EXPECT_EQ(ThreadOpenCount(&form), 1);
  EndThreadOpen(&form);
  // The count goes from 1 to 0 and this extra end leaves it there, so it cannot turn negative.
  EndThreadOpen(&form);
  EXPECT_EQ(ThreadOpenCount(&form), 0);

  // A QObject that is not a widget is never marked or counted.
  BeginCriticalThreadOpen(&notAForm);
  EXPECT_FALSE(IsCriticalThreadOpen(&notAForm));
  EXPECT_EQ(ThreadOpenCount(&notAForm), 0);
}

TEST(FormWorkerMarks, WorkerUnmarksItsFormOnTheMainThread)
{
  TDeverirThreadCenter center;
  DeverirThreadCenter = &center;
  QWidget form;
  BeginCriticalThreadOpen(&form);
  std::atomic<bool> done{false};
  center.StartThread([&] {
    EndCriticalThreadOpen(&form);
    done = true;
  });

  QDeadlineTimer deadline(20000);
  // Handling events while waiting lets work queued to the main thread run.
  while (!done && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(done);
  EXPECT_FALSE(IsCriticalThreadOpen(&form));
  EXPECT_EQ(ThreadOpenCount(&form), 0);
  center.WaitThreadsTerminate();
  DeverirThreadCenter = nullptr;
}

// A worker that ends after its form was destroyed only hands back the form's address: it is a
// key, never read (AddressSanitizer builds catch a read of the freed form).
TEST(FormWorkerMarks, AWorkerEndingAfterItsFormIsGoneReadsNothingOfIt)
{
  auto* form = new QWidget;
  QObject* const owner = form;
  BeginCriticalThreadOpen(owner);
  delete form;
  EndCriticalThreadOpen(owner);
  EXPECT_FALSE(IsCriticalThreadOpen(nullptr));
  EXPECT_EQ(ThreadOpenCount(owner), 0);
}

} // namespace
