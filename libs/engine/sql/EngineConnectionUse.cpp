// The saved connections at work: opening, using and closing them and their databases, switching
// their profile, marking and copying them, and copying saved queries and .sql files onto them.

#include "store/EngineAskPassword.h"
#include "store/EngineCallbacks.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineDbObjects.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineSavedQueries.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "sql/EngineSnippets.h"
#include "sql/EngineTableOperations.h"
#include "store/EngineTexts.h"

#include "cc_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// How many spans of work each connection has open.
struct TConnectionUses {
  std::mutex Lock;
  std::map<TDeverirHandle, int> Count;
};

TConnectionUses& ConnectionUses()
{
  static TConnectionUses uses;
  return uses;
}

bool IsConnection(TDeverirHandle object) { return IsServerType(ObjectTypeOf(object)); }

void ReportConnectionError(const QString& error, bool silent)
{
  if (const auto popError = Callbacks().PopError; popError && !silent && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
}

// Connects when the connection is not open, asking for a password its settings do not save.
// A password that fails is asked again next time.
bool ConnectServer(TDeverirHandle server, TCCChartsAskPasswordCallback ask, bool silent)
{
  if (!IsConnection(server))
    return false;
  if (IsServerConnected(server))
    return true;
  if (NeedsSessionPassword(server)) {
    QString host, user;
    int port = 0;
    ServerLoginOf(server, host, port, user);
    const std::optional<QString> password = AskConnectionPassword(ask, ObjectNameOf(server), host, port, user);
    if (!password) {
      ReportConnectionError(ask ? QString() : ServerErrorText(server, u"the password is not saved."_s), silent);
      return false;
    }
    SetSessionPassword(server, *password);
  }
  QString error;
  const bool redis = ServerKindOfType(ObjectTypeOf(server)) == TServerKind::Redis;
  if (redis ? OpenRedisServer(server, error) : ServerExecutor(server, QString(), error) != nullptr)
    return true;
  ForgetSessionPassword(server);
  ReportConnectionError(error, silent);
  return false;
}

template <class T>
T UseHeldValue(TDeverirHandle object, int32_t property)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(object, property);
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : T{};
}

// Writes a mark to every connection of the list; the first object that is not a connection is
// named in the error and nothing is written.
uint8_t MarkServers(TDeverirHandle serverList, int32_t property, const TPropertyValue& value, char** outErrorMessage)
{
  if (outErrorMessage)
    *outErrorMessage = nullptr;
  std::vector<TDeverirHandle> servers;
  for (int64_t i = 0, n = serverList ? PtrVectorCount(serverList) : 0; i < n; ++i)
    servers.push_back(PtrVectorItem(serverList, i));
  const auto wrong = std::find_if(servers.begin(), servers.end(), [](TDeverirHandle s) { return !IsConnection(s); });
  if (wrong != servers.end() || servers.empty()) {
    if (outErrorMessage)
      *outErrorMessage = DuplicateText(u"The object to mark is not a connection."_s.toUtf8());
    return 0;
  }
  for (const TDeverirHandle server : servers)
    TObjectWriter(server).Set(property, value);
  return 1;
}

// The database of a PostgreSQL catalog, empty for any other object.
QString CatalogDatabase(TDeverirHandle catalog)
{
  return ObjectTypeOf(catalog) == ObjectTypeNumber::Catalog_PGSQL ? ObjectNameOf(catalog) : QString();
}

// A span of work is counted whether or not the connection opens: the caller ends every span.
uint8_t BeginUse(TDeverirHandle context, TDeverirHandle server, bool needFetchServerInfo,
                 TCCChartsAskPasswordCallback ask, bool silent)
{
  if (!IsConnection(server))
    return 0;
  {
    TConnectionUses& uses = ConnectionUses();
    const std::lock_guard lock(uses.Lock);
    ++uses.Count[server];
  }
  const bool wasConnected = IsServerConnected(server);
  if (!ConnectServer(server, ask, silent))
    return 0;
  // A new connection reads its databases, which brings the server's version with it.
  return wasConnected || !needFetchServerInfo || FetchServerChildren(context, server) ? 1 : 0;
}

} // namespace

uint8_t OpenConnection(TDeverirHandle context, TDeverirHandle hServer, TCCChartsAskPasswordCallback callback)
{
  return ConnectServer(hServer, callback, false) && FetchServerChildren(context, hServer) ? 1 : 0;
}

