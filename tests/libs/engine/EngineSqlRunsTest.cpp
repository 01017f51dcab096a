// Running SQL text on a saved connection, on its shared connection or a borrowed session, on
// every kind the engine connects to (ODBC through the SQLite and PostgreSQL drivers as well):
// initialisation commands first, statements split as the
// kind reads them, the rows of the first or last statement that returns rows, failures named and
// shown only when asked, sessions that keep their own transactions and temporary tables, and the
// run as an operation a cancel stops.
#include "store/EngineContext.h"
#include "store/EngineLogs.h"
#include "store/EngineNotifications.h"
#include "store/EngineOptions.h"
#include "cc_engine.h"

#include "SavedConnections.h"
#include "support/QtPrinters.h"
#include "support/TestServers.h"
#include "support/Waiting.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

using namespace Qt::StringLiterals;
using Engine::TServerKind;

namespace {

// Server is the kind of connection under test and Kind the database reached through it. They
// differ for ODBC, where a SQLite or PostgreSQL database sits behind the driver, so the statements
// follow Kind.
struct TRunKindCase {
  const char* Name;
  TServerKind Server;
  // The kind of the database behind the connection, which the test reaches directly.
  Engine::TConnectionKind Kind;
  // A statement that runs until it is interrupted, and the text a temporary table is made with.
  const char* Endless;
  const char* TemporaryTable;
};

// The endless statement has to run long enough to be cancelled. For SQLite a recursion without a
// stop condition is counted, which cannot finish. The servers sleep for 120 seconds, so there a
// cancel that fails still lets the run end, only late.
const TRunKindCase RunKindCases[] = {
  {"SQLite", TServerKind::Sqlite, Engine::TConnectionKind::Sqlite,
   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c",
   "CREATE TEMPORARY TABLE session_notes (n INTEGER)"},
  {"PostgreSQL", TServerKind::PostgreSql, Engine::TConnectionKind::PostgreSql, "SELECT pg_sleep(120)",
   "CREATE TEMPORARY TABLE session_notes (n INTEGER)"},
  {"MariaDB", TServerKind::MariaDb, Engine::TConnectionKind::MySql, "SELECT SLEEP(120)",
   "CREATE TEMPORARY TABLE session_notes (n INTEGER)"},
  {"OdbcSQLite", TServerKind::Odbc, Engine::TConnectionKind::Sqlite,
   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c",
   "CREATE TEMPORARY TABLE session_notes (n INTEGER)"},
  {"OdbcPostgreSQL", TServerKind::Odbc, Engine::TConnectionKind::PostgreSql, "SELECT pg_sleep(120)",
   "CREATE TEMPORARY TABLE session_notes (n INTEGER)"},
};

// A string vector of the engine with the texts, freed with the holder.
class TRunTexts {
public:
  explicit TRunTexts(std::initializer_list<const char*> texts) : FVector(Engine::StrVectorCreate())
  {
    for (const char* text : texts)
      Engine::StrVectorAppend(FVector, text);
  }
  ~TRunTexts() { Engine::StrVectorFree(FVector); }
  // Two holders of one handle would free the vector twice, so copying is ruled out.
  TRunTexts(const TRunTexts&) = delete;
  TRunTexts& operator=(const TRunTexts&) = delete;
  TDeverirHandle Handle() const { return FVector; }

private:
  TDeverirHandle FVector;
};

// The engine runs statements on FTarget, while FDirect names a separate Qt connection to the same
// database. What the engine wrote is checked through that second connection, so the checks see
// just what has been committed.
class EngineSqlRuns : public testing::TestWithParam<TRunKindCase> {
protected:
  void SetUp() override
  {
    const TRunKindCase& kind = GetParam();
    const bool odbc = kind.Server == TServerKind::Odbc;
    if (odbc)
      FOdbc = TestServerValues("DEVERIR_TEST_ODBC");
    if (odbc && FOdbc.isEmpty())
      GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
    if (kind.Kind == Engine::TConnectionKind::Sqlite) {
      ASSERT_TRUE(FFolder.isValid());
      // The SQLite ODBC driver keeps the braces a ";" in a file name would need.
      FSettings =
        Engine::SqliteConnection(FFolder.filePath(odbc ? u"odbc runs it's.sqlite"_s : u"runs; it's.sqlite"_s));
      // The file names hold a space and an apostrophe, and outside ODBC a semicolon, so the tests
      // also show that such a path reaches the database unchanged.
      FSettings.Database = FSettings.DatabasePath;
      FServer = odbc ? SavedOdbc({}, u"DRIVER=%1;DATABASE=%2"_s.arg(FOdbc.value(u"sqlite"_s), FSettings.Database), {})
                     : FConnections.Add(kind.Server, u"Runs"_s, {.Database = FSettings.DatabasePath});
    } else {
      if (!TestServerSettings(kind.Kind, FSettings))
        GTEST_SKIP() << "no test server: set " << TestServerVariable(kind.Kind);
      // PostgreSQL through ODBC goes by the data source the run's unixODBC names.
      FServer = odbc ? SavedOdbc(FOdbc.value(u"dsn"_s), {}, {.User = FSettings.User, .Password = FSettings.Password})
                     : FConnections.Add(kind.Server, u"Runs"_s,
                                        {FSettings.Host, uint32_t(FSettings.Port), FSettings.User, FSettings.Password,
                                         FSettings.Database});
    }
    ASSERT_NE(FServer, 0u);
    FTarget = FServer;
    // A MariaDB connection opens no database of its own: statements run on the database object.
    if (kind.Server == TServerKind::MariaDb) {
      ASSERT_TRUE(Engine::FetchServerChildren(Context(), FServer)) << FShown.Text();
      FTarget = ObjectNamed(ListOf(FServer, Engine::ServerChildrenPropertyOf(FServer)), FSettings.Database);
      ASSERT_NE(FTarget, 0u);
    }
    FDirect = u"sql-runs-%1"_s.arg(QString::fromUtf8(kind.Name));
    // A run that was stopped midway may have left the table on a shared server, so it is dropped
    // before it is made.
    Direct(u"DROP TABLE IF EXISTS run_items"_s);
    Direct(u"CREATE TABLE run_items (n INTEGER, label VARCHAR(40))"_s);
  }

