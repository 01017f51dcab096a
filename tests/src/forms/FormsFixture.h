// The program's thread center for the duration of a test, so that workers of forms can hand
// their steps back to the main thread, and a wait that serves those steps.
#pragma once

#include "core/DeverirThreadCenter.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class FormsFixture : public testing::Test {
protected:
  void SetUp() override
  {
    FThreads = std::make_unique<TDeverirThreadCenter>();
    DeverirThreadCenter = FThreads.get();
  }
  void TearDown() override
  {
    FThreads->WaitThreadsTerminate();
    // Freed before the global lets go of it: its destructor waits for workers that still queue.
    FThreads.reset();
    DeverirThreadCenter = nullptr;
  }

  // Serves the main thread's events until the condition holds; false after a generous bound.
  static bool WaitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

  std::unique_ptr<TDeverirThreadCenter> FThreads;
};
