// The watch of a workspace file: one report per change on disk, none without a change, and none
// after it was destroyed.
#include "model/EngineWorkspaceFileWatch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

void Write(const QString& path, const QByteArray& contents)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(contents);
}

TEST(EngineWorkspaceFileWatch, ReportsEachChangeOnce)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(u"Watched.qbi"_s);
  Write(path, "{}");
  std::atomic<int> reports = 0;
  {
    Engine::TWorkspaceFileWatch watch(
      path, [&reports] { ++reports; }, 20ms);
    QTest::qWait(100);
    EXPECT_EQ(reports, 0);
    Write(path, "{ }");
    ASSERT_TRUE(QTest::qWaitFor([&reports] { return reports == 1; }, 20000));
    QTest::qWait(100);
    EXPECT_EQ(reports, 1);
    // A file that goes is a change, too.
    QFile::remove(path);
    ASSERT_TRUE(QTest::qWaitFor([&reports] { return reports == 2; }, 20000));
  }
  Write(path, "{  }");
  QTest::qWait(100);
  EXPECT_EQ(reports, 2);
}

} // namespace
