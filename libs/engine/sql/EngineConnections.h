// A database connection of the engine and the executor thread that owns it.
//
// Qt SQL connections may only be used on the thread that opened them, so each connection lives
// on one executor thread of its own: opening, every query and closing run there, and callers
// post work and wait for its result. Who owns what:
// - TConnectionExecutor owns its thread, and the thread owns the QSqlDatabase, which never
//   leaves it. Work receives it by reference and must not keep it, nor any QSqlQuery on it.
// - The password of the settings is kept in memory only, for as long as the executor lives.
//
// Threads: every member may be called from any thread except from inside work running on the
// same executor (waiting there would wait for itself; Post from inside work is fine). The
// destructor cancels what is queued, interrupts what runs, closes the connection and joins the
// thread.
//
// Exit: Qt's SQL library keeps its list of connections in a global that goes with the process's
// static objects, so no connection may still be closing then. When the application object goes,
// every executor of the process is stopped the way the destructor stops one and its thread
// joined, for a bounded time (StopAll); executors made after that run nothing.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Engine {

// The SQL a connection speaks. Odbc names the way in, not the language: an open ODBC connection
// speaks the language of the database behind it, which its executor's Kind() answers.
enum class TConnectionKind { Sqlite, PostgreSql, MySql, Odbc };

// The Qt SQL driver name of a kind ("QSQLITE", "QPSQL", "QMYSQL", "QODBC").
QString ConnectionDriverName(TConnectionKind kind);

// A name quoted for the kind: "name" or `name`, the quote character doubled inside.
QString QuoteIdentifier(const QString& name, TConnectionKind kind);

struct TConnectionSettings {
  TConnectionKind Kind = TConnectionKind::Sqlite;
  // SQLite: the database file.
  QString DatabasePath;
  // PostgreSQL, MySQL/MariaDB.
  QString Host;
  int Port = 0;
  QString Database;
  QString User;
  QString Password;
  // SQLite: open the file for reading only.
  bool ReadOnly = false;
  // SQLite: the file is encrypted, its key in Password, its format by the cipher library's name
  // for it (empty: the library's own) with the page size of a legacy format (0: the format's own).
  bool Encrypted = false;
  QString CipherName;
  int CipherLegacyPageSize = 0;
  // SQLite: an encrypted database is attached to the file, so that it opens through the cipher
  // library although the file itself may be plain.
  bool AttachesEncrypted = false;
  // ODBC: a data source name unixODBC knows, else the name of a driver it lists, which then
  // reaches Host, Port and Database; Database also narrows a data source name.
  QString OdbcDataSource;
  QString OdbcDriver;
  // MySQL/MariaDB: the driver's connect options ("KEY=value" each) from the connection's
  // advanced settings: timeouts and the socket file.
  QStringList DriverOptions{};

  bool operator==(const TConnectionSettings&) const = default;
};

// How the logs name a connection: the database file, or user@host:port/database; never the
// password.
QString ConnectionLogName(const TConnectionSettings& settings);

// The ODBC connection string of the settings. A value holding a separator or a brace goes in
// braces with its closing braces doubled, so that no value can add a keyword of its own.
QString OdbcConnectionString(const TConnectionSettings& settings);
// An ODBC connection string read member by member: DSN, DRIVER, SERVER, PORT, DATABASE, UID and
// PWD (any case), a value in braces when it holds a separator ("}}" for a brace). Any other
// keyword is refused with its own message, so that nothing but these members reaches the
// driver; false with the reason in error. namesPassword tells whether PWD is there (also empty).
[[nodiscard]] bool ParseOdbcSource(const QString& text, TConnectionSettings& settings, QString& error,
                     bool* namesPassword = nullptr);
// The database name that makes Qt's ODBC driver open exactly that connection string.
QString QtOdbcDatabaseName(const TConnectionSettings& settings);

// What the ODBC driver manager says of an open ODBC connection (SQLGetInfo's text answers, such
// as SQL_DBMS_NAME); empty when it cannot say.
QString OdbcInfoText(QSqlDatabase& database, unsigned short infoType);

// The language of a database an ODBC driver names ("SQLite", "PostgreSQL", "MariaDB"...); nothing
// for a database whose SQL the charts do not write.
std::optional<TConnectionKind> OdbcDialect(const QString& databaseName);

// The settings of an SQLite database file.
TConnectionSettings SqliteConnection(const QString& path);

// Makes the new SQLite database file the settings name, encrypted under their key when they say
// so; empty on success, else why not. An existing file is refused and left as it is.
QString CreateSqliteFile(const TConnectionSettings& settings);

// The text of a job taken off the queue by a cancel before it started.
QString CancelledText();

// Points a PostgreSQL or MySQL/MariaDB connection at its server: host, port (when one is set),
// database, user and password of the settings.
void SetServerAddress(QSqlDatabase& database, const TConnectionSettings& settings);

// What a database said about a failure, once: its own message ("no such column: p.nam"), else
// the driver's, never the two joined.
QString DatabaseMessage(const QSqlError& error);