uint8_t OpenConnectionWithJumpFollowUp(TDeverirHandle context, TDeverirHandle hServer,
                                       TCCChartsAskPasswordCallback callback, TDeverirHandle /*hJumpFollowUpInfo*/)
{
  return OpenConnection(context, hServer, callback);
}

uint8_t CloseConnection(TDeverirHandle /*context*/, TDeverirHandle hServer)
{
  if (!IsConnection(hServer))
    return 0;
  CloseServerConnections(hServer);
  ForgetSessionPassword(hServer);
  return 1;
}

uint8_t BeginUseConnection(TDeverirHandle context, TDeverirHandle hServer, uint8_t needFetchServerInfo,
                           TCCChartsAskPasswordCallback callback)
{
  return BeginUse(context, hServer, needFetchServerInfo != 0, callback, false);
}

uint8_t BeginUseConnectionSilent(TDeverirHandle context, TDeverirHandle hServer, uint8_t needFetchServerInfo,
                                 TCCChartsAskPasswordCallback callback)
{
  return BeginUse(context, hServer, needFetchServerInfo != 0, callback, true);
}

uint8_t EndUseConnection(TDeverirHandle /*context*/, TDeverirHandle hServer)
{
  TConnectionUses& uses = ConnectionUses();
  const std::lock_guard lock(uses.Lock);
  const auto it = uses.Count.find(hServer);
  if (it == uses.Count.end())
    return 0;
  if (--it->second == 0)
    uses.Count.erase(it);
  return 1;
}

uint8_t SwitchConnectionProfile(TDeverirHandle /*context*/, TDeverirHandle hServer, TDeverirHandle hProfile)
{
  if (!IsConnection(hServer) || hProfile == 0)
    return 0;
  const TObjectList profiles = UseHeldValue<TObjectList>(hServer, ServerProp::Profiles);
  const TDeverirHandle fallback = UseHeldValue<THandleRef>(hServer, ServerProp::DefaultSettings).Handle;
  if (hProfile != fallback && std::find(profiles.begin(), profiles.end(), hProfile) == profiles.end())
    return 0;
  TObjectWriter(hServer).Set(ServerProp::ActiveSettings, THandleRef{hProfile});
  // The open databases belong to the other settings.
  CloseServerConnections(hServer);
  ForgetSessionPassword(hServer);
  return 1;
}

uint8_t OpenCatalog(TDeverirHandle context, TDeverirHandle hCatalog, uint8_t /*fetchIDCache*/,
                    uint8_t /*idCacheFetchSystemObjects*/)
{
  return CatalogDatabase(hCatalog).isEmpty() ? 0 : FetchCatalogChildren(context, hCatalog);
}

uint8_t CloseCatalog(TDeverirHandle /*context*/, TDeverirHandle hCatalog)
{
  const QString database = CatalogDatabase(hCatalog);
  if (database.isEmpty())
    return 0;
  CloseServerDatabase(ServerOf(hCatalog), database);
  return 1;
}

uint8_t OpenSchema(TDeverirHandle context, TDeverirHandle hSchema, uint8_t /*fetchIDCache*/,
                   uint8_t /*idCacheFetchSystemObjects*/)
{
  return ServerOf(hSchema) != 0 ? FetchTables(context, hSchema, 0) : 0;
}

uint8_t CloseSchema(TDeverirHandle /*context*/, TDeverirHandle hSchema)
{
  // A schema holds no connection of its own: it closes in the tree only.
  return ServerOf(hSchema) != 0 ? 1 : 0;
}

