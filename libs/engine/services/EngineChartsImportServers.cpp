// Connections brought into a charts workspace: prepared servers that the connection dialog edits,
// saved connections linked by a copy of their settings, and the source servers of each data
// source. The workspace holds its connections by name (TConnection); each one the program asks
// about gets a connection object of its own, made on the first ask and kept for the service's life.
#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"
#include "services/EngineSavedServers.h"
#include "store/EngineLinkedFileCache.h"
#include "sql/EngineConnectionStore.h"
#include "store/EngineContext.h"
#include "store/EngineDataFiles.h"
#include "sql/EngineMongoDbObjects.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The TCCConnType numbers of the kinds a workspace can hold.
constexpr int32_t ConnTypeMySql = 1, ConnTypePostgreSql = 2, ConnTypeSqlite = 4, ConnTypeMariaDb = 6;

// Turns the number the connection dialog passes into a server kind. A number outside the four
// constants gives nullopt, which PrepareImportServer reports as an unavailable kind and
// IsSourceServerEditable takes as not editable. The four kinds here and in WorkspaceKindOf have to
// match, or a server could be prepared that TakeConnection then refuses.
std::optional<TServerKind> ImportKindOf(int32_t connType)
{
  switch (connType) {
  case ConnTypeMySql:
    return TServerKind::MySql;
  case ConnTypePostgreSql:
    return TServerKind::PostgreSql;
  case ConnTypeSqlite:
    return TServerKind::Sqlite;
  case ConnTypeMariaDb:
    return TServerKind::MariaDb;
  }
  return std::nullopt;
}

// Narrower than TWorkspaceConnectionKind itself: a workspace may already hold an ODBC or MongoDB
// connection, but such a server gives nullopt here, so WorkspaceConnectionOf refuses to copy it
// in.
std::optional<TWorkspaceConnectionKind> WorkspaceKindOf(TServerKind kind)
{
  switch (kind) {
  case TServerKind::MySql:
    return TWorkspaceConnectionKind::MYSQL;
  case TServerKind::PostgreSql:
    return TWorkspaceConnectionKind::PGSQL;
  case TServerKind::Sqlite:
    return TWorkspaceConnectionKind::SQLITE;
  case TServerKind::MariaDb:
    return TWorkspaceConnectionKind::MARIADB;
  default:
    return std::nullopt;
  }
}

// The way back from WorkspaceKindOf, widened to the kinds that a workspace holds but does not
// import. ConnectionServer picks the type of the object it makes from this result. The return
// after the switch is reached for a value outside the listed kinds, which is then treated as
// SQLite.
TServerKind ServerKindOfWorkspace(TWorkspaceConnectionKind kind)
{
  switch (kind) {
  case TWorkspaceConnectionKind::MYSQL:
    return TServerKind::MySql;
  case TWorkspaceConnectionKind::PGSQL:
    return TServerKind::PostgreSql;
  case TWorkspaceConnectionKind::SQLITE:
    return TServerKind::Sqlite;
  case TWorkspaceConnectionKind::MARIADB:
    return TServerKind::MariaDb;
  case TWorkspaceConnectionKind::ODBC:
    return TServerKind::Odbc;
  case TWorkspaceConnectionKind::MONGODB:
    return TServerKind::MongoDb;
  case TWorkspaceConnectionKind::ORA:
    return TServerKind::Oracle;
  case TWorkspaceConnectionKind::MSSQL:
    return TServerKind::SqlServer;
  case TWorkspaceConnectionKind::SNOWFLAKE:
    return TServerKind::Snowflake;
  case TWorkspaceConnectionKind::DAMENG:
    return TServerKind::Dameng;
  }
  return TServerKind::Sqlite;
}

// A key the kind has no property for gives a negative number and is skipped without an error, so
// callers can pass the same keys for several kinds.
void SetSetting(TObjectWriter& writer, TServerKind kind, int key, const TPropertyValue& value)
{
  if (const int32_t number = SettingsProperty(kind, key); number >= 0)
    writer.Set(number, value);
}

// Whether the settings save their password: an empty one then is the password itself (a server
// that wants none), not one still to be asked for.
bool SavesPassword(TDeverirHandle server, TServerKind kind)
{
  // A negative number means the kind has no such property. Nothing is read then, and the answer is
  // false, the same as for a property that holds something other than a bool.
  const int32_t number = SessionSavePasswordProperty(kind);
  const std::optional<TPropertyValue> value =
    number < 0 ? std::nullopt : ReadObjectProperty(ActiveSettingsOf(server), number);
  const bool* held = value ? std::get_if<bool>(&*value) : nullptr;
  return held && *held;
}

// The workspace's form of a server's settings; nothing, with the reason, for a kind or a server
// it cannot hold. password is the one the workspace keeps for the session: the saved one, or one
// typed without saving it; none when nothing was given and nothing is saved (it is asked for).
std::optional<TConnection> WorkspaceConnectionOf(TDeverirHandle server, std::optional<QString>& password,
                                                 QString& error)
{
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  const std::optional<TWorkspaceConnectionKind> workspaceKind = kind ? WorkspaceKindOf(*kind) : std::nullopt;
  // Tested before the workspace kind, so that an object that is no server at all gets this message
  // and not the one about an unsupported kind. After both tests kind and workspaceKind hold values
  // and can be dereferenced below.
  if (!kind || !IsServerType(ObjectTypeOf(server))) {
    error = LocaliseText(u"The object is not a connection."_s);
    return std::nullopt;
  }
  if (!workspaceKind) {
    error = ServerErrorText(server, LocaliseText(u"a workspace cannot use connections of this kind: not available."_s));
    return std::nullopt;
  }
  TConnectionSettings settings;
  if (!ServerConnectionSettings(server, QString(), settings, error))
    return std::nullopt;
  TConnection connection;
  connection.Name = ObjectNameOf(server).trimmed();
  connection.Kind = *workspaceKind;
  connection.DatabasePath = settings.DatabasePath;
  // For SQLite the file path stands in both Database and DatabasePath. SameSettings compares both
  // and PointFileConnectionAt changes both, so the two have to stay equal.
  connection.Database = *kind == TServerKind::Sqlite ? settings.DatabasePath : settings.Database;
  connection.Host = settings.Host;
  connection.Port = settings.Port;
  connection.User = settings.User;
  connection.Encrypted = settings.Encrypted;
  connection.CipherName = settings.CipherName;
  connection.CipherLegacyPageSize = settings.CipherLegacyPageSize;
  // The import type and source file are copied when the server has them as text. A non-empty
  // ImportFileType is what later marks the connection as an imported file: ConnectionServer then
  // makes a file server for it, and IsSourceServerEditable refuses it.
  const std::optional<TPropertyValue> fileType = ReadObjectProperty(server, ServerProp::ImportFileType);
  if (const QString* text = fileType ? std::get_if<QString>(&*fileType) : nullptr)
    connection.ImportFileType = *text;
  const std::optional<TPropertyValue> sourceFile = ReadObjectProperty(server, ServerProp::ImportSourceFile);
  if (const QString* text = sourceFile ? std::get_if<QString>(&*sourceFile) : nullptr)
    connection.ImportSourceFile = *text;
  // Cleared first so that the caller's earlier value cannot pass for this server's password. An
  // empty password with saving switched on gives an optional that holds an empty text; an empty
  // one with saving off gives nullopt, and callers then store nothing in FPasswords.
  password.reset();
  if (!settings.Password.isEmpty() || SavesPassword(server, *kind))
    password = settings.Password;
  // A server without a name is called after what it reads: the file /data/sales.v2.db gives
  // "sales.v2", since completeBaseName cuts at the last dot, and a database server gives its host.
  if (connection.Name.isEmpty())
    connection.Name =
      *kind == TServerKind::Sqlite ? QFileInfo(settings.DatabasePath).completeBaseName() : settings.Host;
  return connection;
}