  void TearDown() override
  {
    // SetUp may have skipped before the direct connection was opened, and GoogleTest still calls
    // TearDown then. In that case there is no table to drop and no connection to remove.
    if (QSqlDatabase::contains(FDirect)) {
      Direct(u"DROP TABLE IF EXISTS run_items"_s);
      // QSqlDatabase::database returns a temporary that is gone at the end of the line. Qt wants
      // no such object left when removeDatabase is called, or it warns that the connection is
      // still in use.
      QSqlDatabase::database(FDirect).close();
      QSqlDatabase::removeDatabase(FDirect);
    }
  }

  QStringList Direct(const QString& sql) { return DirectRows(FDirect, FSettings, sql); }

  // An ODBC connection saved with a data source name or a connection string, and a login.
  TDeverirHandle SavedOdbc(const QString& dataSource, const QString& connectionString,
                           const SavedConnections::TSettings& login)
  {
    const TDeverirHandle server = FConnections.Add(TServerKind::Odbc, u"Runs"_s, login);
    // The connection keeps its ODBC values in a separate settings object, reached through
    // DefaultSettings, and the property numbers depend on the kind as well as the key. The callers
    // fill in either the data source or the connection string and leave the other empty.
    const TDeverirHandle active = HeldValue<Engine::THandleRef>(server, Engine::ServerProp::DefaultSettings).Handle;
    const TDeverirHandle writer = Engine::BeginAccess(active, Engine::TAccessKind::ReadWrite);
    const auto number = [](int key) { return Engine::SettingsProperty(TServerKind::Odbc, key); };
    Engine::WriteProperty(writer, number(Engine::SettingsKey::DataSourceName), dataSource, -1);
    Engine::WriteProperty(writer, number(Engine::SettingsKey::ConnectionString), connectionString, -1);
    Engine::WriteProperty(writer, number(Engine::SettingsKey::SavePassword), true, -1);
    Engine::EndAccess(writer);
    return server;
  }

