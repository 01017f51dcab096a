// Qt's QTRY_VERIFY and QTRY_COMPARE outside a QtTest run: their failure only returns from the
// test body, which Google Test then counts as passed. These stand-ins wait the same way (serving
// the main thread's events for up to five seconds) and fail the test when the condition never
// holds; like the originals they end the function, so they are used in functions returning void.
#pragma once

#include <QTest>

#include <gtest/gtest.h>

#undef QTRY_VERIFY
#define QTRY_VERIFY(expression)                                                                                       \
  ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(expression); }, 5000)) << "never held: " #expression

#undef QTRY_COMPARE
#define QTRY_COMPARE(actual, expected)                                                                                \
  do {                                                                                                                 \
    if (!QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, 5000)) {                                    \
      ADD_FAILURE() << "never equal: " #actual " == " #expected;                                                       \
      EXPECT_EQ(actual, expected);                                                                                     \
      return;                                                                                                          \
    }                                                                                                                  \
  } while (false)

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(expression, timeout)                                                                  \
  ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(expression); }, timeout)) << "never held: " #expression

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                                           \
  do {                                                                                                                 \
    if (!QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, timeout)) {                                 \
      ADD_FAILURE() << "never equal: " #actual " == " #expected;                                                       \
      EXPECT_EQ(actual, expected);                                                                                     \
      return;                                                                                                          \
    }                                                                                                                  \
  } while (false)
