// Files imported into a charts workspace. A session holds what one file import needs: a prepared
// SQLite server over a database file of its own in the data folder, and the import form service
// that the wizard drives and that imports into that server. Adding the session makes the server a
// connection of the workspace that knows the file it came from; an update points a data source's
// file connection at the new database.
#include "services/EngineChartsFormService.h"
#include "store/EngineCallbacks.h"
#include "store/EngineDataFiles.h"
#include "services/EngineImportForm.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "sql/EngineServers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

namespace SessionProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartsDataSourceImportFileSession.tbl"
#include "PropertyConstants.inc"
} // namespace SessionProp


void RegisterSessionType()
{
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterObjectType(ObjectTypeNumber::ChartsDataSourceImportFileSession,
                       {{SessionProp::FileServer, {TPropertyKind::Handle}},
                        {SessionProp::ImportFormService, {TPropertyKind::Interface}}});
  });
}

// The database file the server imports into: the host may have chosen another than the one
// the session was prepared with.
QString DatabaseFileOf(TDeverirHandle server)
{
  const int32_t number = SettingsProperty(TServerKind::Sqlite, SettingsKey::DatabaseFile);
  return number < 0 ? QString() : ReadText(ActiveSettingsOf(server), number);
}

template <class T>
T ImportFilePropertyOf(TDeverirHandle object, int32_t property)
{
  return ReadPlain<T>(object, property).value_or(T{});
}

// Gives the import the file to start from, read as a file of the connection's kind unless its
// name says another; empty when it could read it, else why not, naming the file. again: the file
// is the one the connection was imported from.
QString StartFromFile(TImportFormService& import, const QString& importType, const QString& file, bool again)
{
  import.SetImportType(importType.toInt());
  TDeverirHandle source = 0;
  if (import.InsertSource(0, file, source))
    return {};
  QString reason = source ? ImportFilePropertyOf<QString>(source, ImportSourceProp::ErrorMsg) : QString();
  if (reason.isEmpty())
    reason = import.LastTold();
  const QString shown = QDir::toNativeSeparators(file);
  if (again)
    return reason.isEmpty() ? LocaliseText(u"The file %1 cannot be imported again."_s).arg(shown)
                            : LocaliseText(u"The file %1 cannot be imported again: %2"_s).arg(shown, reason);
  return reason.isEmpty() ? LocaliseText(u"The file %1 cannot be imported."_s).arg(shown)
                          : LocaliseText(u"The file %1 cannot be imported: %2"_s).arg(shown, reason);
}

// Runs the import of the file the session started from into the session's database; empty when
// every table came in, else why not. The one table of a file of one table keeps the name of the
// one table the data source reads, so that a file of another name stands in for the old one.
QString ImportIntoSession(TImportFormService& import, const QString& path, const QStringList& tables)
{
  const TObjectList mappings = ReadChildren(import.Import(), ImportProp::TableMappings);
  if (mappings.size() == 1 && QSet<QString>(tables.begin(), tables.end()).size() == 1)
    TObjectWriter(mappings.front()).Set(ImportTableMappingProp::TargetTableName, tables.front());
  const bool ran = import.PrepareStart() && import.RunFlow();
  if (ran && ImportFilePropertyOf<bool>(import.ProgressInfo(), ImportProgressProp::ImportSuccess))
    return {};
  // A run that went says why in its last message; one that could not start was told why.
  QString reason = import.LastTold();
  if (const TTextList messages = ImportFilePropertyOf<TTextList>(import.ProgressInfo(),
                                                                 ImportProgressProp::ProgressMessages);
      !messages.empty() && (ran || reason.isEmpty()))
    reason = messages.back();
  const QString shown = QDir::toNativeSeparators(path);
  return reason.isEmpty() ? LocaliseText(u"The file %1 cannot be imported."_s).arg(shown)
                          : LocaliseText(u"The file %1 cannot be imported: %2"_s).arg(shown, reason);
}

} // namespace