  bool Run(const char* sql, TDeverirHandle initCommands, bool popError, QString& error)
  {
    char* text = nullptr;
    // The 1 asks for the run to be logged; popError decides whether a failure is shown. The error
    // text may be null and belongs to the caller, who copies it and hands it back to FreeString.
    const bool done = Engine::RunSQL(Context(), FTarget, sql, initCommands, 1, popError, &text) != 0;
    error = QString::fromUtf8(text ? text : "");
    Engine::FreeString(text);
    return done;
  }

  // The cells of a result's dataset, row by row, joined by "|".
  QStringList ResultRows(TDeverirHandle result)
  {
    const TDeverirHandle dataset = Engine::ObtainDatasetForResult(Context(), result);
    EXPECT_EQ(Engine::ObtainDatasetForResult(Context(), result), dataset) << "one dataset per result";
    QStringList rows;
    for (int32_t row = 0; row < Engine::ObtainNumberOfRows(Context(), dataset); ++row) {
      QStringList cells;
      for (int32_t column = 0; column < Engine::ObtainNumberOfColumns(Context(), dataset); ++column) {
        char buffer[64] = {};
        Engine::ObtainDisplayData(Context(), dataset, column, row, buffer, sizeof buffer);
        cells.append(QString::fromUtf8(buffer));
      }
      rows.append(cells.join(u'|'));
    }
    return rows;
  }

  TDeverirHandle Context() const { return FConnections.Context(); }

