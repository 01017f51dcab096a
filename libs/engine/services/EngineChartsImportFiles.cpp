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

// Gives the import the file the connection was imported from; empty when it could read it, else
// why not, naming the file.
QString StartFromImportedFile(TImportFormService& import, const TConnection& connection)
{
  import.SetImportType(connection.ImportFileType.toInt());
  TDeverirHandle source = 0;
  if (import.InsertSource(0, connection.ImportSourceFile, source))
    return {};
  const QString reason = source ? ImportFilePropertyOf<QString>(source, ImportSourceProp::ErrorMsg) : QString();
  const QString shown = QDir::toNativeSeparators(connection.ImportSourceFile);
  return reason.isEmpty() ? LocaliseText(u"The file %1 cannot be imported again."_s).arg(shown)
                          : LocaliseText(u"The file %1 cannot be imported again: %2"_s).arg(shown, reason);
}

} // namespace

TDeverirHandle TChartsWorkspaceService::PrepareImportFile(TDeverirHandle fileServer)
{
  if (fileServer) {
    const std::optional<TConnection> connection = ConnectionOfServer(fileServer);
    if (!connection || connection->ImportFileType.isEmpty()) {
      ReportError(LocaliseText(u"The connection is no file imported into the workspace."_s));
      return 0;
    }
  }
  const QString folder = EngineDataFolder() + u"/Imported Files"_s;
  if (!QDir().mkpath(folder)) {
    ReportError(LocaliseText(u"The data folder \"%1\" cannot hold imported files."_s).arg(QDir::toNativeSeparators(folder)));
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
  // A file imported again starts from the file it came from; one that cannot be read any more
  // refuses the session, named with the reason.
  const std::optional<TConnection> connection = fileServer ? ConnectionOfServer(fileServer) : std::nullopt;
  if (const QString error = connection ? StartFromImportedFile(*import, *connection) : QString(); !error.isEmpty()) {
    EndImportFileSession(object, false);
    ReportError(error);
    return 0;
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
  TObjectWriter writer(fileServer);
  writer.Set(ServerProp::ImportFileType, type);
  writer.Set(ServerProp::ImportSourceFile, location);
  writer.Set(ChartsFileServerProp::SourceFile, location);
  writer.Set(ChartsFileServerProp::FileType, type.toInt());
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
  if (const QString error = StampImportedFile(*held); !error.isEmpty())
    return RefuseImportFile(session, *held, error);
  const QString location = ImportFilePropertyOf<QString>(held->Server, ServerProp::ImportSourceFile);
  const QString type = ImportFilePropertyOf<QString>(held->Server, ServerProp::ImportFileType);
  // Checked against the tables the data source reads and re-read by every data source on it. The
  // new database is no stand-in for the old one: a discarded change leaves the old one read.
  const QString database = DatabaseFileOf(held->Server);
  if (const QString error = PointFileConnectionAt(source, fileServer, database, false); !error.isEmpty())
    return RefuseImportFile(session, *held, error);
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
  FreeImportFileSession(session, *held, true);
  return true;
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
