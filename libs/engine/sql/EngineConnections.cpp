#include "sql/EngineConnections.h"
#include "sql/EngineSqlCipher.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QCoreApplication>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace Engine {

void* LoadedSymbol(const char* library, const char* symbol)
{
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!handle)
    return nullptr;
  void* found = dlsym(handle, symbol);
  // The driver keeps the library loaded for as long as the connection is open.
  dlclose(handle);
  return found;
}

// The pointer a driver handle carries ("sqlite3*", "pg_conn*"); nil for another type.
void* DriverPointer(const QVariant& handle, const char* typeName)
{
  if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0)
    return nullptr;
  return *static_cast<void* const*>(handle.constData());
}

namespace {

std::atomic<uint64_t> NextConnectionId{1};

} // namespace

QString ConnectionDriverName(TConnectionKind kind)
{
  switch (kind) {
  case TConnectionKind::Sqlite:
    return u"QSQLITE"_s;
  case TConnectionKind::PostgreSql:
    return u"QPSQL"_s;
  case TConnectionKind::MySql:
    return u"QMYSQL"_s;
  case TConnectionKind::Odbc:
    return u"QODBC"_s;
  }
  return {};
}

QString QuoteIdentifier(const QString& name, TConnectionKind kind)
{
  const QChar quote = kind == TConnectionKind::MySql ? u'`' : u'"';
  QString quoted = name;
  quoted.replace(quote, QString(2, quote));
  return quote + quoted + quote;
}

QString ConnectionLogName(const TConnectionSettings& settings)
{
  if (settings.Kind == TConnectionKind::Sqlite)
    return settings.DatabasePath;
  if (settings.Kind == TConnectionKind::Odbc && !settings.OdbcDataSource.isEmpty())
    return u"odbc:"_s + settings.OdbcDataSource;
  return QStringLiteral("%1@%2:%3/%4").arg(settings.User, settings.Host, QString::number(settings.Port), settings.Database);
}

TConnectionSettings SqliteConnection(const QString& path)
{
  TConnectionSettings settings;
  settings.DatabasePath = path;
  return settings;
}

QString CreateSqliteFile(const TConnectionSettings& settings)
{
  const QString path = settings.DatabasePath;
  if (path.trimmed().isEmpty())
    return u"A new database needs the name of its file."_s;
  if (QFileInfo::exists(path))
    return u"The file %1 exists already: a new database is made only where no file is."_s.arg(
      QDir::toNativeSeparators(path));
  if (settings.Encrypted) {
    QStringList options;
    QString error;
    if (!CipherConnectOptions(settings.CipherName, settings.CipherLegacyPageSize, options, error))
      return error;
    return CreateCipherSqliteFile(path, settings.Password, options);
  }
  const QString name = u"deverir-engine-create-%1"_s.arg(NextConnectionId.fetch_add(1));
  QString error;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(ConnectionDriverName(TConnectionKind::Sqlite), name);
    database.setDatabaseName(path);
    // Writing the header makes the file: until then SQLite makes none.
    if (!database.open())
      error = DatabaseMessage(database.lastError());
    else if (QSqlQuery write(database); !write.exec(u"PRAGMA user_version = 0"_s))
      error = DatabaseMessage(write.lastError());
    database.close();
  }
  QSqlDatabase::removeDatabase(name);
  return error.isEmpty() ? QString()
                         : u"The database %1 cannot be made: %2"_s.arg(QDir::toNativeSeparators(path), error);
}

