/*
 * Turns the settings stored with a connection object into what a driver needs, opens executors
 * with them and keeps the open ones in one process-wide table, by connection and database name. A
 * request for an executor first builds the settings, typed or deciphered password included, then
 * reuses the table's entry if it was opened with equal settings, else connects and stores the new
 * one. Session passwords live in the same table under the same mutex, which is released before
 * connecting or attaching starts. Redis connections have no executor here: a successful trial
 * connection leaves an empty entry that marks them open.
 */
#include "sql/EngineServerConnections.h"

#include <QRegularExpression>

#include "store/EngineCallbacks.h"
#include "sql/EngineConnections.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServers.h"
#include "sql/EngineSqlCipher.h"
#include "cc_engine.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The list of attached databases in SQLite settings.
constexpr int32_t SqliteAttachedDatabases = 31;

// Settings are those the executor was opened with; ServerExecutor compares them with the current
// ones to see whether the entry may be reused. Executor is null in the entry that OpenRedisServer
// makes.
struct TOpenDatabase {
  TConnectionSettings Settings;
  std::shared_ptr<TConnectionExecutor> Executor;
};

// Lock guards both maps. It is not recursive, and ServerPassword takes it, so nothing that builds
// connection settings may be called while it is held.
struct TOpenServerConnections {
  std::mutex Lock;
  // By connection, then by database name.
  std::map<TDeverirHandle, std::map<QString, TOpenDatabase>> Open;
  // Passwords typed for connections that do not save theirs.
  std::map<TDeverirHandle, QString> SessionPasswords;
};

// Never destroyed: its executors are stopped when the application object goes, and one left to
// a statement that nothing could interrupt is not waited for at the process's end.
TOpenServerConnections& OpenServerConnections()
{
  // Initialisation of a function's static is thread-safe, so the first callers may come from
  // several threads at once.
  static auto* connections = new TOpenServerConnections;
  return *connections;
}

// Reads a property as type T and falls back to T{} (empty text, 0, false, null handle) when the
// number is negative, the object has no such value or the value is of another type. Callers
// therefore cannot tell an unset property from one set to its default.
template <class T>
T ServerHeldValue(TDeverirHandle object, int32_t property)
{
  if (property < 0)
    return T{};
  const std::optional<TPropertyValue> value = ReadObjectProperty(object, property);
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : T{};
}

// MySQL and MariaDB share one driver kind. A server kind without a case here, such as Redis, gives
// nullopt, which ServerConnectionSettings turns into an error.
std::optional<TConnectionKind> ConnectionKindOf(TServerKind kind)
{
  switch (kind) {
  case TServerKind::Sqlite:
    return TConnectionKind::Sqlite;
  case TServerKind::PostgreSql:
    return TConnectionKind::PostgreSql;
  case TServerKind::MySql:
  case TServerKind::MariaDb:
    return TConnectionKind::MySql;
  case TServerKind::Odbc:
    return TConnectionKind::Odbc;
  default:
    return std::nullopt;
  }
}

// The attached database entries of an SQLite connection's settings.
TObjectList AttachedDatabaseEntries(TDeverirHandle server)
{
  const TDeverirHandle active = ServerHeldValue<THandleRef>(server, ServerProp::ActiveSettings).Handle;
  const std::optional<TPropertyValue> list = ReadObjectProperty(active, SqliteAttachedDatabases);
  return list ? std::get<TObjectList>(*list) : TObjectList();
}