// Decides whether TakeConnection may reuse a held connection in place of adding another. The name
// is left out because the caller has already matched it; the password, the document folder and the
// import fields do not count either.
bool SameSettings(const TConnection& a, const TConnection& b)
{
  return a.Kind == b.Kind && a.DatabasePath == b.DatabasePath && a.Database == b.Database && a.Host == b.Host &&
         a.Port == b.Port && a.User == b.User && a.Encrypted == b.Encrypted && a.CipherName == b.CipherName &&
         a.CipherLegacyPageSize == b.CipherLegacyPageSize;
}

} // namespace

namespace {

// Why the file at path cannot be the SQLite file a data source reads its tables from; empty when
// it can: it exists, is a readable regular file, is an SQLite database and holds every table.
QString LinkedFileError(const QString& path, const QStringList& tables)
{
  // The checks run from the cheapest to the dearest: path, header, opening, then table list. The
  // first one that fails gives the message, so each later step can rely on the earlier ones.
  if (QString error = UnreadablePathError(path, false); !error.isEmpty())
    return error;
  const QString shown = QDir::toNativeSeparators(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return LocaliseText(u"The file %1 cannot be read."_s).arg(shown);
  // The length 16 is given explicitly because the header ends in a zero byte, which a QByteArray
  // built from the bare literal would drop, leaving 15 bytes that never equal the 16 read. A file
  // shorter than 16 bytes, an empty one included, is refused here too.
  if (file.read(16) != QByteArray("SQLite format 3\0", 16))
    return LocaliseText(u"The file %1 is no SQLite database."_s).arg(shown);
  file.close();
  // Qt keeps its connections in a table by name, and adding one under a name in use replaces the
  // old one. A fresh UUID keeps two checks, or a check and some other connection, from disturbing
  // each other.
  const QString name = u"deverir-linked-file-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QStringList held;
  QString error;
  {
    // The inner block ends the life of this QSqlDatabase before removeDatabase is called. Qt
    // requires that no copy of the connection is left by then; otherwise it warns that the
    // connection is still in use.
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    database.setDatabaseName(path);
    // Read-only, so that the check can neither change the file nor create one if it vanishes
    // between the header test and this open.
    database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
    if (database.open())
      held = database.tables(QSql::AllTables);
    else
      error = LocaliseText(u"The file %1 cannot be opened: %2"_s).arg(shown, database.lastError().text());
    database.close();
  }
  QSqlDatabase::removeDatabase(name);
  if (!error.isEmpty())
    return error;
  // Tables are matched without regard to case, as SQLite does with its names. If the data source
  // reads Orders, Items and Items and the file holds orders, the result names Items, once.
  QStringList missing;
  for (const QString& table : tables)
    if (!held.contains(table, Qt::CaseInsensitive) && !missing.contains(table))
      missing << table;
  if (!missing.isEmpty())
    return LocaliseText(u"The file %1 lacks the tables the data source reads: %2."_s).arg(shown, missing.join(u", "_s));
  return {};
}

// A file that cannot be opened also gives false. PointFileConnectionAt uses the answer to choose
// between importing a file again and reading it directly as a database.
bool IsSqliteFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Tells a MongoDB connection that reads its collections from JSON files in a folder from one that
// has a host. The folder kind can be pointed elsewhere by path, like an SQLite file.
bool IsDocumentFolder(const TConnection& connection)
{
  return connection.Kind == TWorkspaceConnectionKind::MONGODB && !connection.FolderPath.isEmpty();
}

// Why the folder cannot give the data source its collections; empty when it holds every one.
QString FolderCollectionsError(const QString& folder, const TDataSource& source)
{
  // A collection is one file in the folder, named after it: orders has to be there as orders.json.
  // Nodes without a collection are passed over, and a collection that several nodes read is named
  // once in the message.
  QStringList missing;
  for (const TDataSourceNode& node : source.Nodes)
    if (!node.Collection.isEmpty() && !QFileInfo(QDir(folder).filePath(node.Collection + u".json"_s)).isFile() &&
        !missing.contains(node.Collection))
      missing << node.Collection;
  if (missing.isEmpty())
    return {};
  return LocaliseText(u"The folder %1 lacks the collections the data source reads: %2."_s)
    .arg(QDir::toNativeSeparators(folder), missing.join(u", "_s));
}

// Why the folder cannot be the one a data source reads its collections from; empty when it can.
QString DocumentFolderError(const QString& path, const TDataSource& source)
{
  if (QString error = UnreadablePathError(path, true); !error.isEmpty())
    return error;
  return FolderCollectionsError(path, source);
}

} // namespace

// Call it with FChartsLock held and use the iterator no longer than that. The server's name is
// looked up first and the connection by that name second, because FConnections knows nothing of
// objects. A server that belongs to no connection leaves name as the caller passed it.
std::vector<TConnection>::iterator TChartsWorkspaceService::HeldConnectionOf(TDeverirHandle server, QString& name)
{
  for (const auto& [connection, object] : FConnectionServers)
    if (object == server)
      name = connection;
  return std::find_if(FConnections.begin(), FConnections.end(),
                      [&](const TConnection& held) { return held.Name == name; });
}

// The relinking form of PointFileConnectionAt: it remembers where the connection pointed before,
// so ResetPasswordsAndLinkedFiles can go back, and keeps the choice in the linked file cache.
QString TChartsWorkspaceService::ChangeLinkedFilePath(TDeverirHandle source, TDeverirHandle server,
                                                      const QString& path)
{
  return PointFileConnectionAt(source, server, path, true);
}

// Works in three steps: it reads what is needed under the lock, checks the new path without it,
// then takes the lock again to change the connection. The result is empty on success and otherwise
// the reason. With relink false the path changes in the same way, but no origin is remembered and
// nothing is cached.
QString TChartsWorkspaceService::PointFileConnectionAt(TDeverirHandle source, TDeverirHandle server,
                                                       const QString& path, bool relink)
{
  // SourceServers takes FChartsLock itself, name by name, so it runs before this method takes the
  // lock.
  const TObjectList servers = SourceServers(source);
  if (std::find(servers.begin(), servers.end(), server) == servers.end())
    return LocaliseText(u"The file's connection is no source of the data source."_s);
  QString name;
  QStringList tables;
  std::optional<TDataSource> reader;
  bool folder = false;
  bool imported = false;
  {
    const std::lock_guard lock(FChartsLock);
    const auto connection = HeldConnectionOf(server, name);
    folder = connection != FConnections.end() && IsDocumentFolder(*connection);
    imported = connection != FConnections.end() && !connection->ImportFileType.isEmpty();
    if (connection == FConnections.end() || (connection->Kind != TWorkspaceConnectionKind::SQLITE && !folder))
      return LocaliseText(u"The connection %1 reads no file."_s).arg(name);
    // The definition is copied because the path is checked after the lock is released, when the
    // map may change. Tables and views alone are collected, since those are the nodes whose Object
    // has to exist in the file.
    if (const auto definition = FDefinitions.find(source); definition != FDefinitions.end())
      if (const TDataSource* held = std::get_if<TDataSource>(&definition->second)) {
        reader = *held;
        for (const TDataSourceNode& node : held->Nodes)
          if (node.Type == TJoinTreeNodeType::Table || node.Type == TJoinTreeNodeType::View)
            tables << node.Object;
      }
  }
  // An imported file's connection takes a file of its kind by importing it; a database it was
  // imported into is taken as before.
  if (relink && imported && !IsSqliteFile(path))
    return ReimportLinkedFile(source, server, path, tables);
  // The file or folder is checked before anything changes.
  const QString error = folder ? DocumentFolderError(path, reader.value_or(TDataSource{})) : LinkedFileError(path, tables);
  if (!error.isEmpty())
    return error;
  // Folders part from files here: ChangeDocumentFolder finishes the work, and relink has no effect
  // on it.
  if (folder)
    return ChangeDocumentFolder(server, name, QFileInfo(path).absoluteFilePath());
  const QString absolute = QFileInfo(path).absoluteFilePath();
  TPosts posts;
  QString workspaceFile;
  {
    const std::lock_guard lock(FChartsLock);
    // Looked up again by name, since the connection may have gone while the path was checked
    // without the lock, and the earlier iterator would not be valid any more.
    const auto connection =
      std::find_if(FConnections.begin(), FConnections.end(), [&](const TConnection& held) { return held.Name == name; });
    if (connection == FConnections.end())
      return LocaliseText(u"The connection %1 is gone."_s).arg(name);
    // try_emplace keeps the first entry. After relinking from A to B and then from B to C, the
    // origin is still A, and that is where a reset returns. It has to run before the two
    // assignments below overwrite the old paths.
    if (relink)
      FLinkedFileOrigins.try_emplace(name, TLinkedFileOrigin{connection->Database, connection->DatabasePath});
    connection->Database = absolute;
    connection->DatabasePath = absolute;
    // A working file settles an earlier refusal: if this one is lost later, AskForLinkedFile may
    // ask about the connection again.
    FDeclinedLinkedFiles.erase(name);
    workspaceFile = FWorkspaceFile;
    // The posts are gathered while FDefinitions is locked and sent at the end, when both the
    // connection and the server object carry the new path. A data source that read again sooner
    // could still meet the old file.
    posts = RereadPostsOf(name);
  }
  {
    TObjectWriter writer(ActiveSettingsOf(server));
    SetSetting(writer, TServerKind::Sqlite, SettingsKey::DatabaseFile, absolute);
  }
  // A later start of the workspace reads the chosen file too; the workspace file stays as it is.
  if (relink)
    CacheLinkedFile(workspaceFile, name, absolute);
  PostAll(posts);
  return {};
}

// Called with FChartsLock held.
TChartsWorkspaceService::TPosts TChartsWorkspaceService::RereadPostsOf(const QString& connection)
{
  // Collects the posts without sending them; the caller does so once the lock is released. One
  // post goes to each data source that uses the connection, because several may share it and all
  // of them read the changed source.
  TPosts posts;
  for (const auto& [object, definition] : FDefinitions)
    if (const TDataSource* held = std::get_if<TDataSource>(&definition))
      if (held->UsesConnection(connection))
        posts.push_back({DataSourceRereadPost, object, {}, nullptr});
  return posts;
}

// The collections are read from the new folder from now on: the connection's tree and every data
// source on it read again.
QString TChartsWorkspaceService::ChangeDocumentFolder(TDeverirHandle server, const QString& name,
                                                      const QString& folder)
{
  // The caller has checked the folder already. Both the held connection and its object are
  // changed, since the object is made once and would otherwise keep the old folder. Unlike a
  // relinked file path, the new folder is marked as a change of the workspace.
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    const auto connection =
      std::find_if(FConnections.begin(), FConnections.end(), [&](const TConnection& held) { return held.Name == name; });
    if (connection == FConnections.end())
      return LocaliseText(u"The connection %1 is gone."_s).arg(name);
    connection->FolderPath = folder;
    posts = RereadPostsOf(name);
  }
  TObjectWriter(ActiveSettingsOf(server)).Set(MongoDbProp::DocumentFolder, folder);
  MarkChangedOutsideHistory();
  PostAll(posts);
  return {};
}

