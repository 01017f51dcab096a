// The watch of a workspace file: one report per change on disk saying what the file became, none
// without a change, and none after it was destroyed.
#include "model/EngineWorkspaceFileWatch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

void Write(const QString& path, const QByteArray& contents)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(contents);
}

TEST(EngineWorkspaceFileWatch, ReportsEachChangeOnceAndWhatTheFileBecame)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(u"Watched.qbi"_s);
  const QString away = folder.filePath(u"Elsewhere.qbi"_s);
  Write(path, "{}");
  std::mutex lock;
  std::vector<TCMWorkspaceFileChange> reports;
  const auto count = [&] {
    const std::lock_guard guard(lock);
    return reports.size();
  };
  {
    Engine::TWorkspaceFileWatch watch(
      path,
      [&](TCMWorkspaceFileChange change) {
        const std::lock_guard guard(lock);
        reports.push_back(change);
      },
      20ms);
    QTest::qWait(100);
    EXPECT_EQ(count(), 0u);
    // Moved away and back as it was read: gone, then back.
    ASSERT_TRUE(QFile::rename(path, away));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == 1; }, 20000));
    ASSERT_TRUE(QFile::rename(away, path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == 2; }, 20000));
    Write(path, "{ }");
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == 3; }, 20000));
    QTest::qWait(100);
    EXPECT_EQ(count(), 3u);
    // A changed file deleted is gone, too.
    QFile::remove(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == 4; }, 20000));
  }
  Write(path, "{  }");
  QTest::qWait(100);
  const std::lock_guard guard(lock);
  EXPECT_EQ(reports, (std::vector<TCMWorkspaceFileChange>{WorkspaceFileRemoved, WorkspaceFileRestored,
                                                          WorkspaceFileChanged, WorkspaceFileRemoved}));
}

} // namespace