// Attaches the file under the name on every connection of the executor; an encrypted one with its
// key, a plain one with an empty key where the connection runs through the cipher library (which
// would otherwise read it with the main file's key). The path and the key are bound and the name
// quoted, so that none of them can change the statement.
QString AttachFile(TConnectionExecutor& executor, const QString& path, const QString& name, bool encrypted,
                   const QString& key)
{
  // The callback returns an empty text for success and the reason otherwise, and Run's result is
  // passed on as it is.
  return executor.Run([&](QSqlDatabase& database) -> QString {
    const bool cipher = database.driverName() == QString::fromUtf16(CipherSqliteDriverName);
    // Checked before the statement is built, because the KEY clause is added only for the cipher
    // driver and the key would otherwise have nowhere to go.
    if (encrypted && !cipher)
      return u"an encrypted database is attached only to a connection that the cipher library opened: save it among "
             "the connection's attached databases and open the connection again."_s;
    QSqlQuery attach(database);
    // With the cipher driver the statement reads ATTACH DATABASE ? AS <quoted name> KEY ?,
    // otherwise it ends after the name. The placeholders are positional, so the path must be bound
    // before the key.
    attach.prepare(u"ATTACH DATABASE ? AS "_s + QuoteIdentifier(name, TConnectionKind::Sqlite) +
                   (cipher ? u" KEY ?"_s : QString()));
    attach.addBindValue(path);
    // An empty text, never NULL: the plain file is read without a key.
    if (cipher)
      attach.addBindValue(encrypted ? key : u""_s);
    return attach.exec() ? QString() : DatabaseMessage(attach.lastError());
  });
}

// The attached databases of an SQLite connection's settings, each under its name.
QString AttachDatabases(TConnectionExecutor& executor, TDeverirHandle server)
{
  // Stops at the first entry that fails. Files attached before it stay on this executor, which
  // OpenExecutor then drops as a whole.
  for (const TDeverirHandle entry : AttachedDatabaseEntries(server)) {
    const QString name = ServerHeldValue<QString>(entry, AttachedDbEntryProp::Name);
    const QString path = ServerHeldValue<QString>(entry, AttachedDbEntryProp::Path);
    const bool encrypted = ServerHeldValue<bool>(entry, AttachedDbEntryProp::IsEncrypted);
    const QString enciphered = ServerHeldValue<QString>(entry, AttachedDbEntryProp::EncryptPassword);
    const QString key =
      encrypted && !enciphered.isEmpty() ? QString::fromUtf8(DecryptText(enciphered.toUtf8())) : QString();
    const QString failed = AttachFile(executor, path, name, encrypted, key);
    if (!failed.isEmpty())
      return u"the attached database \"%1\" (%2) cannot be opened: %3"_s.arg(name, path, failed);
  }
  return {};
}

// The password typed this session for the connection, else the saved one deciphered (an
// encrypted SQLite file's key).
QString ServerPassword(TDeverirHandle server, TServerKind kind, TDeverirHandle active)
{
  {
    // The inner block ends the lock before the saved password is read and deciphered. A typed
    // password wins even when it is empty, because the entry's presence decides, not its text.
    TOpenServerConnections& connections = OpenServerConnections();
    const std::lock_guard lock(connections.Lock);
    if (const auto typed = connections.SessionPasswords.find(server); typed != connections.SessionPasswords.end())
      return typed->second;
  }
  const QString enciphered = ServerHeldValue<QString>(active, SessionPasswordProperty(kind));
  return enciphered.isEmpty() ? QString() : QString::fromUtf8(DecryptText(enciphered.toUtf8()));
}

bool OdbcServerSettings(TDeverirHandle server, TDeverirHandle active, TConnectionSettings& settings, QString& error)
{
  const auto text = [&](int key) { return ServerHeldValue<QString>(active, SettingsProperty(TServerKind::Odbc, key)); };
  // OdbcSavedSettings knows no connection object and gives a bare reason; the connection's name is
  // put in front of it here.
  QString cause;
  if (OdbcSavedSettings(text(SettingsKey::DataSourceName), text(SettingsKey::ConnectionString),
                        text(SettingsKey::Username), ServerPassword(server, TServerKind::Odbc, active), settings,
                        cause))
    return true;
  error = ServerErrorText(server, cause);
  return false;
}

} // namespace