// Drops the session password of each name and closes its connection. The servers are collected
// under the lock and closed after it. A name the workspace does not hold gives 0 from
// ConnectionServer and is left out.
void TChartsWorkspaceService::ForgetConnectionSessions(const std::set<QString>& names)
{
  TObjectList servers;
  {
    const std::lock_guard lock(FChartsLock);
    for (const QString& name : names) {
      FPasswords.erase(name);
      if (const TDeverirHandle server = ConnectionServer(name))
        servers.push_back(server);
    }
  }
  for (const TDeverirHandle server : servers)
    CloseSourceServer(server);
}

// Takes back what the session added to the connections: passwords, refusals to relink and relinked
// paths. The order matters: sessions are closed first, then the held connections get their old
// paths, then the server objects, and at last the cached choices are forgotten.
void TChartsWorkspaceService::ResetPasswordsAndLinkedFiles()
{
  std::set<QString> names;
  {
    const std::lock_guard lock(FChartsLock);
    for (const TConnection& connection : FConnections)
      names.insert(connection.Name);
  }
  // Closed while the connections still name the files they are open on.
  ForgetConnectionSessions(names);
  std::vector<std::pair<TDeverirHandle, QString>> restored;
  QString workspaceFile;
  {
    const std::lock_guard lock(FChartsLock);
    workspaceFile = FWorkspaceFile;
    FDeclinedLinkedFiles.clear();
    // The exchange empties the member and leaves the loop its own copy, so a later relink records
    // a new origin. An origin whose connection no longer exists is dropped.
    for (const auto& [name, origin] : std::exchange(FLinkedFileOrigins, {})) {
      const auto connection = std::find_if(FConnections.begin(), FConnections.end(),
                                           [&](const TConnection& held) { return held.Name == name; });
      if (connection == FConnections.end())
        continue;
      connection->Database = origin.Database;
      connection->DatabasePath = origin.DatabasePath;
      // An object that has been made already holds the relinked path and has to be corrected
      // below. One not yet made needs nothing, as ConnectionServer fills it from the connection
      // restored here.
      if (const auto server = FConnectionServers.find(name); server != FConnectionServers.end())
        restored.emplace_back(server->second, origin.DatabasePath);
    }
  }
  for (const auto& [server, path] : restored) {
    TObjectWriter writer(ActiveSettingsOf(server));
    SetSetting(writer, TServerKind::Sqlite, SettingsKey::DatabaseFile, path);
  }
  ForgetCachedLinkedFiles(workspaceFile);
}

// Follows each chart to its data source and from there to the connections that source uses. A
// chart whose handle leads to no data source definition is skipped. Names go into a set, so a
// connection shared by several charts is closed once. Relinked files stay as they are, unlike in
// ResetPasswordsAndLinkedFiles.
void TChartsWorkspaceService::ResetPasswordsOfCharts(const std::set<TDeverirHandle>& charts)
{
  std::set<QString> names;
  {
    const std::lock_guard lock(FChartsLock);
    for (const TDeverirHandle chart : charts) {
      const auto definition = FDefinitions.find(ReadHandle(chart, ChartProp::DataSource));
      const TDataSource* source =
        definition == FDefinitions.end() ? nullptr : std::get_if<TDataSource>(&definition->second);
      if (!source)
        continue;
      for (const TConnection& connection : FConnections)
        if (source->UsesConnection(connection.Name))
          names.insert(connection.Name);
    }
  }
  ForgetConnectionSessions(names);
}

// There is one slot: a later call replaces the window, form and callback together, and a null
// callback turns the asking off, since AskForLinkedFile then returns false.
void TChartsWorkspaceService::SetChangeFilePathCallback(void* window, int64_t formID,
                                                        TCCChartsChangeFilePathCallback callback)
{
  const std::lock_guard lock(FChartsLock);
  FChangeFilePath = {window, formID, callback};
}

