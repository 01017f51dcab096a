// Holders: a new holder's state, and the child lists that several workers fill at once.
#include "model/CMHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

namespace {

TEST(CMHolderTest, ANewHolderIsClosedWithNoChildren)
{
  TCMHolder holder;
  EXPECT_EQ(holder.Status(), ssClosed);
  EXPECT_EQ(holder.getChildrenCount(), 0u);
  // Index 0 already lies past the end of an empty list, and it answers 0 instead of failing.
  EXPECT_EQ(holder.getChildAtIndex(0), 0u);
  EXPECT_EQ(holder.getQueryCount(), 0u);
  EXPECT_EQ(holder.getQueryExportProfileAtIndex(0), 0u);
  EXPECT_EQ(holder.getQueryVGroupCount(), 0u);
  EXPECT_EQ(holder.ChildList().Count(), 0);

  holder.SetStatus(ssOpening);
  EXPECT_EQ(holder.Status(), ssOpening);
}

TEST(CMHolderTest, TheStatusEventStartsSignalledAndResetsItself)
{
  TCMHolder holder;
  EXPECT_TRUE(holder.StatusEvent().WaitFor(0));
  // The wait above succeeded and used up the signal, so an immediate second wait fails until
  // SetEvent arms the event for one more.
  EXPECT_FALSE(holder.StatusEvent().WaitFor(0));
  holder.StatusEvent().SetEvent();
  EXPECT_TRUE(holder.StatusEvent().WaitFor(0));
}

TEST(CMHolderTest, AHandleIsListedOnce)
{
  TCMHandleList list;
  EXPECT_TRUE(list.Add(7));
  EXPECT_FALSE(list.Add(7));
  EXPECT_TRUE(list.Add(3));
  EXPECT_EQ(list.Items(), (QList<TDeverirHandle>{7, 3}));
  list.Remove(7);
  EXPECT_FALSE(list.Contains(7));
  // Once removed, 7 may be added again and goes to the end, so the items read 3, 7: the list keeps
  // insertion order, not numeric order.
  EXPECT_TRUE(list.Add(7));
  EXPECT_EQ(list.Items(), (QList<TDeverirHandle>{3, 7}));
}

TEST(CMHolderTest, WorkersAddingTheSameHandlesListEachOnce)
{
  constexpr int Workers = 8;
  constexpr TDeverirHandle Handles = 500;
  TCMHolder holder;
  std::latch start(Workers);
  std::vector<std::thread> threads;
  // The starting points lie 61 apart: worker 0 begins at handle 1, worker 7 at 427 % 500 + 1 =
  // 428. Each still covers 1 to 500 once, so 4000 calls must leave 500 entries.
  for (int worker = 0; worker < Workers; ++worker)
    threads.emplace_back([&, worker] {
      // Without the latch the first threads could be done before the last ones start, and nothing
      // would collide.
      start.arrive_and_wait();
      // Each worker walks the handles from another starting point, so that they collide.
      for (TDeverirHandle i = 0; i < Handles; ++i)
        holder.ChildList().Add((i + worker * 61) % Handles + 1);
    });
  for (std::thread& thread : threads)
    thread.join();

  QList<TDeverirHandle> items = holder.ChildList().Items();
  // The insertion order depends on how the threads interleave, so the items are sorted before the
  // comparison.
  std::sort(items.begin(), items.end());
  QList<TDeverirHandle> expected;
  for (TDeverirHandle i = 1; i <= Handles; ++i)
    expected.append(i);
  EXPECT_EQ(items, expected);
}

TEST(CMHolderTest, AWalkHoldsTheListAgainstWriters)
{
  TCMHolder holder;
  holder.QueryList().Add(1);
  std::thread writer;
  {
    const auto locked = holder.QueryList().LockList();
    writer = std::thread([&] { holder.QueryList().Add(2); });
    // The writer cannot get in while the walk holds the list.
    EXPECT_EQ(locked.Items(), QList<TDeverirHandle>{1});
  }
  // The join has to come after the block: the writer waits for the lock held there, so joining
  // inside would hang.
  writer.join();
  EXPECT_EQ(holder.QueryList().Items(), (QList<TDeverirHandle>{1, 2}));
}

} // namespace