// Builds ODBC settings from plain values, without needing a connection object. A data source name
// takes precedence: when it is set, the connection string is not looked at. On false the settings
// may be partly filled and must not be used.
bool OdbcSavedSettings(const QString& dataSource, const QString& connectionString, const QString& user,
                       const QString& password, TConnectionSettings& settings, QString& error)
{
  settings = {};
  settings.Kind = TConnectionKind::Odbc;
  if (!dataSource.trimmed().isEmpty()) {
    // A data source name is a name: with these it would be a connection string in disguise,
    // keywords and a password included, stored in clear and handed to the driver manager.
    if (dataSource.contains(QRegularExpression(u"[;={}]"_s))) {
      // For example "Sales" passes, while "Sales;PWD=x" is refused for its ';' and '='.
      error = u"the data source name holds ';', '=', '{' or '}': enter a connection string in the connection "
              "string field and a password in the password field, which keeps it enciphered."_s;
      return false;
    }
    settings.OdbcDataSource = dataSource.trimmed();
  } else if (connectionString.trimmed().isEmpty()) {
    error = u"neither a data source name nor a connection string is set."_s;
    return false;
  } else {
    // Set by the parser when the string carries a password. Such a string is refused even though
    // it parsed, so that the password comes from its own field alone.
    bool namesPassword = false;
    if (!ParseOdbcSource(connectionString.trimmed(), settings, error, &namesPassword))
      return false;
    if (namesPassword) {
      error = u"the connection string holds a password (PWD); enter it in the password field, which keeps it "
              "enciphered."_s;
      return false;
    }
  }
  // A user name from the field replaces the one in settings; an empty field leaves what parsing
  // the connection string put there.
  if (!user.isEmpty())
    settings.User = user;
  settings.Password = password;
  return true;
}

// Every object of a connection's tree keeps its name where the connection does.
QString ObjectNameOf(TDeverirHandle object) { return ServerHeldValue<QString>(object, ServerProp::Name); }

// Accepts the connection itself as well as an object below it, so callers need not check which one
// they hold.
TDeverirHandle ServerOf(TDeverirHandle object)
{
  return IsServerType(ObjectTypeOf(object)) ? object : AncestorOf(object, TAncestorKind::Server);
}

QString ServerErrorText(TDeverirHandle server, const QString& cause)
{
  return u"Connection \"%1\": %2"_s.arg(ObjectNameOf(server), cause);
}

// Fills options with "NAME=value" entries for the MySQL driver. The output values are reset first,
// so for other kinds the caller gets an empty list, no socket and success.
bool DriverConnectOptions(TServerKind kind, TDeverirHandle settings, QStringList& options, bool& useSocket,
                          QString& error)
{
  options.clear();
  useSocket = false;
  // Only MySQL/MariaDB settings keep timeouts and a socket file.
  if (kind != TServerKind::MySql && kind != TServerKind::MariaDb)
    return true;
  const auto flag = [&](int key) { return ServerHeldValue<bool>(settings, SettingsProperty(kind, key)); };
  const auto number = [&](int key) { return ServerHeldValue<uint32_t>(settings, SettingsProperty(kind, key)); };
  // A timeout of 0 would mean none at all: only a set, positive one is passed on.
  const auto timeout = [&](int use, int value, const char16_t* option) {
    // Both the check box and a positive number are needed: a connection timeout switched on with
    // 10 gives "MYSQL_OPT_CONNECT_TIMEOUT=10", while 0, or 10 with the box off, adds nothing.
    if (flag(use) && number(value) > 0)
      options << u"%1=%2"_s.arg(QStringView(option)).arg(number(value));
  };
  timeout(SettingsKey::UseConnectionTimeout, SettingsKey::ConnectionTimeout, u"MYSQL_OPT_CONNECT_TIMEOUT");
  timeout(SettingsKey::UseReadTimeout, SettingsKey::ReadTimeout, u"MYSQL_OPT_READ_TIMEOUT");
  timeout(SettingsKey::UseWriteTimeout, SettingsKey::WriteTimeout, u"MYSQL_OPT_WRITE_TIMEOUT");
  // When the socket is switched on but its path is blank, the function still succeeds with
  // useSocket false, and the caller connects by host and port. Timeouts added above stay in the
  // list either way.
  const QString socket = ServerHeldValue<QString>(settings, SettingsProperty(kind, SettingsKey::SocketFile)).trimmed();
  if (!flag(SettingsKey::UseSocketFile) || socket.isEmpty())
    return true;
  // Qt takes connect options as one text separated by semicolons, so a ';' in the path would end
  // this option early and start another.
  if (socket.contains(u';')) {
    error = u"The socket file \"%1\" cannot be used: its name holds a \";\"."_s.arg(socket);
    return false;
  }
  options << u"UNIX_SOCKET="_s + socket;
  useSocket = true;
  return true;
}