// Returns whether the user chose another file, so that the caller can try again. It waits for the
// dialog to finish.
bool TChartsWorkspaceService::AskForLinkedFile(TDeverirHandle source, const QString& connection)
{
  TChangeFilePathCallback ask;
  TDeverirHandle server = 0;
  {
    const std::lock_guard lock(FChartsLock);
    // Three cases end without a dialog: no window has registered, another question is still open,
    // or the user has already declined for this connection. The last one keeps several charts on
    // the same lost file from asking one after another.
    if (!FChangeFilePath.Ask || FAskingLinkedFile || FDeclinedLinkedFiles.contains(connection))
      return false;
    server = ConnectionServer(connection);
    if (!server)
      return false;
    ask = FChangeFilePath;
    FAskingLinkedFile = true;
  }
  // The window's dialog re-links the file through this service, which takes the lock again.
  const bool relinked = ask.Ask(ask.Window, ask.FormID, source, server) != 0;
  const std::lock_guard lock(FChartsLock);
  FAskingLinkedFile = false;
  // The refusal is kept by connection name and lasts until ForgetDeclinedLinkedFiles, a full
  // reset, or a new file or new settings for that connection.
  if (!relinked)
    FDeclinedLinkedFiles.insert(connection);
  return relinked;
}

void TChartsWorkspaceService::ForgetDeclinedLinkedFiles()
{
  const std::lock_guard lock(FChartsLock);
  FDeclinedLinkedFiles.clear();
}

// Makes a server that belongs to nothing but FImportServers, for the dialog to fill in. It leaves
// that list when a data source takes it, when CancelImportServer is called, or when
// ReleaseServerObjects runs. The result is 0 for an unknown kind, which is reported, or when the
// object cannot be made.
TDeverirHandle TChartsWorkspaceService::PrepareImportServer(int32_t connType, int32_t serviceProvider)
{
  RegisterServerTypes();
  const std::optional<TServerKind> kind = ImportKindOf(connType);
  if (!kind) {
    ReportError(LocaliseText(u"A workspace cannot use connections of this kind: not available."_s));
    return 0;
  }
  const TDeverirHandle server = CreateObject(TObjectType(ServerTypeOf(*kind)), 0);
  if (!server)
    return 0;
  {
    TObjectWriter writer(ActiveSettingsOf(server));
    SetSetting(writer, *kind, 0, int32_t(serviceProvider)); // the service provider
    // With saving switched on, a password left blank in the dialog counts as the real, empty
    // password in WorkspaceConnectionOf and not as one still to be asked for.
    SetSetting(writer, *kind, SettingsKey::SavePassword, true);
  }
  const std::lock_guard lock(FChartsLock);
  FImportServers.push_back(server);
  return server;
}

bool TChartsWorkspaceService::IsImportServer(TDeverirHandle server)
{
  const std::lock_guard lock(FChartsLock);
  return server && std::find(FImportServers.begin(), FImportServers.end(), server) != FImportServers.end();
}

// Overwrites a prepared server with the settings of an existing one. Both must have exactly the
// same object type, since the settings are carried over as JSON and have to fit the receiving
// type. When refused, the prepared server stays unchanged.
bool TChartsWorkspaceService::ReprepareImportServer(TDeverirHandle reference, TDeverirHandle server)
{
  if (!IsImportServer(server) || !IsServerType(ObjectTypeOf(reference)) ||
      ObjectTypeOf(reference) != ObjectTypeOf(server))
    return false;
  FillConnectionFromJson(server, ConnectionToJson(reference));
  return true;
}

// Acts on servers that are still in the list. One that a data source has taken, or that was
// cancelled before, is no longer there, so a repeated call does nothing. The entry is removed
// under the lock, and the object destroyed after it.
void TChartsWorkspaceService::CancelImportServer(TDeverirHandle server)
{
  {
    const std::lock_guard lock(FChartsLock);
    const auto found = std::find(FImportServers.begin(), FImportServers.end(), server);
    if (found == FImportServers.end())
      return;
    FImportServers.erase(found);
  }
  DestroyObject(server);
}

// Call it with FChartsLock held. It returns the name under which the workspace holds the server's
// connection, adding a copy if need be, or an empty name with the reason in error. Data sources
// store this name and never the handle.
QString TChartsWorkspaceService::TakeConnection(TDeverirHandle server, QString& error)
{
  // A server of this workspace stands for its own connection.
  for (const auto& [name, object] : FConnectionServers)
    if (object == server)
      return name;
  std::optional<QString> password;
  std::optional<TConnection> connection = WorkspaceConnectionOf(server, password, error);
  if (!connection)
    return QString();
  const QString base = connection->Name;
  // Looks for a free name or an equal connection, whichever comes first. If Sales is held with
  // another host, "Sales (2)" is tried: held with the same settings it is reused, with others
  // "Sales (3)" follows. The number is always added to base, so the suffixes do not pile up.
  for (int number = 2;; ++number) {
    const auto same = std::find_if(FConnections.begin(), FConnections.end(),
                                   [&](const TConnection& held) { return held.Name == connection->Name; });
    if (same == FConnections.end())
      break;
    if (SameSettings(*same, *connection))
      return same->Name;
    connection->Name = u"%1 (%2)"_s.arg(base, QString::number(number));
  }
  FConnections.push_back(*connection);
  // Stored under the final name, after the numbering, because FPasswords is looked up by the
  // connection's name.
  if (password)
    FPasswords[connection->Name] = *password;
  return connection->Name;
}

// Call it with FChartsLock held. The first server becomes the main connection if the source has
// none; the others are added as further ones, and a connection already in use is not added twice.
// It stops at the first refusal with source partly changed, so callers pass a definition they can
// throw away.
bool TChartsWorkspaceService::LinkServers(TDataSource& source, const TObjectList& servers,
                                          std::vector<TDeverirHandle>& prepared, QString& error)
{
  for (const TDeverirHandle server : servers) {
    const QString connection = TakeConnection(server, error);
    if (connection.isEmpty())
      return false;
    if (source.Connection.isEmpty())
      source.Connection = connection;
    else if (!source.UsesConnection(connection))
      source.MoreConnections.push_back(connection);
    // Prepared servers alone are handed back for destruction, since the workspace now has its own
    // copy of their settings. A saved connection or a server of this workspace belongs elsewhere
    // and must live on.
    if (std::find(FImportServers.begin(), FImportServers.end(), server) != FImportServers.end())
      prepared.push_back(server);
  }
  return true;
}

TDeverirHandle TChartsWorkspaceService::AddDataSourceWithServers(const QString& name, const TObjectList& servers)
{
  TPosts posts;
  TDeverirHandle object = 0;
  QString error;
  std::vector<TDeverirHandle> added;
  {
    const std::lock_guard lock(FChartsLock);
    // The name is tested under the same lock that AddTop runs under, so no other data source can
    // take it in between. AddTop is reached with a free name and at least one server.
    if (name.trimmed().isEmpty() || !IsNameAvailable(ChartsProp::DataSources, name))
      error = LocaliseText(u"The data source name \"%1\" is empty or taken."_s).arg(name);
    else if (servers.empty())
      error = LocaliseText(u"Choose at least one connection for the data source."_s);
    TDataSource source;
    source.Name = name;
    // Both times are set from a single reading of the clock, so a new data source starts with them
    // equal.
    source.CreateTime = source.ModifyTime = QDateTime::currentSecsSinceEpoch();
    if (error.isEmpty() && LinkServers(source, servers, added, error))
      object = AddTop(source, posts);
    // The workspace window lists the new data source when the list is fetched again, with it selected.
    if (object)
      posts.push_back({"ChartsObjectListFetched", FCharts, {}, reinterpret_cast<void*>(object)});
    if (object)
      std::erase_if(FImportServers, [&](TDeverirHandle server) {
        return std::find(added.begin(), added.end(), server) != added.end();
      });
  }
  if (!error.isEmpty()) {
    ReportError(error);
    return 0;
  }
  for (const TDeverirHandle server : added)
    DestroyObject(server);
  PostAll(posts);
  return object;
}