  // Declared before FConnections and so destroyed after it: the folder is deleted once the holder
  // of the engine's connections to the file in it is gone.
  QTemporaryDir FFolder;
  SavedConnections FConnections;
  TShownErrors FShown;
  // The run's ODBC drivers and data source.
  QMap<QString, QString> FOdbc;
  Engine::TConnectionSettings FSettings;
  QString FDirect;
  TDeverirHandle FServer = 0;
  // The object the runs name.
  TDeverirHandle FTarget = 0;
};

TEST_P(EngineSqlRuns, InitialisationCommandsRunFirstAndTheTextIsSplitAsTheKindReadsIt)
{
  // The second command gives its label to the rows that exist at that moment. Were the commands
  // run after the text, rows 2 and 3 would carry it too. Its semicolon stands inside a string and
  // must not end the statement.
  const TRunTexts init{"INSERT INTO run_items VALUES (1, 'first')", "UPDATE run_items SET label = 'set; by init'"};
  QString error = u"stale"_s;
  // This text must be split into two statements. The semicolon in 'it''s; two' is inside a string
  // whose doubled quote does not close it, and those in the comment line end nothing.
  ASSERT_TRUE(Run("INSERT INTO run_items VALUES (2, 'it''s; two');\n"
                  "-- a comment; with a semicolon\n"
                  "INSERT INTO run_items VALUES (3, 'three')",
                  init.Handle(), true, error))
    << error.toStdString();
  EXPECT_EQ(error, QString());
  EXPECT_EQ(Direct(u"SELECT n, label FROM run_items ORDER BY n"_s),
            (QStringList{u"1|set; by init"_s, u"2|it's; two"_s, u"3|three"_s}));
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();
}

TEST_P(EngineSqlRuns, AFailureEndsTheRunNamesTheCauseAndIsShownOnlyWhenAsked)
{
  for (const bool popError : {false, true}) {
    SCOPED_TRACE(popError);
    FShown.Messages.clear();
    QString error;
    EXPECT_FALSE(Run("INSERT INTO run_items VALUES (1, 'kept'); SELECT * FROM no_such_table; "
                     "INSERT INTO run_items VALUES (2, 'never')",
                     0, popError, error));
    EXPECT_TRUE(error.contains(u"no_such_table"_s)) << error.toStdString();
    EXPECT_EQ(FShown.Messages.size(), popError ? 1u : 0u) << FShown.Text();
  }
  // The two rows are one from each pass of the loop. The insert before the failing statement
  // stays, since statements commit on their own, and the one after it does not run.
  EXPECT_EQ(Direct(u"SELECT n, label FROM run_items ORDER BY n"_s), (QStringList{u"1|kept"_s, u"1|kept"_s}));
}

TEST_P(EngineSqlRuns, DatasetRunsKeepTheRowsOfTheFirstOrTheLastStatementThatReturnsRows)
{
  Direct(u"INSERT INTO run_items VALUES (1, 'one')"_s);
  Direct(u"INSERT INTO run_items VALUES (2, 'two')"_s);
  // The update stands between the two queries, so the last result must read "changed" if the
  // statements ran in order. The update returns no rows and must not be taken for a result itself.
  const char* script = "SELECT n FROM run_items WHERE n = 1; UPDATE run_items SET label = 'changed' WHERE n = 2; "
                       "SELECT n, label FROM run_items WHERE n = 2";
  const TDeverirHandle first = Engine::RunSQLAndGetFirstDatasetResult(Context(), FTarget, script, 0, 0);
  const TDeverirHandle last = Engine::RunSQLAndGetLastDatasetResult(Context(), FTarget, script, 0, 0, 0);
  ASSERT_NE(first, 0u) << FShown.Text();
  ASSERT_NE(last, 0u) << FShown.Text();
  EXPECT_EQ(ResultRows(first), QStringList{u"1"_s});
  EXPECT_EQ(ResultRows(last), QStringList{u"2|changed"_s});
  const TDeverirHandle dataset = Engine::ObtainDatasetForResult(Context(), first);
  Engine::FreeDatasetResult(Context(), first);
  EXPECT_EQ(Engine::ObtainNumberOfRows(Context(), dataset), 0) << "the dataset goes with its result";
  EXPECT_EQ(Engine::ObtainDatasetForResult(Context(), first), 0u);
  Engine::FreeDatasetResult(Context(), last);

  // A 0 stands for two outcomes: no statement returned rows, or the run failed. The messages shown
  // tell them apart, unless the last argument is 1, which mutes a failure as well. The call for
  // the first result has no such argument, so its failure is shown.
  EXPECT_EQ(Engine::RunSQLAndGetLastDatasetResult(Context(), FTarget, "UPDATE run_items SET n = n", 0, 0, 0), 0u)
    << "no statement returned rows";
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();
  EXPECT_EQ(Engine::RunSQLAndGetLastDatasetResult(Context(), FTarget, "SELECT * FROM no_such_table", 0, 0, 1), 0u);
  EXPECT_TRUE(FShown.Messages.empty()) << "a muted failure shows nothing";
  EXPECT_EQ(Engine::RunSQLAndGetFirstDatasetResult(Context(), FTarget, "SELECT * FROM no_such_table", 0, 0), 0u);
  EXPECT_EQ(FShown.Messages.size(), 1u);
}

TEST_P(EngineSqlRuns, ASessionKeepsItsOwnTemporaryTablesAndTransactionUntilItIsReleased)
{
  // The session has a database connection of its own, apart from the shared one that Run uses.
  // Temporary tables belong to a connection, so session_notes is there for inSession and missing
  // for Run.
  const TDeverirHandle session = Engine::AcquireConnectedSession(Context(), FTarget);
  ASSERT_NE(session, 0u) << FShown.Text();
  const auto inSession = [&](const char* sql) {
    char* error = nullptr;
    const bool done = Engine::RunSQLWithSession(Context(), session, sql, 0, 0, 0, &error) != 0;
    Engine::FreeString(error);
    return done;
  };
  ASSERT_TRUE(inSession(GetParam().TemporaryTable));
  EXPECT_TRUE(inSession("INSERT INTO session_notes VALUES (1)"));
  QString error;
  EXPECT_FALSE(Run("INSERT INTO session_notes VALUES (2)", 0, false, error)) << "another connection's table";

  ASSERT_TRUE(inSession("BEGIN"));
  ASSERT_TRUE(inSession("INSERT INTO run_items VALUES (7, 'not committed')"));
  // The project is not the object this session was acquired for, so the release must have no
  // effect: the temporary table and the open transaction both stay.
  Engine::ReleaseConnectedSession(Context(), FConnections.Project(), session, 1);
  EXPECT_TRUE(inSession("INSERT INTO session_notes VALUES (3)")) << "released for another object: kept";
  Engine::ReleaseConnectedSession(Context(), FTarget, session, 1);
  EXPECT_FALSE(inSession("SELECT 1")) << "a released session is gone";
  EXPECT_EQ(Direct(u"SELECT count(*) FROM run_items"_s), QStringList{u"0"_s}) << "its transaction rolled back";
}

TEST_P(EngineSqlRuns, ATransactionOpenedAsTextHoldsItsRowsUntilItsCommit)
{
  const TDeverirHandle session = Engine::AcquireConnectedSession(Context(), FTarget);
  ASSERT_NE(session, 0u) << FShown.Text();
  const auto inSession = [&](const char* sql) {
    char* error = nullptr;
    const bool done = Engine::RunSQLWithSession(Context(), session, sql, 0, 0, 0, &error) != 0;
    EXPECT_TRUE(done) << sql << ": " << (error ? error : "");
    Engine::FreeString(error);
  };
  inSession("BEGIN");
  inSession("INSERT INTO run_items VALUES (8, 'pending')");
  // The direct connection is another session, so it must not see the row yet. A 1 here would mean
  // that BEGIN did not hold and the insert was committed at once.
  EXPECT_EQ(Direct(u"SELECT count(*) FROM run_items"_s), QStringList{u"0"_s}) << "seen before its commit";
  inSession("COMMIT");
  EXPECT_EQ(Direct(u"SELECT count(*) FROM run_items"_s), QStringList{u"1"_s});
  // After COMMIT the session has to be back to committing by itself: this row is seen without
  // another COMMIT, which brings the count to 2.
  inSession("INSERT INTO run_items VALUES (9, 'on its own')");
  EXPECT_EQ(Direct(u"SELECT count(*) FROM run_items"_s), QStringList{u"2"_s}) << "each statement commits again";
  Engine::ReleaseConnectedSession(Context(), FTarget, session, 1);
}

TEST_P(EngineSqlRuns, ARunIsAnOperationOnItsObjectThatACancelStops)
{
  std::atomic<int> begun = 0;
  std::atomic<int> ended = 0;
  struct TCounts {
    std::atomic<int>* Begun;
    std::atomic<int>* Ended;
    TDeverirHandle Server;
  } counts{&begun, &ended, FTarget};
  // The callback is passed as a plain function, so it cannot capture; the counters reach it
  // through the target pointer. They are atomic because the run goes on another thread. counts has
  // to live until the center is freed at the end.
  const TDeverirHandle center = Engine::NotificationCenterCreate(
    Context(), [](void*, void* target, const char*, const char* name, TDeverirHandle subject, void*, void*) {
      auto* seen = static_cast<TCounts*>(target);
      if (subject == seen->Server)
        ++*(std::string_view(name) == "CSOperationBegin" ? seen->Begun : seen->Ended);
    });
  for (const char* name : {"CSOperationBegin", "CSOperationEnd"})
    Engine::NotificationAddObserver(center, {&counts, &counts, "On", name, FTarget, nullptr});

  const QByteArray script = QByteArray(GetParam().Endless) + "; INSERT INTO run_items VALUES (1, 'after')";
  // RunSQL returns when the script is done or stopped, so it needs its own thread while this one
  // looks for the operation and cancels it.
  std::future<bool> run = std::async(std::launch::async, [&] {
    char* error = nullptr;
    const bool done = Engine::RunSQL(Context(), FTarget, script.constData(), 0, 0, 0, &error) != 0;
    Engine::FreeString(error);
    return done;
  });
  int32_t operation = 0;
  ASSERT_TRUE(PollUntil([&] { return (operation = Engine::QueryNamedOperationID(Context(), "RunSQL", FTarget)) > 0; }));
  EXPECT_EQ(Engine::QueryNamedOperationID(Context(), "Import", FTarget), 0);
  // A cancel that reaches the server before the statement has started is lost: ask again.
  ASSERT_TRUE(PollUntil([&] {
    Engine::CancelOperation(Context(), operation);
    // The wait of 50 ms also paces the repeated cancels. Once the run has returned the poll ends,
    // and get gives its result without waiting.
    return run.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready;
  }));
  EXPECT_FALSE(run.get());
  EXPECT_EQ(Direct(u"SELECT count(*) FROM run_items"_s), QStringList{u"0"_s}) << "the later statement did not run";
  EXPECT_EQ(Engine::QueryNamedOperationID(Context(), "RunSQL", FTarget), 0);
  // Several cancels may have been sent, but begin and end must still come once each, or an
  // observer that pairs them would lose count.
  EXPECT_EQ(begun.load(), 1);
  EXPECT_EQ(ended.load(), 1);
  Engine::NotificationCenterFree(center);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EngineSqlRuns, testing::ValuesIn(RunKindCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Only a run that asks for it writes its statements, and its failure, to the logs.
TEST(EngineSqlRunsLogging, StatementsAreLoggedOnlyWhenTheRunAsks)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SavedConnections connections;
  TShownErrors shown;
  const TDeverirHandle writer =
    Engine::BeginAccess(Engine::ContextOptions(connections.Context()), Engine::TAccessKind::ReadWrite);
  Engine::WriteValues(writer, {{1, folder.filePath(u"logs"_s)}, {47, true}, {52, true}});
  Engine::EndAccess(writer);
  // An empty file is an empty SQLite database.
  QFile database(folder.filePath(u"logged.sqlite"_s));
  ASSERT_TRUE(database.open(QIODevice::WriteOnly));
  database.close();
  const TDeverirHandle server = connections.Add(TServerKind::Sqlite, u"Logged"_s, {.Database = database.fileName()});
  // The number goes into the table names, so the logs tell the two runs apart: run 0 makes
  // logged_0 and fails on gone_0, run 1 does the same with 1. The options are the same for both,
  // so a difference comes from the log argument.
  for (const uint8_t log : {uint8_t(0), uint8_t(1)}) {
    const QByteArray sql =
      "CREATE TABLE logged_" + QByteArray::number(log) + " (n INTEGER); SELECT * FROM gone_" + QByteArray::number(log);
    char* error = nullptr;
    EXPECT_FALSE(Engine::RunSQL(connections.Context(), server, sql.constData(), 0, log, 0, &error));
    EXPECT_TRUE(QByteArray(error ? error : "").contains("gone_")) << error;
    Engine::FreeString(error);
  }
  SCOPED_TRACE(Engine::EngineLogFiles(connections.Context()).join(u", "_s).toStdString());
  // A file that cannot be opened reads as empty, and an empty text passes the EXPECT_FALSE checks.
  // The EXPECT_TRUE on the same file comes first and shows that it was written.
  const auto read = [&](const char* name) {
    QFile file(folder.filePath(u"logs/"_s + QString::fromUtf8(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  EXPECT_TRUE(read("history.log").contains("[Logged] CREATE TABLE logged_1 (n INTEGER)\n"));
  EXPECT_FALSE(read("history.log").contains("logged_0"));
  EXPECT_TRUE(read("diagnostic.log").contains("gone_1"));
  EXPECT_FALSE(read("diagnostic.log").contains("gone_0"));
}

TEST(EngineSqlRunsRefusals, AnObjectWithoutAConnectionAndAForeignSessionAreRefused)
{
  SavedConnections connections;
  TShownErrors shown;
  char* error = nullptr;
  // The project belongs to no connection, so there is nothing to run the text on. The error is
  // both returned and shown, since the argument before the error pointer is 1.
  EXPECT_FALSE(Engine::RunSQL(connections.Context(), connections.Project(), "SELECT 1", 0, 0, 1, &error));
  EXPECT_STREQ(error, "The object does not belong to a connection.");
  Engine::FreeString(error);
  EXPECT_EQ(shown.Messages.size(), 1u);
  EXPECT_EQ(Engine::AcquireConnectedSession(connections.Context(), connections.Project()), 0u);
  // The project's handle exists but is no session, so the call must be refused. The null pointer
  // says that no error text is wanted.
  EXPECT_FALSE(Engine::RunSQLWithSession(connections.Context(), connections.Project(), "SELECT 1", 0, 0, 0, nullptr));
}

} // namespace