uint8_t CopyServer(TDeverirHandle /*context*/, TDeverirHandle hSourceServer, TDeverirHandle hTargetPlace,
                   uint8_t isMove, uint8_t includeSubobject)
{
  if (!IsConnection(hSourceServer))
    return 0;
  const int32_t targetType = ObjectTypeOf(hTargetPlace);
  const TDeverirHandle group = targetType == ObjectTypeNumber::VirtualGroup ? hTargetPlace : 0;
  const TDeverirHandle project = group ? ParentOf(group) : hTargetPlace;
  if (ObjectTypeOf(project) != ObjectTypeNumber::Project)
    return 0;
  const TDeverirHandle formerGroup = UseHeldValue<THandleRef>(hSourceServer, ServerProp::VirtualGroup).Handle;
  TDeverirHandle server = hSourceServer;
  if (!isMove || ParentOf(hSourceServer) != project) {
    // The copy gets a data folder of its own, with copies of the query files when asked.
    QJsonObject json = ConnectionToJson(hSourceServer);
    QJsonObject properties = json.value(u"properties"_s).toObject();
    properties.remove(QString::number(ServerProp::DataFolder));
    // Nor does it share a folder the user chose for the original's files.
    if (!isMove)
      properties.remove(QString::number(ServerProp::SettingsSavePath));
    json.insert(u"properties"_s, properties);
    server = ConnectionFromJson(project, json);
    if (!server)
      return 0;
    QString error;
    if (includeSubobject && !CopySavedQueries(hSourceServer, server, error)) {
      ReportConnectionError(error, false);
      return 0;
    }
    if (isMove)
      DeleteObject(0, hSourceServer, 0, 0);
  } else if (formerGroup) {
    const TDeverirHandle writer = BeginAccess(formerGroup, TAccessKind::ReadWrite);
    RemoveValue(writer, VirtualGroupProp::Objects, THandleRef{hSourceServer});
    EndAccess(writer);
  }
  if (group) {
    TObjectWriter(group).Add(VirtualGroupProp::Objects, THandleRef{server});
    TObjectWriter(server).Set(ServerProp::VirtualGroup, THandleRef{group});
  } else if (server == hSourceServer)
    TObjectWriter(server).Set(ServerProp::VirtualGroup, THandleRef{});
  return 1;
}

namespace {

// The name of a connection, project, group of connections or saved query.
QString NameOfObject(TDeverirHandle object)
{
  const int32_t type = ObjectTypeOf(object);
  const int32_t property = type == ObjectTypeNumber::Query          ? QueryProp::Name
                           : type == ObjectTypeNumber::VirtualGroup ? VirtualGroupProp::Name
                                                                    : 0;
  const std::optional<TPropertyValue> name = ReadObjectProperty(object, property);
  const QString* text = name ? std::get_if<QString>(&*name) : nullptr;
  return text ? *text : QString();
}

bool IsPlaceOfConnections(TDeverirHandle place)
{
  const int32_t type = ObjectTypeOf(place);
  return type == ObjectTypeNumber::Project || type == ObjectTypeNumber::VirtualGroup;
}

// A saved query copied (or moved) onto a connection as one of its own.
bool CopyQueryOnto(TDeverirHandle query, TDeverirHandle server, bool isMove, QString& error)
{
  QString text;
  if (!ReadQueryText(query, text, error) || !SaveQueryCopy(server, NameOfObject(query), text, error))
    return false;
  return !isMove || DeleteQuery(query, error);
}

// A .sql file copied (or moved) onto a connection as a saved query of the file's name. Only the
// name is taken from the path: the copy lands in the connection's own folder, whatever the path.
bool CopyQueryFileOnto(const QString& path, TDeverirHandle server, bool isMove, QString& error)
{
  const QFileInfo info(path);
  if (!info.isFile() || info.suffix().compare(u"sql"_s, Qt::CaseInsensitive) != 0) {
    error = ServerErrorText(server, u"\"%1\" is no .sql file to keep as a saved query."_s.arg(path));
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = ServerErrorText(server, u"\"%1\" cannot be read: %2"_s.arg(path, file.errorString()));
    return false;
  }
  const QString text = QString::fromUtf8(file.readAll());
  file.close();
  if (!SaveQueryCopy(server, info.completeBaseName(), text, error))
    return false;
  if (isMove && !QFile::remove(path)) {
    error = ServerErrorText(server, u"\"%1\" was copied but cannot be removed."_s.arg(path));
    return false;
  }
  return true;
}

// A snippet copied (or moved) into a project as one of its own, under its name. A move takes it
// out of its project through the ordinary delete, so that a cloud project's snippet leaves its
// service too.
bool CopySnippetOnto(TDeverirHandle context, TDeverirHandle snippet, TDeverirHandle project, bool isMove,
                     QString& error)
{
  const TSnippetValues values = ReadSnippetValues(snippet);
  if (values.IsPreset) {
    error = u"The preset snippet \"%1\" cannot be copied."_s.arg(values.Name);
    return false;
  }
  TDeverirHandle added = 0;
  if (SaveSnippetValues(values, project, 0, added, error) != CC_DESIGN_FORM_SAVE_OK) {
    if (error.isEmpty())
      error = u"The snippet \"%1\" cannot be kept in the project."_s.arg(values.Name);
    return false;
  }
  PostSnippetsFetched(context, project);
  if (isMove && !DeleteObject(context, snippet, 0, 0)) {
    error = u"The snippet \"%1\" was copied but stays where it was."_s.arg(values.Name);
    return false;
  }
  return true;
}

bool CopyObjectOnto(TDeverirHandle context, TDeverirHandle object, TDeverirHandle target, bool isMove, QString& error)
{
  if (IsConnection(object) && IsPlaceOfConnections(target)) {
    if (CopyServer(0, object, target, isMove, true))
      return true;
  } else if (ObjectTypeOf(object) == ObjectTypeNumber::Query && IsConnection(target))
    return CopyQueryOnto(object, target, isMove, error);
  else if (ObjectTypeOf(object) == ObjectTypeNumber::Snippet && ObjectTypeOf(target) == ObjectTypeNumber::Project)
    return CopySnippetOnto(context, object, target, isMove, error);
  if (error.isEmpty())
    error = u"\"%1\" cannot be copied onto \"%2\"."_s.arg(NameOfObject(object), NameOfObject(target));
  return false;
}

} // namespace

