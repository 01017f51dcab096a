// The executor thread of a connection: where its work runs, how a cancel ends a long statement
// or a queued job, and what becomes of work when the executor goes away.
#include "sql/EngineConnectionPool.h"
#include "sql/EngineConnections.h"
#include "OrdersDatabase.h"
#include "support/Waiting.h"

#include <QSqlQuery>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// A statement that runs for far longer than any test waits: it counts to ten billion.
const QString EndlessSql =
  QStringLiteral("WITH RECURSIVE counter(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM counter WHERE n < 10000000000) "
                 "SELECT COUNT(*) FROM counter");

// A one-shot event another thread waits for with a generous bound.
struct TConnectionSignal {
  // Guards Set, which the executor's thread raises and the test's thread reads.
  std::mutex Lock;
  std::condition_variable Changed;
  // Stays true once raised, so a Raise that comes before Wait is not lost: the wait looks at Set
  // before it sleeps.
  bool Set = false;

  void Raise()
  {
    std::lock_guard guard(Lock);
    Set = true;
    Changed.notify_all();
  }
  // False means the bound passed without a Raise, so a stuck executor fails the test's assertion
  // instead of hanging the run.
  bool Wait()
  {
    std::unique_lock guard(Lock);
    return Changed.wait_for(guard, std::chrono::milliseconds(GenerousMs), [this] { return Set; });
  }
};

// A job that blocks the executor until the test lets it go, so that the order of events is
// the test's and not the scheduler's.
struct TGate {
  // One lock and one condition serve both flags. Each waiter has its own predicate, so a
  // notification meant for the other side just sends it back to sleep.
  std::mutex Lock;
  std::condition_variable Changed;
  bool Entered = false;
  bool Open = false;

  // The work holds a pointer to this gate, so the gate has to outlive the job; the test waits for
  // the blocking job before the gate goes out of scope.
  Engine::TConnectionExecutor::TWork Work()
  {
    return [this](QSqlDatabase&) {
      std::unique_lock guard(Lock);
      Entered = true;
      Changed.notify_all();
      // The wait gives up Lock while it sleeps, which lets WaitEntered and Release take it. The
      // bound ends the job even when nobody releases it.
      Changed.wait_for(guard, std::chrono::milliseconds(GenerousMs), [this] { return Open; });
      return QString();
    };
  }
  bool WaitEntered()
  {
    std::unique_lock guard(Lock);
    return Changed.wait_for(guard, std::chrono::milliseconds(GenerousMs), [this] { return Entered; });
  }
  void Release()
  {
    std::lock_guard guard(Lock);
    Open = true;
    Changed.notify_all();
  }
};

// Returns the empty string on success and the driver's text on failure, the form in which a job
// reports its error.
QString RunSql(QSqlDatabase& database, const QString& sql)
{
  QSqlQuery query(database);
  if (!query.exec(sql))
    return query.lastError().text();
  // SQLite works out rows as they are stepped through, so a statement can still fail after exec
  // has succeeded. Reading to the end brings such an error out for the check that follows.
  while (query.next()) {
  }
  return query.lastError().isValid() ? query.lastError().text() : QString();
}

using EngineConnectionsTest = OrdersDatabase;

// Four threads post 25 jobs each, so 100 jobs compete for the one connection.
TEST_F(EngineConnectionsTest, EveryJobRunsOnTheOneExecutorThreadWhoeverPostsIt)
{
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::atomic<int> affine{0};
  std::vector<Engine::TExecutorJob> jobs;
  std::mutex jobsLock;
  std::vector<std::thread> posters;
  for (int p = 0; p < 4; ++p) {
    posters.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        Engine::TExecutorJob job = Executor.Post([&](QSqlDatabase& database) {
          {
            std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
          }
          // Counts a job that ran on the executor's own thread and found the database open; 100 at
          // the end means that no job missed either.
          if (Executor.IsExecutorThread() && database.isOpen())
            ++affine;
          return RunSql(database, QStringLiteral("SELECT COUNT(*) FROM orders"));
        });
        // The posters share the vector of jobs and need a lock for it; the other lock serves the
        // jobs themselves.
        std::lock_guard guard(jobsLock);
        jobs.push_back(job);
      }
    });
  }
  for (std::thread& poster : posters)
    poster.join();
  // Once every job has finished, nothing writes to the set of threads any more, so it is read
  // below without its lock.
  for (const Engine::TExecutorJob& job : jobs) {
    ASSERT_TRUE(job.Wait(GenerousMs));
    EXPECT_EQ(job.Error(), QString());
  }
  EXPECT_EQ(affine.load(), 100);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
  EXPECT_FALSE(Executor.IsExecutorThread());
}