QString OdbcConnectionString(const TConnectionSettings& settings)
{
  QStringList parts;
  // Drivers read a plain value as it stands but not all of them take braces off (the SQLite
  // driver keeps them in its file name), so only a value that could end or change the string
  // goes in braces.
  const auto add = [&parts](QLatin1StringView key, const QString& value) {
    if (value.isEmpty())
      return;
    static const QRegularExpression special(u"[;{}]|^\\s|\\s$"_s);
    parts.append(key + u'=' +
                 (value.contains(special) ? u'{' + QString(value).replace(u"}"_s, u"}}"_s) + u'}' : value));
  };
  if (settings.OdbcDataSource.isEmpty()) {
    add("DRIVER"_L1, settings.OdbcDriver);
    add("SERVER"_L1, settings.Host);
    add("PORT"_L1, settings.Port > 0 ? QString::number(settings.Port) : QString());
  } else {
    add("DSN"_L1, settings.OdbcDataSource);
  }
  add("DATABASE"_L1, settings.Database);
  add("UID"_L1, settings.User);
  add("PWD"_L1, settings.Password);
  return parts.join(u';');
}

namespace {

// One member's value: braced (a doubled closing brace stands for one) or up to the next ';'.
bool ReadOdbcValue(const QString& text, qsizetype& at, QString& value)
{
  value.clear();
  if (at < text.size() && text.at(at) == u'{') {
    for (++at; at < text.size(); ++at) {
      if (text.at(at) != u'}') {
        value += text.at(at);
        continue;
      }
      if (at + 1 < text.size() && text.at(at + 1) == u'}') {
        value += u'}';
        ++at;
        continue;
      }
      ++at;
      return at >= text.size() || text.at(at) == u';';
    }
    return false;
  }
  const qsizetype end = text.indexOf(u';', at);
  value = text.mid(at, end < 0 ? -1 : end - at).trimmed();
  at = end < 0 ? text.size() : end;
  return true;
}

bool SetOdbcMember(const QString& key, const QString& value, TConnectionSettings& settings, QString& error)
{
  if (key == u"DSN"_s)
    settings.OdbcDataSource = value;
  else if (key == u"DRIVER"_s)
    settings.OdbcDriver = value;
  else if (key == u"SERVER"_s)
    settings.Host = value;
  else if (key == u"DATABASE"_s)
    settings.Database = value;
  else if (key == u"UID"_s)
    settings.User = value;
  else if (key == u"PWD"_s)
    settings.Password = value;
  else if (key == u"PORT"_s) {
    bool number = false;
    settings.Port = value.toInt(&number);
    if (!number || settings.Port < 1 || settings.Port > 65535) {
      error = u"The port %1 of the ODBC connection string is not a number from 1 to 65535."_s.arg(value);
      return false;
    }
  } else {
    error = u"The ODBC connection string carries the keyword %1; only DSN, DRIVER, SERVER, PORT, DATABASE, UID and "
            "PWD are taken."_s.arg(key);
    return false;
  }
  return true;
}

} // namespace

bool ParseOdbcSource(const QString& text, TConnectionSettings& settings, QString& error, bool* namesPassword)
{
  settings = {};
  settings.Kind = TConnectionKind::Odbc;
  QStringList seen;
  qsizetype at = 0;
  while (at < text.size()) {
    if (text.at(at) == u';' || text.at(at).isSpace()) {
      ++at;
      continue;
    }
    const qsizetype equals = text.indexOf(u'=', at);
    if (equals < 0) {
      error = u"The ODBC connection string is not written as KEYWORD=value pairs."_s;
      return false;
    }
    const QString key = text.mid(at, equals - at).trimmed().toUpper();
    at = equals + 1;
    while (at < text.size() && text.at(at).isSpace())
      ++at;
    QString value;
    if (!ReadOdbcValue(text, at, value)) {
      error = u"The value of %1 in the ODBC connection string has no closing brace."_s.arg(key);
      return false;
    }
    if (seen.contains(key)) {
      error = u"The ODBC connection string names %1 twice."_s.arg(key);
      return false;
    }
    seen.append(key);
    if (!SetOdbcMember(key, value, settings, error))
      return false;
  }
  if (namesPassword)
    *namesPassword = seen.contains(u"PWD"_s);
  if (settings.OdbcDataSource.isEmpty() && settings.OdbcDriver.isEmpty()) {
    error = u"The ODBC connection string names neither a data source (DSN) nor a driver (DRIVER)."_s;
    return false;
  }
  return true;
}