// Returns false without a message when the handle is no data source, and with a reported one when
// a server is refused. Unlike AddDataSourceWithServers it changes an existing definition, so the
// change is marked and the list of sources is announced.
bool TChartsWorkspaceService::AddServersToDataSource(TDeverirHandle source, const TObjectList& servers)
{
  QString error;
  std::vector<TDeverirHandle> added;
  {
    const std::lock_guard lock(FChartsLock);
    const auto definition = FDefinitions.find(source);
    TDataSource* held = definition == FDefinitions.end() ? nullptr : std::get_if<TDataSource>(&definition->second);
    if (!held)
      return false;
    // LinkServers works on a copy. If the third of three servers is refused, the definition does
    // not keep the first two, because the copy is written back on success alone.
    TDataSource changed = *held;
    if (LinkServers(changed, servers, added, error)) {
      *held = changed;
      std::erase_if(FImportServers, [&](TDeverirHandle server) {
        return std::find(added.begin(), added.end(), server) != added.end();
      });
    }
  }
  if (!error.isEmpty()) {
    ReportError(error);
    return false;
  }
  for (const TDeverirHandle server : added)
    DestroyObject(server);
  MarkChangedOutsideHistory();
  PostAll({{"ChartsDataSourceSourceServerListChanged", source, {}, nullptr}});
  return true;
}

// Gives a connection new settings while the data sources go on naming it as before. The
// replacement is read and checked before the old session is closed, so a refused one leaves the
// connection open. EditImportServer passes the same server twice, once the dialog has changed it
// in place.
QString TChartsWorkspaceService::ReplaceSourceServer(TDeverirHandle source, TDeverirHandle server,
                                                     TDeverirHandle replacement)
{
  const TObjectList servers = SourceServers(source);
  if (std::find(servers.begin(), servers.end(), server) == servers.end())
    return LocaliseText(u"The connection is no source of the data source."_s);
  // Has to come before the test for equal kinds: a dangling server's kind is just inferred from
  // the join tree, and its replacement may well be of another one.
  if (IsDanglingServer(server))
    return ReplaceDanglingServer(source, server, replacement);
  // A file connection is an SQLite connection too.
  if (!replacement || ServerKindOfType(ObjectTypeOf(replacement)) != ServerKindOfType(ObjectTypeOf(server)))
    return LocaliseText(u"The connection can only take the settings of a connection of its own kind."_s);
  QString error;
  std::optional<QString> password;
  const std::optional<TConnection> taken = WorkspaceConnectionOf(replacement, password, error);
  if (!taken)
    return error;
  // The connection is closed on its old settings before it takes the new ones.
  CloseSourceServer(server);
  QString name;
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    const auto connection = HeldConnectionOf(server, name);
    if (connection == FConnections.end())
      return LocaliseText(u"The connection %1 is gone."_s).arg(name);
    // The data sources name the connection: it keeps its name and takes everything else.
    *connection = *taken;
    // The copy above brought the replacement's name with it. Definitions, passwords and server
    // objects are all found by the old name, so it is put back at once, while the lock is held.
    connection->Name = name;
    if (password)
      FPasswords[name] = *password;
    FDeclinedLinkedFiles.erase(name);
    for (const auto& [object, definition] : FDefinitions)
      if (const TDataSource* held = std::get_if<TDataSource>(&definition))
        if (held->UsesConnection(name))
          posts.push_back({DataSourceRereadPost, object, {}, nullptr});
  }
  FillConnectionFromJson(server, ConnectionToJson(replacement));
  // The object is given the workspace's name again. When an edited server replaces itself, a name
  // changed in the dialog would otherwise part the object from the connection it stands for.
  TObjectWriter(server).Set(ServerProp::Name, name);
  MarkChangedOutsideHistory();
  posts.push_back({"ChartsDataSourceSourceServerListChanged", source, {}, nullptr});
  PostAll(posts);
  return {};
}

namespace {

// The tables and views the data source's join tree reads, each once.
QStringList SourceTables(const TDataSource& source)
{
  QStringList tables;
  for (const TDataSourceNode& node : source.Nodes)
    if ((node.Type == TJoinTreeNodeType::Table || node.Type == TJoinTreeNodeType::View) && node.Collection.isEmpty() &&
        !tables.contains(node.Object))
      tables << node.Object;
  return tables;
}

} // namespace

// Tells whether a connection could serve the data source, with the reason if not. The kind is
// compared first, then the tables or collections are looked for in a folder, in a file or on a
// server. Call it without FChartsLock, as it may have to wait for a database.
QString TChartsWorkspaceService::MissingSourceObjects(const TDataSource& source, const TConnection& connection,
                                                      const TConnectionSettings& settings)
{
  const bool documents = std::any_of(source.Nodes.begin(), source.Nodes.end(), ReadsDocuments);
  if (documents != (connection.Kind == TWorkspaceConnectionKind::MONGODB))
    return documents ? LocaliseText(u"The data source reads collections, which only a MongoDB connection holds."_s)
                     : LocaliseText(u"The data source reads tables, which a MongoDB connection does not hold."_s);
  if (documents)
    return FolderCollectionsError(settings.DatabasePath, source);
  const QStringList tables = SourceTables(source);
  if (connection.Kind == TWorkspaceConnectionKind::SQLITE)
    return LinkedFileError(settings.DatabasePath, tables);
  QString error;
  // The lease is kept until the method returns, so the pooled connection is not given away while
  // the table list is read from it.
  TConnectionPool::TLease lease = FConnectionPool.Acquire(settings, error);
  if (!lease)
    return error;
  QStringList held;
  error = lease.Executor().Run([&held](QSqlDatabase& database) {
    held = database.tables(QSql::AllTables);
    return QString();
  });
  if (!error.isEmpty())
    return error;
  QStringList missing;
  // A database may list its tables with their schema. A data source that reads orders is satisfied
  // by orders or sales.orders, but not by preorders, since the dot is part of the comparison.
  for (const QString& table : tables)
    if (!held.contains(table, Qt::CaseInsensitive) &&
        std::none_of(held.begin(), held.end(), [&](const QString& name) {
          return name.endsWith(u'.' + table, Qt::CaseInsensitive);
        }))
      missing << table;
  if (missing.isEmpty())
    return {};
  return LocaliseText(u"The connection %1 lacks the tables the data source reads: %2."_s)
    .arg(connection.Name, missing.join(u", "_s));
}