TEST_F(EngineConnectionsTest, OpeningWhatCannotBeOpenedAnswersTheDriversError)
{
  Engine::TConnectionExecutor executor;
  const QString error =
    executor.Open(Engine::SqliteConnection(FFolder.filePath(QStringLiteral("no/such/folder/x.sqlite"))));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(executor.IsOpen());
  // Work still runs, and meets a closed database.
  EXPECT_EQ(executor.Run([](QSqlDatabase& database) { return database.isOpen() ? QStringLiteral("open") : QString(); }),
            QString());
}

TEST_F(EngineConnectionsTest, AMissingSqliteFileIsReportedAndNotCreated)
{
  Engine::TConnectionExecutor executor;
  const QString path = FFolder.filePath(QStringLiteral("missing.sqlite"));
  const QString error = executor.Open(Engine::SqliteConnection(path));
  EXPECT_TRUE(error.contains(QStringLiteral("does not exist")));
  EXPECT_FALSE(executor.IsOpen());
  // SQLite by default creates a file that is missing when it opens it, so the path is looked at
  // again after the failed open.
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(EngineConnectionsTest, ACancelEndsALongStatementPromptlyWithAnError)
{
  // The cancel below depends on this: a driver that cannot be interrupted would let the count run
  // past the wait's bound.
  ASSERT_TRUE(Executor.CanInterrupt());
  TConnectionSignal started;
  Engine::TExecutorJob job = Executor.Post([&](QSqlDatabase& database) {
    started.Raise();
    return RunSql(database, EndlessSql);
  });
  // Makes the cancel meet a job that has begun. A job still in the queue takes another path,
  // tested next.
  ASSERT_TRUE(started.Wait());
  job.Cancel();
  ASSERT_TRUE(job.Wait(GenerousMs));
  EXPECT_EQ(job.Error(), Engine::CancelledText());
  // The connection serves the next job as before.
  EXPECT_EQ(Executor.Run([](QSqlDatabase& database) { return RunSql(database, QStringLiteral("SELECT 1")); }),
            QString());
}

TEST_F(EngineConnectionsTest, ACancelTakesAQueuedJobOffTheQueueBeforeItRuns)
{
  TGate gate;
  Engine::TExecutorJob blocker = Executor.Post(gate.Work());
  ASSERT_TRUE(gate.WaitEntered());
  std::atomic<bool> ran{false};
  Engine::TExecutorJob queued = Executor.Post([&](QSqlDatabase&) {
    ran = true;
    return QString();
  });
  queued.Cancel();
  // Asked without a wait, while the gate still holds the executor's thread: the cancel itself has
  // to finish a queued job.
  EXPECT_TRUE(queued.Finished());
  EXPECT_EQ(queued.Error(), Engine::CancelledText());
  gate.Release();
  ASSERT_TRUE(blocker.Wait(GenerousMs));
  // A later job that has run shows that the cancelled one's turn has passed, so the flag can be
  // judged.
  EXPECT_EQ(Executor.Run([](QSqlDatabase&) { return QString(); }), QString());
  EXPECT_FALSE(ran);
}

TEST_F(EngineConnectionsTest, DestroyingTheExecutorInterruptsItsStatementAndDropsItsQueue)
{
  // Declared outside the block so that both handles outlive the executor and can be asked about
  // their jobs afterwards.
  Engine::TExecutorJob running;
  Engine::TExecutorJob queued;
  TConnectionSignal started;
  {
    Engine::TConnectionExecutor executor;
    ASSERT_EQ(executor.Open(Engine::SqliteConnection(FPath)), QString());
    running = executor.Post([&](QSqlDatabase& database) {
      started.Raise();
      return RunSql(database, EndlessSql);
    });
    queued = executor.Post([](QSqlDatabase&) { return QString(); });
    // Destroy while the job runs, not before it starts.
    ASSERT_TRUE(started.Wait());
  }
  // No wait here: the destructor must have finished both jobs before it returned.
  EXPECT_TRUE(running.Finished());
  EXPECT_FALSE(running.Error().isEmpty());
  EXPECT_TRUE(queued.Finished());
  EXPECT_EQ(queued.Error(), Engine::CancelledText());
  // Cancelling what outlived its executor reaches nothing.
  running.Cancel();
  queued.Cancel();
}

TEST_F(EngineConnectionsTest, CloseEndsTheConnectionOnItsThreadAndOpenMakesANewOne)
{
  Executor.Close();
  EXPECT_FALSE(Executor.IsOpen());
  // The ability to interrupt goes with the connection, not with the executor.
  EXPECT_FALSE(Executor.CanInterrupt());
  ASSERT_EQ(Executor.Open(Engine::SqliteConnection(FPath)), QString());
  EXPECT_TRUE(Executor.IsOpen());
  EXPECT_EQ(Executor.Run(
              [](QSqlDatabase& database) { return RunSql(database, QStringLiteral("SELECT COUNT(*) FROM orders")); }),
            QString());
}

TEST_F(EngineConnectionsTest, SqliteTakesADoubleQuotedNameForANameOnly)
{
  // Read as a string, "nation" would group every row under one constant text.
  const QString error = Executor.Run(
    [](QSqlDatabase& database) { return RunSql(database, QStringLiteral("SELECT \"nation\", COUNT(*) FROM orders")); });
  EXPECT_TRUE(error.contains(QStringLiteral("no such column"))) << error.toStdString();
}

TEST_F(EngineConnectionsTest, APoolLendsItsOpenConnectionsAgainAndOnlyForReading)
{
  Engine::TConnectionPool pool(1);
  QString error;
  // A setting of the connection itself tells the same connection again.
  const auto cacheSize = [](Engine::TConnectionExecutor& executor) {
    QString size;
    // The work writes to a local by reference, which holds because Run comes back after the work
    // is done.
    executor.Run([&](QSqlDatabase& database) {
      QSqlQuery query(database);
      query.exec(QStringLiteral("PRAGMA cache_size"));
      size = query.next() ? query.value(0).toString() : QString();
      return QString();
    });
    return size;
  };
  {
    // The lease ends with this block, which gives the connection back to the pool before the next
    // Acquire.
    Engine::TConnectionPool::TLease lease = pool.Acquire(Engine::SqliteConnection(FPath), error);
    ASSERT_TRUE(lease) << error.toStdString();
    // SQLite keeps this cache size for the connection and not in the file, so another connection
    // to the same file would not show -777.
    ASSERT_EQ(lease.Executor().Run(
                [](QSqlDatabase& database) { return RunSql(database, QStringLiteral("PRAGMA cache_size = -777")); }),
              QString());
  }
  Engine::TConnectionPool::TLease again = pool.Acquire(Engine::SqliteConnection(FPath), error);
  ASSERT_TRUE(again);
  EXPECT_EQ(cacheSize(again.Executor()), QStringLiteral("-777"));
  const QString written =
    again.Executor().Run([](QSqlDatabase& database) { return RunSql(database, QStringLiteral("DELETE FROM orders")); });
  EXPECT_TRUE(written.contains(QStringLiteral("readonly"))) << written.toStdString();
  // Counted through the fixture's own connection: the refused DELETE left all 61 orders in place.
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM orders").value(0).value(0).toInt(), 61);

  // A connection given back as broken is not lent again.
  again.Drop();
  // Assigning an empty lease ends the old one, so the dropped connection is back with the pool
  // before a new one is asked for.
  again = {};
  Engine::TConnectionPool::TLease fresh = pool.Acquire(Engine::SqliteConnection(FPath), error);
  ASSERT_TRUE(fresh);
  EXPECT_NE(cacheSize(fresh.Executor()), QStringLiteral("-777"));

  // A database that cannot be opened lends nothing and says why.
  const Engine::TConnectionPool::TLease missing =
    pool.Acquire(Engine::SqliteConnection(FFolder.filePath(QStringLiteral("missing.sqlite"))), error);
  EXPECT_FALSE(missing);
  EXPECT_TRUE(error.contains(QStringLiteral("does not exist"))) << error.toStdString();
}

} // namespace