// Collects all that opening a connection needs, without connecting. The database argument
// overrides the initial database for PostgreSQL, MySQL and MariaDB; SQLite and ODBC connections do
// not use it. Takes the table's lock while looking up a typed password, so the caller must not
// hold it.
bool ServerConnectionSettings(TDeverirHandle server, const QString& database, TConnectionSettings& settings,
                              QString& error)
{
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  // Having a server kind is not enough: the object must itself be of a connection type.
  if (!kind || !IsServerType(ObjectTypeOf(server))) {
    error = u"The object is not a connection."_s;
    return false;
  }
  const std::optional<TConnectionKind> connectionKind = ConnectionKindOf(*kind);
  if (!connectionKind) {
    error = ServerErrorText(server, u"connections of this kind are not available."_s);
    return false;
  }
  const TDeverirHandle active = ServerHeldValue<THandleRef>(server, ServerProp::ActiveSettings).Handle;
  const auto setting = [&](int key) { return SettingsProperty(*kind, key); };
  // ODBC leaves before the common part, as its source is a data source name or connection string
  // instead of host, port and database.
  if (*kind == TServerKind::Odbc)
    return OdbcServerSettings(server, active, settings, error);
  settings = {};
  settings.Kind = *connectionKind;
  if (*kind == TServerKind::Sqlite) {
    settings.DatabasePath = ServerHeldValue<QString>(active, setting(SettingsKey::DatabaseFile));
    if (settings.DatabasePath.isEmpty()) {
      error = ServerErrorText(server, u"no database file is set."_s);
      return false;
    }
    settings.Encrypted = ServerHeldValue<bool>(active, setting(SettingsKey::IsEncrypted));
    // For a plain file the password and cipher fields keep their defaults, even if the stored
    // settings still hold values for them.
    if (settings.Encrypted) {
      settings.Password = ServerPassword(server, TServerKind::Sqlite, active);
      settings.CipherName = ServerHeldValue<QString>(active, setting(SettingsKey::CipherName));
      settings.CipherLegacyPageSize = ServerHeldValue<int32_t>(active, setting(SettingsKey::CipherLegacyPageSize));
    }
    const TObjectList attached = AttachedDatabaseEntries(server);
    // Has to be known before opening: AttachFile refuses an encrypted file on a connection that
    // does not run through the cipher driver, and that cannot be changed afterwards.
    settings.AttachesEncrypted = std::any_of(attached.begin(), attached.end(), [](TDeverirHandle entry) {
      return ServerHeldValue<bool>(entry, AttachedDbEntryProp::IsEncrypted);
    });
    return true;
  }
  bool useSocket = false;
  QString optionError;
  if (!DriverConnectOptions(*kind, active, settings.DriverOptions, useSocket, optionError)) {
    error = ServerErrorText(server, optionError);
    return false;
  }
  // A socket file stands for the local server: no host or port.
  if (!useSocket) {
    settings.Host = ServerHeldValue<QString>(active, setting(SettingsKey::Hostname));
    settings.Port = int(ServerHeldValue<uint32_t>(active, setting(SettingsKey::Port)));
  }
  settings.User = ServerHeldValue<QString>(active, setting(SettingsKey::Username));
  settings.Password = ServerPassword(server, *kind, active);
  // The requested database comes first, then the initial database of the settings, then "postgres"
  // for PostgreSQL. A PostgreSQL session belongs to one database, and without a name the client
  // library would try one named after the user.
  settings.Database =
    database.isEmpty() ? ServerHeldValue<QString>(active, setting(SettingsKey::InitialDatabase)) : database;
  if (settings.Database.isEmpty() && *kind == TServerKind::PostgreSql)
    settings.Database = u"postgres"_s;
  return true;
}