// The whole connection string is ours, user and password included: Qt would append those
// unbraced. Qt takes a name that holds "DRIVER=" or "SERVER=" as a connection string and puts
// "DSN=" in front of any other, so a data source's string goes without its own "DSN=" then.
QString QtOdbcDatabaseName(const TConnectionSettings& settings)
{
  const QString text = OdbcConnectionString(settings);
  if (settings.OdbcDataSource.isEmpty() || text.contains(u"DRIVER="_s, Qt::CaseInsensitive) ||
      text.contains(u"SERVER="_s, Qt::CaseInsensitive))
    return text;
  return text.mid(QStringView(u"DSN=").size());
}

QString OdbcInfoText(QSqlDatabase& database, unsigned short infoType)
{
  using TGetInfo = short (*)(void*, unsigned short, void*, short, short*);
  const auto getInfo = reinterpret_cast<TGetInfo>(LoadedSymbol("libodbc.so.2", "SQLGetInfo"));
  const QVariant handle = database.isOpen() ? database.driver()->handle() : QVariant();
  void* connection = handle.isValid() ? *static_cast<void* const*>(handle.constData()) : nullptr;
  if (!getInfo || !connection)
    return {};
  char text[256] = {};
  short length = 0;
  constexpr short Success = 0, SuccessWithInfo = 1;
  const short result = getInfo(connection, infoType, text, sizeof text, &length);
  return result == Success || result == SuccessWithInfo ? QString::fromUtf8(text).trimmed() : QString();
}

std::optional<TConnectionKind> OdbcDialect(const QString& databaseName)
{
  if (databaseName.startsWith(u"SQLite"_s, Qt::CaseInsensitive))
    return TConnectionKind::Sqlite;
  if (databaseName.startsWith(u"PostgreSQL"_s, Qt::CaseInsensitive))
    return TConnectionKind::PostgreSql;
  if (databaseName.startsWith(u"MySQL"_s, Qt::CaseInsensitive) ||
      databaseName.startsWith(u"MariaDB"_s, Qt::CaseInsensitive))
    return TConnectionKind::MySql;
  return std::nullopt;
}

QString CancelledText() { return u"The query was cancelled."_s; }

QString DatabaseMessage(const QSqlError& error)
{
  QString text = error.databaseText().trimmed();
  if (text.isEmpty())
    text = error.driverText().trimmed();
  return text.isEmpty() ? u"The database reported an unknown error."_s : text;
}

// The shared state of a job: its result, and a link to its executor that the executor cuts
// when it is destroyed, so that a late cancel reaches nothing.
struct TExecutorJob::TState {
  mutable std::mutex Lock;
  mutable std::condition_variable Done;
  bool Finished = false;
  bool Cancelled = false;
  // A MySQL/MariaDB kill was sent while the job ran: a statement it ends may end without an error.
  bool Killed = false;
  QString Error;

  std::mutex OwnerLock;
  TConnectionExecutor* Owner = nullptr;

  void Finish(const QString& error)
  {
    std::lock_guard guard(Lock);
    Finished = true;
    Error = error;
    Done.notify_all();
  }
};

// What stops a running statement.
// - SQLite: a progress handler, installed on the executor thread at open, that the statement
//   calls every few thousand steps and that ends it once its job is cancelled. A flag, unlike
//   sqlite3_interrupt, cannot be lost when the cancel comes before the statement starts.
// - PostgreSQL: PQcancel with a cancel object made on the executor thread at open; it asks the
//   server to end the statement it runs now.
// - MySQL/MariaDB: KILL QUERY with the connection's thread number, read at open, sent through a
//   side connection of its own (the statement's connection is busy until the statement ends).
struct TConnectionExecutor::TNative {
  using TSqliteProgressHandler = void (*)(void*, int, int (*)(void*), void*);
  TSqliteProgressHandler SqliteProgressHandler = nullptr;
  void* Sqlite = nullptr;
  using TPqCancel = int (*)(void*, char*, int);
  using TPqFreeCancel = void (*)(void*);
  TPqCancel PqCancel = nullptr;
  TPqFreeCancel PqFreeCancel = nullptr;
  void* PgCancel = nullptr;
  TConnectionSettings MySqlSettings;
  qulonglong MySqlThread = 0;