TDeverirHandle TChartsWorkspaceService::PrepareImportFile(TDeverirHandle fileServer)
{
  std::optional<TConnection> connection;
  if (fileServer) {
    connection = ConnectionOfServer(fileServer);
    if (!connection || connection->ImportFileType.isEmpty()) {
      ReportError(LocaliseText(u"The connection is no file imported into the workspace."_s));
      return 0;
    }
  }
  QString error;
  // A file imported again starts from the file it came from.
  const TDeverirHandle session =
    OpenImportFileSession(fileServer, connection ? connection->ImportSourceFile : QString(), error);
  if (!session && !error.isEmpty())
    ReportError(error);
  return session;
}

TDeverirHandle TChartsWorkspaceService::OpenImportFileSession(TDeverirHandle fileServer, const QString& startFile,
                                                               QString& error)
{
  const QString folder = EngineDataFolder() + u"/Imported Files"_s;
  if (!QDir().mkpath(folder)) {
    error = LocaliseText(u"The data folder \"%1\" cannot hold imported files."_s).arg(QDir::toNativeSeparators(folder));
    return 0;
  }
  RegisterSessionType();
  TImportFileSession session;
  session.FileServer = fileServer;
  const QString database = folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".sqlite"_s;
  session.Server = PrepareImportServer(ConnTypeOfKind(TServerKind::Sqlite), 0);
  if (!session.Server)
    return 0;
  {
    TObjectWriter writer(ActiveSettingsOf(session.Server));
    if (const int32_t number = SettingsProperty(TServerKind::Sqlite, SettingsKey::DatabaseFile); number >= 0)
      writer.Set(number, database);
  }
  session.FormService = CreateFormService(Context(), FormTypeImport);
  const auto import = std::dynamic_pointer_cast<TImportFormService>(FindFormService(session.FormService));
  const TDeverirHandle object = import ? CreateObject(TObjectType(ObjectTypeNumber::ChartsDataSourceImportFileSession), 0) : 0;
  if (!object) {
    if (session.FormService)
      DeleteFormService(session.FormService);
    CancelImportServer(session.Server);
    return 0;
  }
  import->SetUsingHolder(session.Server);
  {
    TObjectWriter writer(object);
    writer.Set(SessionProp::FileServer, THandleRef{session.Server});
    writer.Set(SessionProp::ImportFormService, TInterfaceRef{session.FormService});
  }
  {
    const std::lock_guard lock(FChartsLock);
    FImportFileSessions.emplace(object, session);
  }
  // A file that cannot be read refuses the session, named with the reason.
  if (fileServer) {
    const std::optional<TConnection> connection = ConnectionOfServer(fileServer);
    error = connection ? StartFromFile(*import, connection->ImportFileType, startFile,
                                       startFile == connection->ImportSourceFile)
                       : LocaliseText(u"The connection is no file imported into the workspace."_s);
    if (!error.isEmpty()) {
      EndImportFileSession(object, false);
      return 0;
    }
  }
  return object;
}

std::optional<TChartsWorkspaceService::TImportFileSession> TChartsWorkspaceService::TakeImportFileSession(TDeverirHandle session)
{
  const std::lock_guard lock(FChartsLock);
  const auto found = FImportFileSessions.find(session);
  if (found == FImportFileSessions.end())
    return std::nullopt;
  const TImportFileSession held = found->second;
  FImportFileSessions.erase(found);
  return held;
}

void TChartsWorkspaceService::ReturnImportFileSession(TDeverirHandle session, const TImportFileSession& held)
{
  const std::lock_guard lock(FChartsLock);
  FImportFileSessions.emplace(session, held);
}

void TChartsWorkspaceService::WriteImportedFileOf(TDeverirHandle fileServer, const QString& location, const QString& type)
{
  TDeverirHandle import = 0;
  {
    TObjectWriter writer(fileServer);
    writer.Set(ServerProp::ImportFileType, type);
    writer.Set(ServerProp::ImportSourceFile, location);
    writer.Set(ChartsFileServerProp::SourceFile, location);
    writer.Set(ChartsFileServerProp::FileType, type.toInt());
    import = ReadHandle(fileServer, ChartsFileServerProp::Import);
    // The server's import says how its file is browsed for; it goes with the server.
    if (!import) {
      RegisterImportObjectTypes();
      import = CreateObject(TObjectType(ImportObjectType::Import), 0);
      writer.Set(ChartsFileServerProp::Import, THandleRef{import});
    }
  }
  if (!import)
    return;
  TObjectWriter writer(import);
  writer.Set(ImportProp::Extension, ImportTypeExtension(type.toInt()));
  writer.Set(ImportProp::Filter, ImportTypeFileFilter(type.toInt()));
}