namespace {

// A new executor connected with the settings (an SQLite connection with its attached databases).
std::shared_ptr<TConnectionExecutor> OpenExecutor(TDeverirHandle server, const TConnectionSettings& settings,
                                                  QString& error)
{
  // Attaching needs the main file open, so it comes second. If either step fails the function
  // returns null and the half-prepared executor goes with its last reference.
  auto executor = std::make_shared<TConnectionExecutor>();
  QString failed = executor->Open(settings);
  if (failed.isEmpty() && settings.Kind == TConnectionKind::Sqlite)
    failed = AttachDatabases(*executor, server);
  if (!failed.isEmpty()) {
    error = ServerErrorText(server, failed);
    return nullptr;
  }
  return executor;
}

} // namespace

// Opens a separate executor that is not entered in the table: ServerExecutor does not hand it to
// others, IsServerConnected does not count it and CloseServerConnections does not reach it. It
// lives as long as the caller keeps the pointer.
std::shared_ptr<TConnectionExecutor> ServerSessionExecutor(TDeverirHandle server, const QString& database,
                                                           QString& error)
{
  TConnectionSettings settings;
  return ServerConnectionSettings(server, database, settings, error) ? OpenExecutor(server, settings, error) : nullptr;
}

// Gives the shared executor for a connection and database, opening it when there is none or when
// the settings have changed since. The key is the name as requested, so an empty name, meaning the
// default database, has its own entry even if another entry names that same database.
std::shared_ptr<TConnectionExecutor> ServerExecutor(TDeverirHandle server, const QString& database, QString& error)
{
  TConnectionSettings settings;
  // Must run before the lock below is taken, since it locks the same mutex to look for a typed
  // password.
  if (!ServerConnectionSettings(server, database, settings, error))
    return nullptr;
  TOpenServerConnections& connections = OpenServerConnections();
  {
    const std::lock_guard lock(connections.Lock);
    // Indexing creates an empty inner map for the connection, which remains if connecting fails;
    // IsServerConnected allows for that.
    auto& open = connections.Open[server];
    if (const auto it = open.find(database); it != open.end() && it->second.Settings == settings)
      return it->second.Executor;
  }
  // Connecting may take long: done without the lock, then kept unless another thread was quicker.
  auto executor = OpenExecutor(server, settings, error);
  if (!executor)
    return nullptr;
  const std::lock_guard lock(connections.Lock);
  // The slot is looked up anew because the table may have changed while the lock was free. If
  // another thread stored an executor with equal settings meanwhile, that one is returned and ours
  // is dropped; one with different settings is replaced.
  TOpenDatabase& slot = connections.Open[server][database];
  if (!slot.Executor || !(slot.Settings == settings))
    slot = {settings, executor};
  return slot.Executor;
}

bool IsServerConnected(TDeverirHandle server)
{
  TOpenServerConnections& connections = OpenServerConnections();
  const std::lock_guard lock(connections.Lock);
  const auto it = connections.Open.find(server);
  // An inner map without entries does not count as connected: ServerExecutor leaves one behind
  // when its first attempt fails.
  return it != connections.Open.end() && !it->second.empty();
}

void CloseServerConnections(TDeverirHandle server)
{
  // Declared outside the locked block so that it outlives the lock. An executor that a caller
  // still holds stays alive until that caller lets go of it.
  std::map<QString, TOpenDatabase> closing;
  {
    TOpenServerConnections& connections = OpenServerConnections();
    const std::lock_guard lock(connections.Lock);
    if (const auto it = connections.Open.find(server); it != connections.Open.end()) {
      closing.swap(it->second);
      connections.Open.erase(it);
    }
  }
  // The executors close their connections as they go, outside the lock.
}

void CloseServerDatabase(TDeverirHandle server, const QString& database)
{
  // Declared before the lock guard on purpose: locals are destroyed in reverse order, so the mutex
  // is released first and the executor goes after it.
  TOpenDatabase closing;
  TOpenServerConnections& connections = OpenServerConnections();
  const std::lock_guard lock(connections.Lock);
  if (const auto it = connections.Open.find(server); it != connections.Open.end()) {
    if (const auto open = it->second.find(database); open != it->second.end()) {
      closing = std::move(open->second);
      it->second.erase(open);
    }
    // Removes the connection's entry along with its last database.
    if (it->second.empty())
      connections.Open.erase(it);
  }
}