  bool CanInterrupt() const
  {
    return (SqliteProgressHandler && Sqlite) || (PqCancel && PgCancel) || MySqlThread != 0;
  }

  // Called with the executor's lock held, from any thread. A kill that needs a connection of its
  // own is answered for the caller to send once the lock is released.
  std::optional<TMySqlKill> Interrupt() const
  {
    if (PqCancel && PgCancel) {
      char error[256] = {};
      PqCancel(PgCancel, error, sizeof error);
    }
    if (MySqlThread != 0)
      return TMySqlKill{MySqlSettings, MySqlThread};
    return std::nullopt;
  }

  // Called on the executor thread before the connection closes.
  void Detach()
  {
    if (SqliteProgressHandler && Sqlite)
      SqliteProgressHandler(Sqlite, 0, nullptr, nullptr);
    if (PqFreeCancel && PgCancel)
      PqFreeCancel(PgCancel);
    Sqlite = nullptr;
    PgCancel = nullptr;
  }
};

namespace {

// The number of virtual-machine steps between two looks at the cancel flag: small enough to
// stop within a fraction of a millisecond, large enough to cost nothing measurable.
constexpr int SqliteProgressSteps = 4000;

int SqliteProgress(void* cancelFlag)
{
  return static_cast<std::atomic<bool>*>(cancelFlag)->load(std::memory_order_relaxed) ? 1 : 0;
}

// SQLite reads a double-quoted name that matches no column as a string literal, so that a
// misspelt field would group by one constant text instead of failing; this turns that off for
// statements and schema changes of the connection, through the config function of the library that
// opened it.
using TSqliteDbConfig = int (*)(void*, int, ...);
void RefuseStringIdentifiers(TSqliteDbConfig config, void* sqlite)
{
  constexpr int DqsDml = 1013; // SQLITE_DBCONFIG_DQS_DML
  constexpr int DqsDdl = 1014; // SQLITE_DBCONFIG_DQS_DDL
  if (!config || !sqlite)
    return;
  config(sqlite, DqsDml, 0, static_cast<int*>(nullptr));
  config(sqlite, DqsDdl, 0, static_cast<int*>(nullptr));
}

// The cipher driver's options for an SQLite connection through the cipher library; empty on
// success, else why it cannot open. A plain file that attaches encrypted ones opens in the
// library's own format.
QString CipherDriverOptions(const TConnectionSettings& settings, QStringList& options)
{
  QString error;
  if (RegisterCipherSqliteDriver(error))
    CipherConnectOptions(settings.Encrypted ? settings.CipherName : QString(),
                         settings.Encrypted ? settings.CipherLegacyPageSize : 0, options, error);
  return error;
}

// Opens a side connection to the server and asks it to end the statement that the connection
// with the thread number runs; the statement then fails with the server's own words. A kill that
// cannot reach the server is lost, as a cancel that comes too early is.
void SendMySqlKill(const TMySqlKill& kill)
{
  const QString name = u"deverir-engine-kill-%1"_s.arg(NextConnectionId.fetch_add(1));
  {
    QSqlDatabase side = QSqlDatabase::addDatabase(ConnectionDriverName(TConnectionKind::MySql), name);
    side.setHostName(kill.Settings.Host);
    if (kill.Settings.Port > 0)
      side.setPort(kill.Settings.Port);
    side.setUserName(kill.Settings.User);
    side.setPassword(kill.Settings.Password);
    side.setConnectOptions(u"MYSQL_OPT_CONNECT_TIMEOUT=10"_s);
    if (side.open()) {
      // The thread number is the server's own integer, never a text from outside.
      QSqlQuery(side).exec(u"KILL QUERY %1"_s.arg(kill.Thread));
      side.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
}

} // namespace

bool TExecutorJob::Wait(int timeoutMs) const
{
  if (!FState)
    return true;
  std::unique_lock guard(FState->Lock);
  if (timeoutMs < 0) {
    FState->Done.wait(guard, [&] { return FState->Finished; });
    return true;
  }
  return FState->Done.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return FState->Finished; });
}

