// The end of a process whose connection still runs a statement. Qt SQL keeps its list of
// connections in a global that goes with the process's static objects; an executor held by a
// static object made before that list goes after it, so its thread must have closed its
// connection and ended before: as the application object goes. Each run is a fresh process of
// this test program, ended the way every run of it ends.
#include "sql/EngineConnections.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr char ExitChildVariable[] = "DEVERIR_EXECUTOR_EXIT_CHILD";

// Counts to ten billion: runs far longer than the process lives.
const QString EndlessCountSql =
  u"WITH RECURSIVE counter(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM counter WHERE n < 10000000000) "
  "SELECT COUNT(*) FROM counter"_s;

// In the child process: an idle connection and one running the endless statement, both held by
// static objects, are left as they are when the process ends.
TEST(ConnectionExecutorExitChild, LeavesAStatementRunningAtTheEnd)
{
  if (!qEnvironmentVariableIsSet(ExitChildVariable))
    GTEST_SKIP() << "runs in the child processes of ConnectionExecutorExit";
  static std::unique_ptr<Engine::TConnectionExecutor> idle;
  static std::unique_ptr<Engine::TConnectionExecutor> busy;
  static std::atomic<bool> started{false};
  idle = std::make_unique<Engine::TConnectionExecutor>();
  busy = std::make_unique<Engine::TConnectionExecutor>();
  ASSERT_EQ(idle->Open(Engine::SqliteConnection(u":memory:"_s)), QString());
  ASSERT_EQ(busy->Open(Engine::SqliteConnection(u":memory:"_s)), QString());
  busy->Post([](QSqlDatabase& database) {
    started = true;
    QSqlQuery query(database);
    query.exec(EndlessCountSql);
    return QString();
  });
  ASSERT_TRUE(PollUntil([] { return started.load(); }));
}

TEST(ConnectionExecutorExit, AProcessEndsCleanlyWhileItsConnectionRunsAStatement)
{
  if (qEnvironmentVariableIsSet(ExitChildVariable))
    GTEST_SKIP() << "the child process runs only the child's case";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(ExitChildVariable), u"1"_s);
  environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
  // The threads' order at the end differs from run to run: several runs, each must end cleanly.
  for (int run = 0; run < 5; ++run) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=ConnectionExecutorExitChild.*"_s});
    ASSERT_TRUE(child.waitForFinished(GenerousMs)) << "run " << run;
    const std::string output = child.readAll().toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << "run " << run << ":\n" << output;
    ASSERT_EQ(child.exitCode(), 0) << "run " << run << ":\n" << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  }
}

} // namespace