// Connections go onto the project or a group of it, snippets into the project, saved queries and
// .sql files onto a connection; the first that cannot be copied ends the copy with an error naming
// it. A snippet's failure is left to the caller to tell: its panel shows it in the copy's own bar.
uint8_t CopyFiles(TDeverirHandle context, TDeverirHandle sourceObjectList, TDeverirHandle sourceFilePathList,
                  TDeverirHandle hTargetPlace, uint8_t isMove)
{
  if (!IsConnection(hTargetPlace) && !IsPlaceOfConnections(hTargetPlace))
    return 0;
  QString error;
  bool silent = false;
  const int64_t objects = sourceObjectList ? PtrVectorCount(sourceObjectList) : 0;
  for (int64_t i = 0; i < objects && error.isEmpty(); ++i) {
    const TDeverirHandle object = PtrVectorItem(sourceObjectList, i);
    silent = !CopyObjectOnto(context, object, hTargetPlace, isMove != 0, error) &&
             ObjectTypeOf(object) == ObjectTypeNumber::Snippet;
  }
  const int64_t files = sourceFilePathList ? StrVectorCount(sourceFilePathList) : 0;
  for (int64_t i = 0; i < files && error.isEmpty(); ++i) {
    const QString path = QString::fromUtf8(StrVectorItem(sourceFilePathList, i));
    if (IsConnection(hTargetPlace))
      CopyQueryFileOnto(path, hTargetPlace, isMove != 0, error);
    else
      error = u"\"%1\" cannot be copied onto \"%2\": files are kept as the saved queries of a connection."_s.arg(
        path, NameOfObject(hTargetPlace));
  }
  ReportConnectionError(error, silent);
  return error.isEmpty();
}

uint8_t MarkServerAsStarred(TDeverirHandle /*context*/, TDeverirHandle serverList, uint8_t starred,
                            char** outErrorMessage)
{
  return MarkServers(serverList, ServerProp::IsStarred, starred != 0, outErrorMessage);
}

uint8_t MarkServerAsHidden(TDeverirHandle /*context*/, TDeverirHandle serverList, uint8_t hidden,
                           char** outErrorMessage)
{
  return MarkServers(serverList, ServerProp::IsHidden, hidden != 0, outErrorMessage);
}

uint8_t MarkServerColor(TDeverirHandle /*context*/, TDeverirHandle serverList, uint32_t color, char** outErrorMessage)
{
  return MarkServers(serverList, ServerProp::LabelColor, color, outErrorMessage);
}

void ObtainServerTextFilterPropertiesForDisplay(TDeverirHandle /*context*/, TDeverirHandle hServer,
                                                TDeverirHandle firstTexts, TDeverirHandle secondTexts)
{
  if (!IsConnection(hServer) || !firstTexts || !secondTexts)
    return;
  QString host, user;
  int port = 0;
  ServerLoginOf(hServer, host, port, user);
  const std::pair<QString, QString> pairs[] = {
    {LocaliseText(u"Connection Name"_s), ObjectNameOf(hServer)},
    {LocaliseText(u"Host"_s), host},
    {LocaliseText(u"User Name"_s), user},
  };
  for (const auto& [title, value] : pairs) {
    if (value.isEmpty())
      continue;
    StrVectorAppend(firstTexts, title.toUtf8().constData());
    StrVectorAppend(secondTexts, value.toUtf8().constData());
  }
}