bool TExecutorJob::Finished() const
{
  if (!FState)
    return true;
  std::lock_guard guard(FState->Lock);
  return FState->Finished;
}

QString TExecutorJob::Error() const
{
  if (!FState)
    return {};
  std::lock_guard guard(FState->Lock);
  return FState->Error;
}

void TExecutorJob::Cancel()
{
  if (!FState)
    return;
  std::lock_guard guard(FState->OwnerLock);
  if (FState->Owner)
    FState->Owner->Cancel(FState);
}

namespace {

// The executors of the process, for StopAll. Never destroyed: executors held by static objects
// unregister during the process's end.
struct TExecutorRegistry {
  std::mutex Lock;
  std::set<TConnectionExecutor*> Live;
  bool Stopped = false;
};

TExecutorRegistry& Executors()
{
  static auto* registry = new TExecutorRegistry;
  return *registry;
}

// What the process waits for the executors at its end, as for its other workers.
constexpr std::chrono::seconds ExitStopBound{5};

void StopExecutorsAtExit() { TConnectionExecutor::StopAll(ExitStopBound); }

} // namespace

TConnectionExecutor::TConnectionExecutor()
    : FConnectionName(u"deverir-engine-%1"_s.arg(NextConnectionId.fetch_add(1)))
{
  // Once, while an application object lives: the executors stop as it goes, before Qt SQL does.
  static const bool stopAtExit = [] {
    qAddPostRoutine(StopExecutorsAtExit);
    return true;
  }();
  static_cast<void>(stopAtExit);
  TExecutorRegistry& registry = Executors();
  std::lock_guard guard(registry.Lock);
  if (registry.Stopped) {
    FStopping = true;
    FThreadState = TThreadState::Ended;
    return;
  }
  registry.Live.insert(this);
  FThread = std::thread([this] { ThreadMain(); });
}

TConnectionExecutor::~TConnectionExecutor()
{
  TExecutorRegistry& registry = Executors();
  {
    std::lock_guard guard(registry.Lock);
    registry.Live.erase(this);
  }
  StopUntil(std::chrono::steady_clock::time_point::max());
}

bool TConnectionExecutor::StopUntil(std::chrono::steady_clock::time_point deadline)
{
  std::deque<TQueued> dropped;
  bool joinable = false;
  {
    std::unique_lock guard(FLock);
    FStopping = true;
    dropped.swap(FQueue);
    FWake.notify_all();
    // Where nothing can interrupt, the statement ends on its own.
    while (FRunning && std::chrono::steady_clock::now() < deadline) {
      if (const std::optional<TMySqlKill> kill = InterruptRunningLocked()) {
        guard.unlock();
        SendMySqlKill(*kill);
        guard.lock();
      }
      const auto step = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
      FIdle.wait_until(guard, std::min(step, deadline), [this] { return FRunning == nullptr; });
    }
    // With nothing running the thread leaves its loop; closing the connection is short and is
    // waited for whole. Without a deadline (the destructor) a thread left to its statement is
    // waited for too: it still uses this executor.
    const auto closingOrEnded = [this] {
      return FThreadState == TThreadState::Closing || FThreadState == TThreadState::Ended;
    };
    const auto ended = [this] { return FThreadState == TThreadState::Ended; };
    if (deadline == std::chrono::steady_clock::time_point::max()) {
      FIdle.wait(guard, ended);
    } else {
      FIdle.wait_until(guard, deadline, closingOrEnded);
      if (FThreadState == TThreadState::Serving)
        FThreadState = TThreadState::Abandoned;
      else
        FIdle.wait(guard, ended);
    }
    joinable = FThreadState == TThreadState::Ended;
  }
  for (TQueued& queued : dropped) {
    {
      std::lock_guard owner(queued.State->OwnerLock);
      queued.State->Owner = nullptr;
    }
    queued.State->Finish(CancelledText());
  }
  if (joinable && FThread.joinable())
    FThread.join();
  return joinable;
}