// Replaces a name the data source uses but no connection stands behind. It runs in three steps: it
// copies the definition under the lock, checks the replacement without the lock, and changes the
// definition under a second lock. Here the data source takes the replacement's name, whereas
// ReplaceSourceServer keeps the old one.
QString TChartsWorkspaceService::ReplaceDanglingServer(TDeverirHandle source, TDeverirHandle server,
                                                       TDeverirHandle replacement)
{
  QString dangling;
  TDataSource before;
  {
    const std::lock_guard lock(FChartsLock);
    for (const auto& [name, object] : FDanglingServers)
      if (object == server)
        dangling = name;
    const auto definition = FDefinitions.find(source);
    const TDataSource* held =
      definition == FDefinitions.end() ? nullptr : std::get_if<TDataSource>(&definition->second);
    if (!held || dangling.isEmpty())
      return LocaliseText(u"The connection is no source of the data source."_s);
    before = *held;
  }
  // The connection the data source would read: one of the workspace's, or a saved one of the user's
  // that the workspace takes a copy of; it must hold what the data source reads before anything
  // changes.
  QString error;
  TConnectionSettings settings;
  // A workspace connection gives its settings by name; any other server is read directly. In the
  // second case nothing is added to the workspace yet, so a replacement that fails the check
  // leaves no copy behind.
  std::optional<TConnection> candidate = ConnectionOfServer(replacement);
  if (candidate) {
    error = ConnectionSettings(candidate->Name, settings);
  } else if (replacement && IsServerType(ObjectTypeOf(replacement))) {
    std::optional<QString> password;
    candidate = WorkspaceConnectionOf(replacement, password, error);
    if (candidate && !ServerConnectionSettings(replacement, QString(), settings, error))
      candidate.reset();
  }
  if (!candidate || !error.isEmpty())
    return error.isEmpty() ? LocaliseText(u"The object is not a connection."_s) : error;
  if (error = MissingSourceObjects(before, *candidate, settings); !error.isEmpty())
    return error;
  TDeverirHandle gone = 0;
  {
    const std::lock_guard lock(FChartsLock);
    // Looked up anew, because the data source may have been removed while the replacement was
    // being checked.
    const auto definition = FDefinitions.find(source);
    TDataSource* held = definition == FDefinitions.end() ? nullptr : std::get_if<TDataSource>(&definition->second);
    if (!held)
      return LocaliseText(u"The object is no data source of this workspace."_s);
    // A server of the workspace gives its own name back; a saved one is copied in now, after the
    // check has passed. The copy may have got a number, so the returned name has to be used and
    // not the object's.
    const QString name = TakeConnection(replacement, error);
    if (name.isEmpty())
      return error;
    if (held->Connection == dangling)
      held->Connection = name;
    std::replace(held->MoreConnections.begin(), held->MoreConnections.end(), dangling, name);
    // The connection it now reads stands once, as its main connection or as a further one.
    std::vector<QString> further;
    // The replacement may already be among the sources. With Old as main connection, Sales and
    // Archive as further ones, and Old replaced by Sales, the result is Sales as main and Archive
    // alone as further. The first place of each name is kept, so the order does not change.
    for (const QString& other : held->MoreConnections)
      if (other != held->Connection && std::find(further.begin(), further.end(), other) == further.end())
        further.push_back(other);
    held->MoreConnections = further;
    // Checked after the definition has changed, so this source no longer counts. The placeholder
    // object is shared by name and is destroyed only when no other data source still refers to it,
    // and then after the lock is released.
    const bool named = std::any_of(FDefinitions.begin(), FDefinitions.end(), [&](const auto& item) {
      const TDataSource* other = std::get_if<TDataSource>(&item.second);
      return other && other->UsesConnection(dangling);
    });
    if (!named) {
      FDanglingServers.erase(dangling);
      gone = server;
    }
    // The join tree objects depend on the kind of the main connection, which may differ from the
    // one the placeholder stood for. They are rebuilt with its number, or with 0 when the
    // workspace does not hold the main connection.
    const auto connection = std::find_if(FConnections.begin(), FConnections.end(),
                                         [&](const TConnection& each) { return each.Name == held->Connection; });
    RebuildJoinTreeObjects(source, *held, connection == FConnections.end() ? 0 : int32_t(connection->Kind));
  }
  if (gone)
    DestroyObject(gone);
  MarkChangedOutsideHistory();
  PostAll({{DataSourceRereadPost, source, {}, nullptr},
           {"ChartsDataSourceSourceServerListChanged", source, {}, nullptr}});
  return {};
}

QString TChartsWorkspaceService::PrepareImportServerForEditing(TDeverirHandle server)
{
  if (!server || !IsServerType(ObjectTypeOf(server)))
    return LocaliseText(u"The connection to edit is gone."_s);
  // The settings are taken before the dialog changes the server in place, so that EditImportServer
  // can put them back. There is one slot: preparing another server replaces the edit that was
  // open.
  const QJsonObject settings = ConnectionToJson(server);
  const std::lock_guard lock(FChartsLock);
  FEditedImportServer = TEditedImportServer{server, settings};
  return {};
}

bool TChartsWorkspaceService::IsEditedImportServer(TDeverirHandle server)
{
  const std::lock_guard lock(FChartsLock);
  return server && FEditedImportServer && FEditedImportServer->Server == server;
}

QString TChartsWorkspaceService::EditImportServer(TDeverirHandle source)
{
  std::optional<TEditedImportServer> edited;
  {
    const std::lock_guard lock(FChartsLock);
    // The swap takes the edit out of the slot, so a second call finds none while this one is
    // running.
    edited.swap(FEditedImportServer);
  }
  if (!edited)
    return LocaliseText(u"No connection of the data source is being edited."_s);
  const QString error = ReplaceSourceServer(source, edited->Server, edited->Server);
  // A refused edit leaves the connection on the settings the data source still reads, and the
  // edit open for another try.
  if (!error.isEmpty() && ObjectTypeOf(edited->Server) != 0) {
    // Type 0 means that the object no longer exists, and nothing can be restored then. Otherwise
    // the snapshot goes back into the server, since the dialog had already written the refused
    // settings into it.
    FillConnectionFromJson(edited->Server, edited->Settings);
    const std::lock_guard lock(FChartsLock);
    // Another edit may have been opened in the meantime; it keeps the slot and this one is
    // dropped.
    if (!FEditedImportServer)
      FEditedImportServer = std::move(edited);
  }
  return error;
}

// Makes the workspace the owner of a connection the data source has so far read from the user's
// saved ones. True means that the workspace holds it, whether from before or from now on.
bool TChartsWorkspaceService::ConvertLinkedServerToImportServer(TDeverirHandle source, TDeverirHandle server)
{
  if (!server || !Holds(ChartsProp::DataSources, source))
    return false;
  // Nothing is known of a connection the workspace does not hold but its name.
  if (IsDanglingServer(server)) {
    ReportError(LocaliseText(u"The connection %1 is not in this workspace, and its settings are unknown: choose "
                             "another connection for the data source."_s)
                  .arg(ObjectNameOf(server)));
    return false;
  }
  // A connection of the workspace's that the data source reads is the workspace's already.
  const TObjectList servers = SourceServers(source);
  // SourceServers can return saved connections as well, so being listed is not enough: one that
  // belongs to the saved connections still has to be copied.
  if (std::find(servers.begin(), servers.end(), server) != servers.end() && !IsSavedServer(Context(), server))
    return true;
  // A saved connection is copied into the workspace file under its name, and the data source
  // reads the copy: one it read where it was saved goes on by that name.
  const QString name = ObjectNameOf(server);
  if (!AddServersToDataSource(source, TObjectList{server}))
    return false;
  // The other data sources that name it read the copy from now on too.
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    // No other definition has to change. SourceServers asks the workspace for a name before it
    // asks the saved connections, so the same name leads to the copy as soon as it is there. The
    // given source is left out because AddServersToDataSource has already announced its change.
    for (const auto& [object, definition] : FDefinitions)
      if (const TDataSource* held = std::get_if<TDataSource>(&definition);
          held && object != source && held->UsesConnection(name))
        posts.insert(posts.end(), {{DataSourceRereadPost, object, {}, nullptr},
                                   {"ChartsDataSourceSourceServerListChanged", object, {}, nullptr}});
  }
  PostAll(posts);
  return true;
}