// The property holding the enciphered password: for SQLite the file's key, for other kinds the
// login password. SessionSavePasswordProperty makes the same choice for the matching "save" flag,
// so the two must stay in step.
int32_t SessionPasswordProperty(TServerKind kind)
{
  return SettingsProperty(kind, kind == TServerKind::Sqlite ? SettingsKey::EncryptPassword : SettingsKey::Password);
}

int32_t SessionSavePasswordProperty(TServerKind kind)
{
  return SettingsProperty(kind,
                          kind == TServerKind::Sqlite ? SettingsKey::SaveEncryptPassword : SettingsKey::SavePassword);
}

// True when the user has to be asked before connecting: the connection uses a password, does not
// save it and none was typed yet this session. An object that is no connection gives false.
bool NeedsSessionPassword(TDeverirHandle server)
{
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  if (!kind || !IsServerType(ObjectTypeOf(server)))
    return false;
  const TDeverirHandle active = ServerHeldValue<THandleRef>(server, ServerProp::ActiveSettings).Handle;
  // An SQLite file asks for nothing unless it is encrypted.
  if ((*kind == TServerKind::Sqlite &&
       !ServerHeldValue<bool>(active, SettingsProperty(*kind, SettingsKey::IsEncrypted))) ||
      ServerHeldValue<bool>(active, SessionSavePasswordProperty(*kind)))
    return false;
  TOpenServerConnections& connections = OpenServerConnections();
  const std::lock_guard lock(connections.Lock);
  // Tests for the entry and not its text, so a password typed as empty is not asked for again.
  return !connections.SessionPasswords.contains(server);
}

void SetSessionPassword(TDeverirHandle server, const QString& password)
{
  TOpenServerConnections& connections = OpenServerConnections();
  const std::lock_guard lock(connections.Lock);
  // Replaces a password typed earlier. It is held in memory only; the stored settings are not
  // touched.
  connections.SessionPasswords[server] = password;
}

QString SessionPassword(TDeverirHandle server)
{
  TOpenServerConnections& connections = OpenServerConnections();
  const std::lock_guard lock(connections.Lock);
  const auto typed = connections.SessionPasswords.find(server);
  // A missing entry and a password typed as empty both give an empty text; NeedsSessionPassword
  // tells them apart.
  return typed == connections.SessionPasswords.end() ? QString() : typed->second;
}

void ForgetSessionPassword(TDeverirHandle server)
{
  TOpenServerConnections& connections = OpenServerConnections();
  const std::lock_guard lock(connections.Lock);
  // Does nothing when no password was typed. Afterwards NeedsSessionPassword asks again for a
  // connection that does not save its password.
  connections.SessionPasswords.erase(server);
}

void ServerLoginOf(TDeverirHandle server, QString& host, int& port, QString& user)
{
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  const TDeverirHandle active = ServerHeldValue<THandleRef>(server, ServerProp::ActiveSettings).Handle;
  // Without a server kind the property number is -1, which ServerHeldValue answers with an empty
  // value, so host, port and user come back empty or 0 instead of failing.
  const auto setting = [&](int key) { return kind ? SettingsProperty(*kind, key) : -1; };
  // An SQLite file is where its connection goes.
  const bool file = kind == TServerKind::Sqlite;
  host = ServerHeldValue<QString>(active, setting(file ? SettingsKey::DatabaseFile : SettingsKey::Hostname));
  port = file ? 0 : int(ServerHeldValue<uint32_t>(active, setting(SettingsKey::Port)));
  user = file ? QString() : ServerHeldValue<QString>(active, setting(SettingsKey::Username));
}

bool RedisServerAddress(TDeverirHandle server, TRedisAddress& address, QString& error)
{
  // An object without a server kind is refused here too, as an empty optional differs from every
  // kind.
  if (ServerKindOfType(ObjectTypeOf(server)) != TServerKind::Redis || !IsServerType(ObjectTypeOf(server))) {
    error = u"The object is not a Redis connection."_s;
    return false;
  }
  address = {};
  ServerLoginOf(server, address.Host, address.Port, address.User);
  const TDeverirHandle active = ServerHeldValue<THandleRef>(server, ServerProp::ActiveSettings).Handle;
  const QString enciphered =
    ServerHeldValue<QString>(active, SettingsProperty(TServerKind::Redis, SettingsKey::Password));
  QString password = enciphered.isEmpty() ? QString() : QString::fromUtf8(DecryptText(enciphered.toUtf8()));
  {
    TOpenServerConnections& connections = OpenServerConnections();
    const std::lock_guard lock(connections.Lock);
    // A typed password replaces the saved one, even with an empty text.
    if (const auto typed = connections.SessionPasswords.find(server); typed != connections.SessionPasswords.end())
      password = typed->second;
  }
  // The user name goes along only with a password: Redis's AUTH command has no form with a user
  // name alone.
  if (!password.isEmpty())
    address.Password = password;
  else
    address.User.clear();
  return true;
}

