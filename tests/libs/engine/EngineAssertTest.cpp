// The engine's soft assertion: a broken invariant is logged with its condition, file and line,
// counted, and the given action recovers; a kept one does nothing.
#include "store/EngineAssert.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList& Logged()
{
  static QStringList lines;
  return lines;
}

void CaptureAsserts(QtMsgType, const QMessageLogContext& context, const QString& message)
{
  if (context.category && qstrcmp(context.category, "deverir.engine.assert") == 0)
    Logged().append(message);
}

// What a lookup guarded by an assertion answers.
int Lookup(const int* item)
{
  ENGINE_ASSERT(item, return -1);
  return *item;
}

TEST(EngineAssert, ABrokenInvariantIsLoggedCountedAndRecoveredFrom)
{
  Logged().clear();
  const QtMessageHandler previous = qInstallMessageHandler(CaptureAsserts);
  const int before = Engine::EngineAssertFailures();
  const int kept = 7;
  EXPECT_EQ(Lookup(&kept), 7);
  EXPECT_EQ(Engine::EngineAssertFailures(), before);
  EXPECT_TRUE(Logged().isEmpty());

  EXPECT_EQ(Lookup(nullptr), -1);
  qInstallMessageHandler(previous);
  EXPECT_EQ(Engine::EngineAssertFailures(), before + 1);
  ASSERT_EQ(Logged().size(), 1);
  EXPECT_TRUE(Logged().first().contains(QStringLiteral("\"item\"")));
  EXPECT_TRUE(Logged().first().contains(QStringLiteral("EngineAssertTest.cpp:")));
}

} // namespace