bool TConnectionExecutor::StopAll(std::chrono::milliseconds bound)
{
  const auto deadline = std::chrono::steady_clock::now() + bound;
  TExecutorRegistry& registry = Executors();
  // Held throughout: an executor destroyed meanwhile waits in its destructor until this is done.
  std::lock_guard guard(registry.Lock);
  registry.Stopped = true;
  bool allEnded = true;
  for (TConnectionExecutor* executor : registry.Live)
    allEnded = executor->StopUntil(deadline) && allEnded;
  return allEnded;
}

QString TConnectionExecutor::Open(const TConnectionSettings& settings)
{
  return Run([this, settings](QSqlDatabase& database) { return OpenHere(database, settings); });
}

void TConnectionExecutor::Close()
{
  Run([this](QSqlDatabase& database) {
    CloseHere(database);
    return QString();
  });
}

bool TConnectionExecutor::IsOpen() const
{
  std::lock_guard guard(FLock);
  return FOpen;
}

TConnectionKind TConnectionExecutor::Kind() const
{
  std::lock_guard guard(FLock);
  return FKind;
}

bool TConnectionExecutor::CanInterrupt() const
{
  std::lock_guard guard(FLock);
  return FNative && FNative->CanInterrupt();
}

bool TConnectionExecutor::IsExecutorThread() const { return std::this_thread::get_id() == FThread.get_id(); }

TExecutorJob TConnectionExecutor::Post(TWork work)
{
  TExecutorJob job;
  job.FState = std::make_shared<TExecutorJob::TState>();
  job.FState->Owner = this;
  std::lock_guard guard(FLock);
  if (FStopping) {
    job.FState->Owner = nullptr;
    job.FState->Finish(CancelledText());
    return job;
  }
  FQueue.push_back({std::move(work), job.FState});
  FWake.notify_one();
  return job;
}

QString TConnectionExecutor::Run(TWork work)
{
  TExecutorJob job = Post(std::move(work));
  job.Wait();
  return job.Error();
}

std::optional<TMySqlKill> TConnectionExecutor::InterruptRunningLocked()
{
  FCancelRunning = true;
  return FNative ? FNative->Interrupt() : std::nullopt;
}

void TConnectionExecutor::Cancel(const std::shared_ptr<TExecutorJob::TState>& state)
{
  std::optional<TMySqlKill> kill;
  {
    std::lock_guard guard(FLock);
    for (auto it = FQueue.begin(); it != FQueue.end(); ++it) {
      if (it->State == state) {
        FQueue.erase(it);
        // The owner lock is held by the caller; the link is cut when the job is finished.
        state->Owner = nullptr;
        state->Finish(CancelledText());
        return;
      }
    }
    if (FRunning != state.get())
      return;
    kill = InterruptRunningLocked();
    std::lock_guard jobGuard(state->Lock);
    state->Cancelled = true;
    state->Killed = state->Killed || kill.has_value();
  }
  // Opening the side connection takes a round trip: the executor's lock is not held meanwhile.
  if (kill)
    SendMySqlKill(*kill);
}

namespace {
std::atomic<int64_t> WorkRunCount{0};
} // namespace

int64_t TConnectionExecutor::WorkRun() { return WorkRunCount; }