// Connects the caller's client, which the caller then owns and uses; nothing is entered in the
// table.
bool ConnectRedisServer(TDeverirHandle server, TRedisClient& client, QString& error)
{
  TRedisAddress address;
  if (!RedisServerAddress(server, address, error))
    return false;
  QString cause;
  if (!client.Connect(address, cause)) {
    error = ServerErrorText(server, cause);
    return false;
  }
  return true;
}

bool OpenRedisServer(TDeverirHandle server, QString& error)
{
  // A local client that only proves the server can be reached with these settings; it ends with
  // this function.
  TRedisClient client;
  if (!ConnectRedisServer(server, client, error))
    return false;
  TOpenServerConnections& connections = OpenServerConnections();
  const std::lock_guard lock(connections.Lock);
  // The entry under the empty name has a null executor and serves as the mark that
  // IsServerConnected finds and CloseServerConnections removes. Opening again leaves an existing
  // entry as it is.
  connections.Open[server].try_emplace(QString());
  return true;
}

// Every open database of the connection gets the file under the name: SQLite attaches per
// connection. The path is bound and the name quoted, so neither can change the statement.
uint8_t AttachDatabase(TDeverirHandle /*context*/, TDeverirHandle hServer, const char* fileName,
                       const char* databaseName, uint8_t isEncrypted, const char* password)
{
  const auto report = [hServer](const QString& cause) {
    // Without a callback the failure shows only in the returned 0. The UTF-8 text is a temporary
    // that lives until the call returns, so the callback has to copy what it wants to keep.
    if (const auto popError = Callbacks().PopError)
      popError(nullptr, 0, ServerErrorText(hServer, cause).toUtf8().constData());
    return uint8_t(0);
  };
  if (ServerKindOfType(ObjectTypeOf(hServer)) != TServerKind::Sqlite || !IsServerType(ObjectTypeOf(hServer)))
    return report(LocaliseText(u"only SQLite connections attach database files."_s));
  // Null pointers become empty texts, which the check below refuses.
  const QString file = QString::fromUtf8(fileName ? fileName : "");
  const QString name = QString::fromUtf8(databaseName ? databaseName : "");
  if (file.trimmed().isEmpty() || name.trimmed().isEmpty())
    return report(LocaliseText(u"the database file and the database name must not be empty."_s));
  // The pointers are copied under the lock and used after it, so attaching does not hold up other
  // threads, and an executor closed meanwhile stays alive until the loop is done.
  std::vector<std::shared_ptr<TConnectionExecutor>> executors;
  {
    TOpenServerConnections& connections = OpenServerConnections();
    const std::lock_guard lock(connections.Lock);
    if (const auto open = connections.Open.find(hServer); open != connections.Open.end())
      for (const auto& [database, held] : open->second)
        executors.push_back(held.Executor);
  }
  if (executors.empty())
    return report(LocaliseText(u"the connection is not open."_s));
  const QString key = isEncrypted && password ? QString::fromUtf8(password) : QString();
  if (isEncrypted && key.isEmpty())
    return report(LocaliseText(u"an encrypted database needs its password."_s));
  // The first failure ends the loop, and databases handled before it keep the file attached.
  // Nothing is written to the connection's settings, so an executor opened later attaches only
  // what is listed there.
  for (const std::shared_ptr<TConnectionExecutor>& executor : executors)
    if (const QString error = AttachFile(*executor, file, name, isEncrypted != 0, key); !error.isEmpty())
      return report(error);
  return 1;
}

} // namespace Engine
