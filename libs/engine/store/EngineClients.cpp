/*
 * Answers whether a database client is available and releases it on request. The public functions
 * mostly just pick a kind: ClientPresent asks Qt for the SQL driver, looks for a shared library,
 * or does both, and ReleaseClient unloads the library where one is held here. Oracle works
 * differently: only the path that the program sets is kept, behind its own mutex, and releasing
 * the client clears that path.
 */
#include "store/EngineClients.h"

#include "store/EngineLibraries.h"

#include <QLoggingCategory>
#include <QSqlDatabase>

#include <mutex>

namespace Engine {

namespace {

// Info messages are off by default in this category, so the release messages show only once
// logging rules enable them.
Q_LOGGING_CATEGORY(lcClients, "deverir.engine.clients", QtWarningMsg)

enum class TClientKind { MySql, PgSql, Sqlite, Mongo, JavaScript, Odbc };

const char* ClientName(TClientKind kind)
{
  // Indexed by the enum's value, so the names must keep the order of TClientKind: Mongo is 3 and
  // gives "MongoDB".
  static constexpr const char* Names[] = {"MySQL", "PostgreSQL", "SQLite", "MongoDB", "JavaScript engine", "ODBC"};
  return Names[static_cast<int>(kind)];
}

struct TOracleClient {
  std::mutex Lock;
  QString Path;
};

TOracleClient& OracleClient()
{
  static TOracleClient client;
  return client;
}

TSharedLibrary& ClientLibrary(TClientKind kind)
{
  // Static, so a presence check and a later release work on the same library object.
  static TSharedLibrary mongo("libmongoc-1.0.so.0");
  static TSharedLibrary duktape("libduktape.so.207");
  static TSharedLibrary odbc("libodbc.so.2");
  switch (kind) {
  case TClientKind::Mongo:
    return mongo;
  case TClientKind::JavaScript:
    return duktape;
  // Callers pass only the three library kinds; a driver-only kind such as Sqlite would get the
  // ODBC library here.
  default:
    return odbc;
  }
}

bool ClientPresent(TClientKind kind)
{
  switch (kind) {
  case TClientKind::MySql:
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL"));
  case TClientKind::PgSql:
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
  case TClientKind::Sqlite:
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
  // These clients are looked for, not loaded: loading brings their own dependencies (SASL and its
  // plug-ins, the Berkeley database) into a start that may never use them. The ODBC manager
  // comes with Qt's driver when an ODBC connection first opens.
  case TClientKind::Odbc:
    // ODBC needs both halves: Qt's driver plugin and the driver manager's library.
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")) && ClientLibrary(kind).IsInstalled();
  case TClientKind::Mongo:
  case TClientKind::JavaScript:
    return ClientLibrary(kind).IsInstalled();
  }
  return false;
}

void ReleaseClient(TClientKind kind)
{
  qCInfo(lcClients, "released the %s client", ClientName(kind));
  // The Qt SQL drivers are plugins that Qt keeps; only the libraries loaded here are released.
  if (kind == TClientKind::Mongo || kind == TClientKind::JavaScript || kind == TClientKind::Odbc)
    ClientLibrary(kind).Unload();
}

void SetOracleClientPath(const QString& path)
{
  TOracleClient& client = OracleClient();
  std::lock_guard guard(client.Lock);
  client.Path = path;
}

} // namespace

uint8_t MysqlClientPresent() { return ClientPresent(TClientKind::MySql); }
void MysqlClientRelease() { ReleaseClient(TClientKind::MySql); }
uint8_t PgsqlClientPresent() { return ClientPresent(TClientKind::PgSql); }
uint8_t SqliteClientPresent() { return ClientPresent(TClientKind::Sqlite); }
void SqliteClientRelease() { ReleaseClient(TClientKind::Sqlite); }
uint8_t MongoClientPresent() { return ClientPresent(TClientKind::Mongo); }
void MongoClientRelease() { ReleaseClient(TClientKind::Mongo); }
uint8_t JavaScriptEnginePresent() { return ClientPresent(TClientKind::JavaScript); }
uint8_t OdbcPresent() { return ClientPresent(TClientKind::Odbc); }
void OdbcRelease() { ReleaseClient(TClientKind::Odbc); }

// A null path becomes an empty string, the same state as after a release.
void OracleClientSetPath(const char* path) { SetOracleClientPath(QString::fromUtf8(path)); }

QString OracleClientPath()
{
  TOracleClient& client = OracleClient();
  std::lock_guard guard(client.Lock);
  return client.Path;
}

void OracleClientRelease()
{
  qCInfo(lcClients, "released the Oracle client");
  SetOracleClientPath(QString());
}

} // namespace Engine