void TConnectionExecutor::ThreadMain()
{
  // The connection is made, used and removed on this thread only.
  QSqlDatabase database;
  for (;;) {
    TQueued queued;
    {
      std::unique_lock guard(FLock);
      FWake.wait(guard, [this] { return FStopping || !FQueue.empty(); });
      if (FQueue.empty())
        break;
      queued = std::move(FQueue.front());
      FQueue.pop_front();
      FRunning = queued.State.get();
      FCancelRunning = false;
    }
    QString error;
    ++WorkRunCount;
    try {
      error = queued.Work(database);
    } catch (...) {
      error = u"The query failed unexpectedly."_s;
    }
    {
      std::lock_guard guard(FLock);
      FRunning = nullptr;
      FIdle.notify_all();
    }
    {
      // An interrupted statement fails with the driver's own words; the caller asked for it. A
      // statement that MySQL/MariaDB killed can also come back as an empty result without error.
      std::lock_guard jobGuard(queued.State->Lock);
      if (queued.State->Cancelled && (!error.isEmpty() || queued.State->Killed))
        error = CancelledText();
    }
    {
      std::lock_guard owner(queued.State->OwnerLock);
      queued.State->Owner = nullptr;
    }
    queued.State->Finish(error);
  }
  bool abandoned = false;
  {
    std::lock_guard guard(FLock);
    abandoned = FThreadState == TThreadState::Abandoned;
    if (!abandoned)
      FThreadState = TThreadState::Closing;
  }
  if (abandoned) {
    // The process is ending and Qt SQL may be gone already: the connection is not closed but
    // left to the process's end.
    static_cast<void>(new QSqlDatabase(std::move(database)));
  } else {
    CloseHere(database);
  }
  std::lock_guard guard(FLock);
  FThreadState = TThreadState::Ended;
  FIdle.notify_all();
}

void SetServerAddress(QSqlDatabase& database, const TConnectionSettings& settings)
{
  database.setHostName(settings.Host);
  if (settings.Port > 0)
    database.setPort(settings.Port);
  database.setDatabaseName(settings.Database);
  database.setUserName(settings.User);
  database.setPassword(settings.Password);
}