void TChartsWorkspaceService::DestroyFileServer(TDeverirHandle server)
{
  if (ObjectTypeOf(server) == ObjectTypeNumber::ChartsFileServer)
    if (const TDeverirHandle import = ReadHandle(server, ChartsFileServerProp::Import))
      DestroyObject(import);
  DestroyObject(server);
}

QString TChartsWorkspaceService::StampImportedFile(const TImportFileSession& session)
{
  const auto import = std::dynamic_pointer_cast<TImportFormService>(FindFormService(session.FormService));
  const TObjectList sources = import ? ReadChildren(import->Import(), ImportProp::ImportSources) : TObjectList();
  const bool imported = import && ImportFilePropertyOf<bool>(import->ProgressInfo(), ImportProgressProp::ImportSuccess);
  if (sources.empty() || !imported || !QFileInfo(DatabaseFileOf(session.Server)).isFile())
    return LocaliseText(u"The file has not been imported yet."_s);
  const QString location = ImportFilePropertyOf<QString>(sources.front(), ImportSourceProp::SourceFileLocation);
  const int32_t type = ImportFilePropertyOf<int32_t>(sources.front(), ImportSourceProp::FileType);
  TObjectWriter writer(session.Server);
  // The connection is named after the file it was imported from; a taken name gets a number.
  if (ImportFilePropertyOf<QString>(session.Server, ServerProp::Name).trimmed().isEmpty())
    writer.Set(ServerProp::Name, QFileInfo(location).fileName());
  writer.Set(ServerProp::ImportFileType, QString::number(type));
  writer.Set(ServerProp::ImportSourceFile, location);
  return {};
}

TDeverirHandle TChartsWorkspaceService::AddDataSourceWithImportFile(const QString& name, TDeverirHandle session)
{
  const std::optional<TImportFileSession> held = TakeImportFileSession(session);
  const QString refusal = LocaliseText(u"The file import is no new import of this workspace."_s);
  if (!held) {
    ReportError(refusal);
    return 0;
  }
  const QString error = held->FileServer ? refusal : StampImportedFile(*held);
  const TDeverirHandle source = error.isEmpty() ? AddDataSourceWithServers(name, {held->Server}) : 0;
  if (!source) {
    RefuseImportFile(session, *held, error);
    return 0;
  }
  FreeImportFileSession(session, *held, true);
  return source;
}

bool TChartsWorkspaceService::AddImportFileToDataSource(TDeverirHandle source, TDeverirHandle session)
{
  const std::optional<TImportFileSession> held = TakeImportFileSession(session);
  const QString refusal = LocaliseText(u"The file import is no new import of this workspace."_s);
  if (!held) {
    ReportError(refusal);
    return false;
  }
  const QString error = held->FileServer ? refusal : StampImportedFile(*held);
  const TObjectList before = SourceServers(source);
  if (!error.isEmpty() || !AddServersToDataSource(source, {held->Server}) || SourceServers(source).size() == before.size())
    return RefuseImportFile(session, *held, error);
  FreeImportFileSession(session, *held, true);
  return true;
}

bool TChartsWorkspaceService::UpdateImportFileInDataSource(TDeverirHandle source, TDeverirHandle fileServer,
                                                           TDeverirHandle session)
{
  const std::optional<TImportFileSession> held = TakeImportFileSession(session);
  const QString refusal = LocaliseText(u"The file import is no new import of that connection."_s);
  if (!held) {
    ReportError(refusal);
    return false;
  }
  if (!fileServer || held->FileServer != fileServer)
    return RefuseImportFile(session, *held, refusal);
  if (const QString error = TakeImportedDatabase(source, fileServer, *held); !error.isEmpty())
    return RefuseImportFile(session, *held, error);
  FreeImportFileSession(session, *held, true);
  return true;
}