// Call it with FChartsLock held. Each name has one object, so a handle can stand for its
// connection in comparisons and look-ups. The result is 0 when the workspace does not hold the
// name or the object cannot be made; nothing is stored then, and a later call tries again.
TDeverirHandle TChartsWorkspaceService::ConnectionServer(const QString& name)
{
  if (const auto made = FConnectionServers.find(name); made != FConnectionServers.end())
    return made->second;
  const auto connection =
    std::find_if(FConnections.begin(), FConnections.end(), [&](const TConnection& held) { return held.Name == name; });
  if (connection == FConnections.end())
    return 0;
  RegisterServerTypes();
  const TServerKind kind = ServerKindOfWorkspace(connection->Kind);
  // A file imported into the workspace is its file connection, which knows the file.
  const bool imported = kind == TServerKind::Sqlite && !connection->ImportFileType.isEmpty();
  const TDeverirHandle server =
    CreateObject(TObjectType(imported ? ObjectTypeNumber::ChartsFileServer : ServerTypeOf(kind)), 0);
  if (!server)
    return 0;
  {
    TObjectWriter writer(server);
    writer.Set(ServerProp::Name, connection->Name);
    if (imported)
      writer.Set(ChartsFileServerProp::FileDatabaseName, connection->DatabasePath);
  }
  if (imported)
    WriteImportedFileOf(server, connection->ImportSourceFile, connection->ImportFileType);
  {
    TObjectWriter writer(ActiveSettingsOf(server));
    // Each kind takes just the settings it is opened by: a file and its cipher, a document folder,
    // or a host with port, user and database. The password is not among them; the workspace keeps
    // it in FPasswords.
    if (kind == TServerKind::Sqlite) {
      SetSetting(writer, kind, SettingsKey::DatabaseFile, connection->DatabasePath);
      SetSetting(writer, kind, SettingsKey::IsEncrypted, connection->Encrypted);
      SetSetting(writer, kind, SettingsKey::CipherName, connection->CipherName);
      SetSetting(writer, kind, SettingsKey::CipherLegacyPageSize, int32_t(connection->CipherLegacyPageSize));
    } else if (kind == TServerKind::MongoDb && !connection->FolderPath.isEmpty()) {
      writer.Set(MongoDbProp::DocumentFolder, connection->FolderPath);
    } else {
      SetSetting(writer, kind, SettingsKey::Hostname, connection->Host);
      SetSetting(writer, kind, SettingsKey::Port, uint32_t(connection->Port));
      SetSetting(writer, kind, SettingsKey::Username, connection->User);
      SetSetting(writer, kind, SettingsKey::InitialDatabase, connection->Database);
    }
  }
  // Entered after all the settings are written, so the object found under a name is a complete
  // one.
  FConnectionServers.emplace(name, server);
  return server;
}

TDeverirHandle TChartsWorkspaceService::DanglingServer(const QString& name, const TDataSource& source)
{
  if (const auto made = FDanglingServers.find(name); made != FDanglingServers.end())
    return made->second;
  RegisterServerTypes();
  const bool documents = std::any_of(source.Nodes.begin(), source.Nodes.end(), ReadsDocuments);
  const TDeverirHandle server =
    CreateObject(TObjectType(ServerTypeOf(documents ? TServerKind::MongoDb : TServerKind::Sqlite)), 0);
  if (!server)
    return 0;
  TObjectWriter(server).Set(ServerProp::Name, name);
  FDanglingServers.emplace(name, server);
  return server;
}

bool TChartsWorkspaceService::IsDanglingServer(TDeverirHandle server)
{
  const std::lock_guard lock(FChartsLock);
  return server && std::any_of(FDanglingServers.begin(), FDanglingServers.end(),
                               [server](const auto& item) { return item.second == server; });
}

TObjectList TChartsWorkspaceService::SourceServers(TDeverirHandle source)
{
  std::vector<QString> names;
  TDataSource held;
  {
    const std::lock_guard lock(FChartsLock);
    const auto definition = FDefinitions.find(source);
    const TDataSource* found = definition == FDefinitions.end() ? nullptr : std::get_if<TDataSource>(&definition->second);
    if (!found || !Holds(ChartsProp::DataSources, source))
      return {};
    // Copied because the lock is released and taken again for each name below, and the definition
    // may change in between.
    held = *found;
  }
  if (!held.Connection.isEmpty())
    names.push_back(held.Connection);
  names.insert(names.end(), held.MoreConnections.begin(), held.MoreConnections.end());
  TObjectList servers;
  for (const QString& name : names) {
    TDeverirHandle server = 0;
    {
      const std::lock_guard lock(FChartsLock);
      server = ConnectionServer(name);
    }
    // The saved connections are read without the lock: reading them tells their observers.
    if (!server)
      server = SavedServerNamed(Context(), name);
    if (!server) {
      const std::lock_guard lock(FChartsLock);
      server = DanglingServer(name, held);
    }
    if (server)
      servers.push_back(server);
  }
  return servers;
}

namespace {

// The nodes of a join tree read from the data source's main connection, and a data source needs
// one connection at least.
bool CannotDoWithout(const TDataSource& source, const QString& connection)
{
  // With A as main connection, B as a further one and an empty join tree, A can go and B takes its
  // place. Once the tree has a node, A has to stay. B can go in both cases, since it is not the
  // main connection.
  return source.Connection == connection && (!source.Nodes.empty() || source.MoreConnections.empty());
}

} // namespace

std::optional<TConnection> TChartsWorkspaceService::ConnectionOfServer(TDeverirHandle server)
{
  const std::lock_guard lock(FChartsLock);
  for (const auto& [name, object] : FConnectionServers)
    if (object == server && server) {
      const auto connection = std::find_if(FConnections.begin(), FConnections.end(),
                                           [&](const TConnection& held) { return held.Name == name; });
      if (connection != FConnections.end())
        return *connection;
    }
  return std::nullopt;
}

// A file imported into a database of the workspace keeps only that database, not the options it
// was read with: there is nothing of it to edit. A document folder is edited as its folder.
bool TChartsWorkspaceService::IsSourceServerEditable(TDeverirHandle server)
{
  const std::optional<TConnection> connection = ConnectionOfServer(server);
  if (!connection || !connection->ImportFileType.isEmpty())
    return false;
  // The kind is taken to its dialog number and through ImportKindOf, so the answer agrees with
  // what PrepareImportServer can offer: MySQL, PostgreSQL, SQLite and MariaDB pass, while a
  // MongoDB connection passes by its folder alone.
  return IsDocumentFolder(*connection) ||
         ImportKindOf(ConnTypeOfKind(ServerKindOfWorkspace(connection->Kind))).has_value();
}

// Applies the same rule by which RemoveSourceServer refuses, so the program can tell beforehand
// whether a workspace connection can be removed.
bool TChartsWorkspaceService::IsSourceServerInUse(TDeverirHandle source, TDeverirHandle server)
{
  const std::optional<TConnection> connection = ConnectionOfServer(server);
  const std::lock_guard lock(FChartsLock);
  const auto definition = FDefinitions.find(source);
  const TDataSource* held = definition == FDefinitions.end() ? nullptr : std::get_if<TDataSource>(&definition->second);
  if (!held || !connection)
    return false;
  return CannotDoWithout(*held, connection->Name);
}