// A symbol of the client library that the driver plugin already loaded, never a second copy (a
// cancel must reach the library instance that runs the statement); nil when it is not loaded.
void* LoadedSymbol(const char* library, const char* symbol);
// The driver's own connection pointer in its handle when the handle is of that type ("sqlite3*",
// "pg_conn*"); nil otherwise.
void* DriverPointer(const QVariant& handle, const char* typeName);

class TConnectionExecutor;

// What a MySQL/MariaDB cancel sends through a side connection: the server and the thread number
// of the connection whose statement is to end.
struct TMySqlKill {
  TConnectionSettings Settings;
  qulonglong Thread = 0;
};

// One piece of work posted to an executor. Wait blocks until the work has run (or was
// cancelled before it started); the result is the work's error text, empty on success.
class TExecutorJob {
public:
  // Waits up to timeoutMs (negative: without limit); true once the job has finished.
  bool Wait(int timeoutMs = -1) const;
  bool Finished() const;
  // The work's error text; empty when it succeeded or has not finished.
  QString Error() const;
  // Takes the job off the queue when it has not started; stops its statement when it runs and
  // the connection can interrupt (CanInterrupt). On SQLite the job's later statements stop too.
  // On PostgreSQL and MySQL/MariaDB the server is asked to end the statement it runs now: a
  // request that arrives before the statement has started is lost, so a caller that still waits
  // may cancel again.
  void Cancel();

private:
  friend class TConnectionExecutor;
  struct TState;
  std::shared_ptr<TState> FState;
};

class TConnectionExecutor {
public:
  // The work of a job: runs on the executor thread with the open database; returns an error
  // text, empty on success.
  using TWork = std::function<QString(QSqlDatabase& database)>;

  TConnectionExecutor();
  ~TConnectionExecutor();
  TConnectionExecutor(const TConnectionExecutor&) = delete;
  TConnectionExecutor& operator=(const TConnectionExecutor&) = delete;

  // Opens the connection on the executor thread (closing one already open) and waits; empty on
  // success, else the driver's error text.
  QString Open(const TConnectionSettings& settings);
  // Closes the connection on the executor thread and waits; queued work still runs after it and
  // meets a closed database.
  void Close();
  bool IsOpen() const;
  TConnectionKind Kind() const;

  // Queues work for the executor thread. Work posted to an executor without an open connection
  // receives a closed database and should answer its own error.
  TExecutorJob Post(TWork work);
  // Posts and waits for the result without limit.
  QString Run(TWork work);
  // Whether the calling thread is this executor's thread.
  bool IsExecutorThread() const;
  // Whether a running statement can be stopped on this connection (SQLite and PostgreSQL when
  // the driver's client library is reachable, MySQL/MariaDB once the connection's thread number
  // is known); otherwise a cancel only takes queued work off the queue and a running statement
  // runs to its end.
  bool CanInterrupt() const;
  // How many pieces of work the executors of this process have run: a test's proof that an edit
  // ran a query or ran none.
  static int64_t WorkRun();
  // Stops every executor of the process: queued work is cancelled, running statements are
  // interrupted, each connection closes on its own thread and the thread is joined. Waits at most
  // bound in all; true when every thread ended. A thread still inside a statement that nothing
  // could interrupt is left to it and touches Qt SQL no more (its connection stays until the
  // process ends). Executors made afterwards run nothing: their work ends as cancelled. Runs by
  // itself when the application object goes; any thread.
  static bool StopAll(std::chrono::milliseconds bound);

private:
  friend class TExecutorJob;
  struct TQueued {
    TWork Work;
    std::shared_ptr<TExecutorJob::TState> State;
  };
  struct TNative;

  // Where the executor thread is: in its loop, closing its connection, ended; or left to a
  // statement that did not end by the time StopAll gave up.
  enum class TThreadState { Serving, Closing, Ended, Abandoned };

  void ThreadMain();
  // Cancels the queue, interrupts the running job (again every 100 ms: a server's cancel that
  // arrives before its statement starts is lost) and waits until the thread has ended or the
  // deadline passed; true once it ended and was joined.
  bool StopUntil(std::chrono::steady_clock::time_point deadline);
  void Cancel(const std::shared_ptr<TExecutorJob::TState>& state);
  // Marks the running job cancelled and interrupts it; a MySQL/MariaDB kill is answered for the
  // caller to send without the lock.
  std::optional<TMySqlKill> InterruptRunningLocked();
  QString OpenHere(QSqlDatabase& database, const TConnectionSettings& settings);
  void CloseHere(QSqlDatabase& database);

  const QString FConnectionName;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  // Signalled when the running job is over.
  std::condition_variable FIdle;
  std::deque<TQueued> FQueue;
  bool FStopping = false;
  // Guarded by FLock: the job running now, and the native handles a cancel uses.
  const TExecutorJob::TState* FRunning = nullptr;
  // Set by a cancel of the running job; read by the statement's progress checks.
  std::atomic<bool> FCancelRunning{false};
  std::unique_ptr<TNative> FNative;
  TConnectionKind FKind = TConnectionKind::Sqlite;
  bool FOpen = false;
  TThreadState FThreadState = TThreadState::Serving;
  std::thread FThread;
};

} // namespace Engine