namespace {

// The connections of the list, each moved into the group (nil: out of its group, back to its
// project's level). Nonzero when every one was moved.
uint8_t RegroupConnections(TDeverirHandle objectList, TDeverirHandle group)
{
  const int64_t count = objectList ? PtrVectorCount(objectList) : 0;
  bool all = count > 0;
  for (int64_t i = 0; i < count; ++i) {
    const TDeverirHandle server = PtrVectorItem(objectList, i);
    const TDeverirHandle place = group ? group : ParentOf(server);
    all = IsConnection(server) && ParentOf(server) == (group ? ParentOf(group) : place) &&
          CopyServer(0, server, place, 1, 0) != 0 && all;
  }
  return all ? 1 : 0;
}

struct TGroupKeepers {
  std::mutex Lock;
  std::vector<TGroupKeeperOperations> All;
};

TGroupKeepers& GroupKeepers()
{
  static TGroupKeepers keepers;
  return keepers;
}

// The first keeper's answer, asked outside the registry's lock (a keeper may call a service).
template <typename TResult, typename TOperation, typename... TArgs>
std::optional<TResult> KeptGroupResult(TOperation TGroupKeeperOperations::*operation, TArgs&&... args)
{
  std::vector<TGroupKeeperOperations> keepers;
  {
    const std::lock_guard lock(GroupKeepers().Lock);
    keepers = GroupKeepers().All;
  }
  for (const TGroupKeeperOperations& keeper : keepers)
    if (keeper.*operation)
      if (std::optional<TResult> result = (keeper.*operation)(args...))
        return result;
  return std::nullopt;
}

std::vector<TDeverirHandle> ListedObjects(TDeverirHandle objectList)
{
  std::vector<TDeverirHandle> objects;
  for (int64_t i = 0, count = objectList ? PtrVectorCount(objectList) : 0; i < count; ++i)
    objects.push_back(PtrVectorItem(objectList, i));
  return objects;
}

} // namespace

void RegisterGroupKeeperOperations(TGroupKeeperOperations operations)
{
  const std::lock_guard lock(GroupKeepers().Lock);
  GroupKeepers().All.push_back(std::move(operations));
}

TDeverirHandle AddVirtualGroup(TDeverirHandle context, TDeverirHandle hHolder, int32_t vgroupType)
{
  if (const std::optional<TDeverirHandle> kept =
        KeptGroupResult<TDeverirHandle>(&TGroupKeeperOperations::Add, context, hHolder, vgroupType))
    return *kept;
  // Only a project's connections are grouped here.
  constexpr int32_t ServerGroupType = 1;
  if (ObjectTypeOf(hHolder) != ObjectTypeNumber::Project || vgroupType != ServerGroupType)
    return 0;
  std::vector<QString> taken;
  if (const std::optional<TPropertyValue> groups = ReadObjectProperty(hHolder, ProjectProp::ServerVirtualGroups))
    for (const TDeverirHandle group : std::get<TObjectList>(*groups))
      taken.push_back(NameOfObject(group));
  QString name = u"New Group"_s;
  for (int number = 2; std::ranges::find(taken, name) != taken.end(); ++number)
    name = u"New Group %1"_s.arg(number);
  const TDeverirHandle writer = BeginAccess(hHolder, TAccessKind::ReadWrite);
  if (!writer)
    return 0;
  const TDeverirHandle group =
    InsertNewObject(writer, ProjectProp::ServerVirtualGroups, ObjectTypeNumber::VirtualGroup, -1);
  EndAccess(writer);
  if (group) {
    TObjectWriter writeGroup(group);
    writeGroup.Set(VirtualGroupProp::Name, name);
    writeGroup.Set(VirtualGroupProp::GroupType, vgroupType);
  }
  return group;
}

uint8_t AddObjectToVirtualGroup(TDeverirHandle context, TDeverirHandle objectList, TDeverirHandle hVGroup)
{
  if (ObjectTypeOf(hVGroup) != ObjectTypeNumber::VirtualGroup)
    return 0;
  if (const std::optional<bool> kept =
        KeptGroupResult<bool>(&TGroupKeeperOperations::Move, context, ListedObjects(objectList), hVGroup))
    return *kept ? 1 : 0;
  return RegroupConnections(objectList, hVGroup);
}

uint8_t RemoveObjectFromVirtualGroup(TDeverirHandle context, TDeverirHandle objectList)
{
  if (const std::optional<bool> kept =
        KeptGroupResult<bool>(&TGroupKeeperOperations::Move, context, ListedObjects(objectList), TDeverirHandle(0)))
    return *kept ? 1 : 0;
  return RegroupConnections(objectList, 0);
}

} // namespace Engine