// Removes the connection from this data source and not from the workspace: FConnections keeps it,
// and other data sources that use it are not touched.
QString TChartsWorkspaceService::RemoveSourceServer(TDeverirHandle source, TDeverirHandle server)
{
  std::optional<QString> connection;
  if (const std::optional<TConnection> held = ConnectionOfServer(server))
    connection = held->Name;
  {
    const std::lock_guard lock(FChartsLock);
    // A connection the workspace does not hold goes by the name the data source gives it.
    for (const auto& [name, object] : FDanglingServers)
      if (object == server && server)
        connection = name;
    const auto definition = FDefinitions.find(source);
    TDataSource* held = definition == FDefinitions.end() ? nullptr : std::get_if<TDataSource>(&definition->second);
    if (!held || !Holds(ChartsProp::DataSources, source))
      return LocaliseText(u"The object is no data source of this workspace."_s);
    const auto further = connection ? std::find(held->MoreConnections.begin(), held->MoreConnections.end(), *connection)
                                    : held->MoreConnections.end();
    if (!connection || (held->Connection != *connection && further == held->MoreConnections.end()))
      return LocaliseText(u"The connection is no source of the data source."_s);
    if (CannotDoWithout(*held, *connection))
      return LocaliseText(u"The connection is in use and cannot be deleted."_s);
    if (further != held->MoreConnections.end()) {
      held->MoreConnections.erase(further);
    } else {
      // CannotDoWithout has returned false for the main connection, so MoreConnections has at
      // least one entry and front() is valid. With A as main and B and C as further ones, removing
      // A leaves B as main and C as further.
      held->Connection = held->MoreConnections.front();
      held->MoreConnections.erase(held->MoreConnections.begin());
    }
  }
  MarkChangedOutsideHistory();
  PostAll({{"ChartsDataSourceSourceServerListChanged", source, {}, nullptr}});
  return {};
}

namespace {

// The user's saved connections of the context, read from their file first; nil when there are
// none to write into.
TDeverirHandle SavedConnectionsOf(TDeverirHandle context, QString& error)
{
  const TDeverirHandle project = ContextLocalProjectOf(context);
  if (!project || !FetchLocalProject(context, project, error)) {
    // The reading may fail with a reason of its own, which is kept. The general text covers a
    // context without saved connections and a failure that gave no reason.
    if (error.isEmpty())
      error = LocaliseText(u"The saved connections are not available."_s);
    return 0;
  }
  return project;
}

// The name, or the first "name (n)" from 2, that no saved connection of the project has.
QString FreeConnectionName(TDeverirHandle project, const QString& name)
{
  // Names are compared without regard to case: with sales already saved, Sales becomes "Sales
  // (2)". If the children cannot be read as a list, no name counts as taken.
  const std::optional<TPropertyValue> children = ReadObjectProperty(project, ProjectProp::Children);
  QStringList taken;
  if (const TObjectList* list = children ? std::get_if<TObjectList>(&*children) : nullptr)
    for (const TDeverirHandle child : *list)
      taken << ObjectNameOf(child);
  QString free = name;
  for (int number = 2; taken.contains(free, Qt::CaseInsensitive); ++number)
    free = u"%1 (%2)"_s.arg(name, QString::number(number));
  return free;
}

} // namespace

TDeverirHandle TChartsWorkspaceService::PrepareDuplicateServerToProject(TDeverirHandle server)
{
  QString error;
  // Connections of this workspace alone can be duplicated; for other servers the result is 0
  // without a message. A failure to read the saved connections does leave a reason, and that is
  // reported.
  const TDeverirHandle project = ConnectionOfServer(server) ? SavedConnectionsOf(Context(), error) : 0;
  if (!project) {
    if (!error.isEmpty())
      ReportError(error);
    return 0;
  }
  // Below the saved connections but in none of their lists: the dialog saves its copy there, as a
  // plain connection of its kind (a file connection's copy is an SQLite connection).
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  const TDeverirHandle prepared = kind ? CreateObject(TObjectType(ServerTypeOf(*kind)), project) : 0;
  if (!prepared)
    return 0;
  FillConnectionFromJson(prepared, ConnectionToJson(server));
  const std::lock_guard lock(FChartsLock);
  // Kept in a list so that FinishDuplicateServerToProject can recognise the object, and
  // ReleaseServerObjects can destroy it if the dialog never finishes.
  FDuplicatedServers.push_back(prepared);
  return prepared;
}

// Destroys the object the dialog worked on. A handle that is not in the list, or was finished
// before, is ignored, so the call cannot destroy some other server.
void TChartsWorkspaceService::FinishDuplicateServerToProject(TDeverirHandle prepared)
{
  {
    const std::lock_guard lock(FChartsLock);
    const auto found = std::find(FDuplicatedServers.begin(), FDuplicatedServers.end(), prepared);
    if (!prepared || found == FDuplicatedServers.end())
      return;
    FDuplicatedServers.erase(found);
  }
  DestroyObject(prepared);
}

// Saves a source of the data source among the user's connections directly, without the dialog
// PrepareDuplicateServerToProject serves. The data source goes on reading the workspace's
// connection.
QString TChartsWorkspaceService::CreateServerInProject(TDeverirHandle source, TDeverirHandle server)
{
  const TObjectList servers = SourceServers(source);
  if (std::find(servers.begin(), servers.end(), server) == servers.end())
    return LocaliseText(u"The connection is no source of the data source."_s);
  QString error;
  const TDeverirHandle project = SavedConnectionsOf(Context(), error);
  if (!project)
    return error;
  // The free name is chosen before the new connection is created. Afterwards the new one would be
  // among the project's children, and its own name could count as taken.
  const QString name = FreeConnectionName(project, ObjectNameOf(server));
  const TDeverirHandle created = ConnectionFromJson(project, ConnectionToJson(server));
  if (!created)
    return LocaliseText(u"The connection could not be saved."_s);
  // Naming it writes the saved connections and tells their observers.
  TObjectWriter(created).Set(ServerProp::Name, name);
  return {};
}

void TChartsWorkspaceService::ReleaseServerObjects()
{
  ReleaseImportFileSessions();
  std::vector<TDeverirHandle> objects;
  {
    const std::lock_guard lock(FChartsLock);
    // The swap has to come first, while objects is still empty, as it leaves FImportServers with
    // what objects held. The other lists are then appended and cleared, so no handle can be found
    // through the service once its object is being destroyed.
    objects.swap(FImportServers);
    for (const auto& [name, server] : FConnectionServers)
      objects.push_back(server);
    FConnectionServers.clear();
    for (const auto& [name, server] : FDanglingServers)
      objects.push_back(server);
    FDanglingServers.clear();
    objects.insert(objects.end(), FDuplicatedServers.begin(), FDuplicatedServers.end());
    FDuplicatedServers.clear();
  }
  for (const TDeverirHandle object : objects)
    DestroyFileServer(object);
}

// The name has to match exactly, case included, since data sources refer to connections by the
// text they stored. The result is 0 for an empty name, for saved connections that cannot be read,
// or when no server has the name. Call it without FChartsLock, as SourceServers does.
TDeverirHandle SavedServerNamed(TDeverirHandle context, const QString& name)
{
  const TDeverirHandle project = ContextLocalProjectOf(context);
  if (!project || name.isEmpty())
    return 0;
  // Read from their file once; later asks take the project as it stands.
  if (QString error; !IsLocalProjectRead(project) && !FetchLocalProject(context, project, error))
    return 0;
  const std::optional<TPropertyValue> children = ReadObjectProperty(project, ProjectProp::Children);
  const TObjectList* list = children ? std::get_if<TObjectList>(&*children) : nullptr;
  if (!list)
    return 0;
  const auto saved = std::find_if(list->begin(), list->end(), [&](TDeverirHandle child) {
    return IsServerType(ObjectTypeOf(child)) && ObjectNameOf(child) == name;
  });
  return saved == list->end() ? 0 : *saved;
}

bool IsSavedServer(TDeverirHandle context, TDeverirHandle server)
{
  const TDeverirHandle project = ContextLocalProjectOf(context);
  // Goes by the parent alone: the server has to stand directly below the local project. The server
  // objects this service makes for its own connections are created with parent 0, which lets
  // ConvertLinkedServerToImportServer tell the two apart.
  return server && project && ParentOf(server) == project;
}

} // namespace Engine