QString TChartsWorkspaceService::TakeImportedDatabase(TDeverirHandle source, TDeverirHandle fileServer,
                                                      const TImportFileSession& held)
{
  if (const QString error = StampImportedFile(held); !error.isEmpty())
    return error;
  const QString location = ImportFilePropertyOf<QString>(held.Server, ServerProp::ImportSourceFile);
  const QString type = ImportFilePropertyOf<QString>(held.Server, ServerProp::ImportFileType);
  // Checked against the tables the data source reads and re-read by every data source on it. The
  // new database is no stand-in for the old one: a discarded change leaves the old one read.
  const QString database = DatabaseFileOf(held.Server);
  if (const QString error = PointFileConnectionAt(source, fileServer, database, false); !error.isEmpty())
    return error;
  QString name;
  {
    const std::lock_guard lock(FChartsLock);
    const auto connection = HeldConnectionOf(fileServer, name);
    if (connection != FConnections.end()) {
      connection->ImportSourceFile = location;
      connection->ImportFileType = type;
      // What the workspace names is the new database from now on, not a re-linked file.
      FLinkedFileOrigins.erase(name);
    }
  }
  WriteImportedFileOf(fileServer, location, type);
  {
    TObjectWriter writer(fileServer);
    writer.Set(ChartsFileServerProp::FileDatabaseName, database);
  }
  MarkChangedOutsideHistory();
  return {};
}

QString TChartsWorkspaceService::ReimportLinkedFile(TDeverirHandle source, TDeverirHandle fileServer,
                                                    const QString& path, const QStringList& tables)
{
  if (const QString error = UnreadablePathError(path, false); !error.isEmpty())
    return error;
  QString error;
  const TDeverirHandle session = OpenImportFileSession(fileServer, QFileInfo(path).absoluteFilePath(), error);
  if (!session)
    return error.isEmpty() ? LocaliseText(u"The file cannot be imported."_s) : error;
  const std::optional<TImportFileSession> held = TakeImportFileSession(session);
  const auto import =
    held ? std::dynamic_pointer_cast<TImportFormService>(FindFormService(held->FormService)) : nullptr;
  error = import ? ImportIntoSession(*import, path, tables) : LocaliseText(u"The file cannot be imported."_s);
  if (error.isEmpty())
    error = TakeImportedDatabase(source, fileServer, *held);
  if (held)
    FreeImportFileSession(session, *held, error.isEmpty());
  return error;
}

bool TChartsWorkspaceService::RefuseImportFile(TDeverirHandle session, const TImportFileSession& held,
                                               const QString& error)
{
  ReturnImportFileSession(session, held);
  if (!error.isEmpty())
    ReportError(error);
  return false;
}

void TChartsWorkspaceService::CancelImportFile(TDeverirHandle session)
{
  const std::optional<TImportFileSession> held = TakeImportFileSession(session);
  if (!held)
    return;
  if (const auto import = std::dynamic_pointer_cast<TImportFormService>(FindFormService(held->FormService)))
  {
    import->StopFlow();
    // Its database goes once nothing writes into it any more.
    import->WaitForRunEnd();
  }
  FreeImportFileSession(session, *held, false);
}

void TChartsWorkspaceService::EndImportFileSession(TDeverirHandle session, bool keepDatabase)
{
  if (const std::optional<TImportFileSession> held = TakeImportFileSession(session))
    FreeImportFileSession(session, *held, keepDatabase);
}

void TChartsWorkspaceService::FreeImportFileSession(TDeverirHandle session, const TImportFileSession& held,
                                                    bool keepDatabase)
{
  const QString database = DatabaseFileOf(held.Server);
  DeleteFormService(held.FormService);
  CancelImportServer(held.Server); // nothing when the workspace took it
  DestroyObject(session);
  if (!keepDatabase) {
    QFile::remove(database);
    QFile::remove(database + u".import.log"_s);
  }
}

void TChartsWorkspaceService::ReleaseImportFileSessions()
{
  std::vector<TDeverirHandle> sessions;
  {
    const std::lock_guard lock(FChartsLock);
    for (const auto& [session, held] : FImportFileSessions)
      sessions.push_back(session);
  }
  for (const TDeverirHandle session : sessions)
    CancelImportFile(session);
}

} // namespace Engine