QString TConnectionExecutor::OpenHere(QSqlDatabase& database, const TConnectionSettings& settings)
{
  CloseHere(database);
  const bool cipher = settings.Kind == TConnectionKind::Sqlite && (settings.Encrypted || settings.AttachesEncrypted);
  QStringList cipherOptions;
  if (const QString cipherError = cipher ? CipherDriverOptions(settings, cipherOptions) : QString();
      !cipherError.isEmpty())
    return cipherError;
  const QString driver = cipher ? QString::fromUtf16(CipherSqliteDriverName) : ConnectionDriverName(settings.Kind);
  if (!QSqlDatabase::isDriverAvailable(driver))
    return u"The database driver %1 is not available."_s.arg(driver);
  // SQLite makes an empty database where the file is missing; a workspace that names a file that
  // is not there must say so instead, and never leave a stray file behind.
  if (settings.Kind == TConnectionKind::Sqlite && settings.DatabasePath != u":memory:"_s &&
      !QFileInfo(settings.DatabasePath).isFile())
    return u"The database file %1 does not exist."_s.arg(QDir::toNativeSeparators(settings.DatabasePath));
  database = QSqlDatabase::addDatabase(driver, FConnectionName);
  if (settings.Kind == TConnectionKind::Sqlite) {
    database.setDatabaseName(settings.DatabasePath);
    if (settings.ReadOnly)
      cipherOptions << u"QSQLITE_OPEN_READONLY"_s;
    database.setConnectOptions(cipherOptions.join(u';'));
    // A plain file attaching encrypted ones opens without a key.
    if (settings.Encrypted)
      database.setPassword(settings.Password);
  } else if (settings.Kind == TConnectionKind::Odbc) {
    database.setDatabaseName(QtOdbcDatabaseName(settings));
  } else {
    SetServerAddress(database, settings);
    database.setConnectOptions(settings.DriverOptions.join(u';'));
  }
  if (!database.open()) {
    const QString error = DatabaseMessage(database.lastError());
    CloseHere(database);
    return error;
  }
  TConnectionKind kind = settings.Kind;
  if (kind == TConnectionKind::Odbc) {
    constexpr unsigned short DbmsName = 17; // SQL_DBMS_NAME
    const QString name = OdbcInfoText(database, DbmsName);
    const std::optional<TConnectionKind> dialect = OdbcDialect(name);
    if (!dialect) {
      CloseHere(database);
      return u"The ODBC data source reaches %1, whose SQL the charts do not write (they write SQLite, PostgreSQL, "
             "MySQL and MariaDB)."_s.arg(name.isEmpty() ? u"a database that does not say its name"_s : name);
    }
    kind = *dialect;
  }
  auto native = std::make_unique<TNative>();
  const QVariant handle = database.driver()->handle();
  if (settings.Kind == TConnectionKind::Sqlite && cipher) {
    // The cipher library's connection takes the cipher library's functions only.
    const TCipherSqliteNative own = CipherSqliteNativeOf(database.driver());
    native->SqliteProgressHandler = own.ProgressHandler;
    native->Sqlite = own.Connection;
    RefuseStringIdentifiers(own.DbConfig, native->Sqlite);
    if (native->SqliteProgressHandler && native->Sqlite)
      native->SqliteProgressHandler(native->Sqlite, SqliteProgressSteps, SqliteProgress, &FCancelRunning);
  } else if (settings.Kind == TConnectionKind::Sqlite) {
    native->SqliteProgressHandler =
      reinterpret_cast<TNative::TSqliteProgressHandler>(LoadedSymbol("libsqlite3.so.0", "sqlite3_progress_handler"));
    native->Sqlite = DriverPointer(handle, "sqlite3*");
    RefuseStringIdentifiers(reinterpret_cast<TSqliteDbConfig>(LoadedSymbol("libsqlite3.so.0", "sqlite3_db_config")),
                            native->Sqlite);
    if (native->SqliteProgressHandler && native->Sqlite)
      native->SqliteProgressHandler(native->Sqlite, SqliteProgressSteps, SqliteProgress, &FCancelRunning);
  } else if (settings.Kind == TConnectionKind::PostgreSql) {
    using TPqGetCancel = void* (*)(void*);
    auto getCancel = reinterpret_cast<TPqGetCancel>(LoadedSymbol("libpq.so.5", "PQgetCancel"));
    native->PqCancel = reinterpret_cast<TNative::TPqCancel>(LoadedSymbol("libpq.so.5", "PQcancel"));
    native->PqFreeCancel = reinterpret_cast<TNative::TPqFreeCancel>(LoadedSymbol("libpq.so.5", "PQfreeCancel"));
    // The driver names the handle by the struct behind libpq's typedef.
    void* connection = DriverPointer(handle, "pg_conn*");
    if (!connection)
      connection = DriverPointer(handle, "PGconn*");
    if (getCancel && connection && native->PqFreeCancel)
      native->PgCancel = getCancel(connection);
  } else if (settings.Kind == TConnectionKind::MySql) {
    QSqlQuery thread(database);
    if (thread.exec(u"SELECT CONNECTION_ID()"_s) && thread.next()) {
      native->MySqlSettings = settings;
      native->MySqlThread = thread.value(0).toULongLong();
    }
  }
  std::lock_guard guard(FLock);
  FNative = std::move(native);
  FKind = kind;
  FOpen = true;
  return {};
}

void TConnectionExecutor::CloseHere(QSqlDatabase& database)
{
  std::unique_ptr<TNative> native;
  {
    std::lock_guard guard(FLock);
    native.swap(FNative);
    FOpen = false;
  }
  if (native)
    native->Detach();
  // An ODBC connection left in a transaction by a textual BEGIN is rolled back as a server would
  // roll back a connection that ends: the driver manager does not disconnect in a transaction.
  if (database.isOpen() && database.driverName() == ConnectionDriverName(TConnectionKind::Odbc))
    database.rollback();
  if (database.isValid())
    database.close();
  database = QSqlDatabase();
  if (QSqlDatabase::contains(FConnectionName))
    QSqlDatabase::removeDatabase(FConnectionName);
}

} // namespace Engine
