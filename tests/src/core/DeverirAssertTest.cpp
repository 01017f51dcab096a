// The soft assert: a broken invariant is logged with its place and recovered from, and ends the
// process instead when asserts are fatal, as the test program makes them.
#include "core/DeverirAssert.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList Logged;

void Capture(QtMsgType, const QMessageLogContext&, const QString& message) { Logged.append(message); }

constexpr int AssertLine = __LINE__ + 3;
int Checked(int value)
{
  DEVERIR_ASSERT(value > 0, return -1);
  return value;
}

class DeverirAssertTest : public testing::Test {
protected:
  void SetUp() override
  {
    FWasFatal = AssertsFatal();
    SetAssertsFatal(false);
    Logged.clear();
    FPrevious = qInstallMessageHandler(Capture);
  }
  void TearDown() override
  {
    qInstallMessageHandler(FPrevious);
    SetAssertsFatal(FWasFatal);
  }

private:
  bool FWasFatal = false;
  QtMessageHandler FPrevious = nullptr;
};

TEST_F(DeverirAssertTest, AHeldInvariantRunsOnWithoutAWord)
{
  EXPECT_EQ(Checked(3), 3);
  EXPECT_TRUE(Logged.isEmpty());
}

TEST_F(DeverirAssertTest, ABrokenInvariantIsLoggedWithItsPlaceAndRecoveredFrom)
{
  EXPECT_EQ(Checked(0), -1);
  ASSERT_EQ(Logged.size(), 1);
  EXPECT_TRUE(Logged.first().contains(u"\"value > 0\""));
  EXPECT_TRUE(Logged.first().contains(QStringLiteral("DeverirAssertTest.cpp:") + QString::number(AssertLine)))
    << Logged.first().toStdString();
}

TEST(DeverirAssertDeathTest, TheTestProgramMakesABrokenInvariantFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(AssertsFatal());
  EXPECT_DEATH(Checked(0), "DEVERIR_ASSERT: .value > 0. in .*DeverirAssertTest.cpp");
}

} // namespace
